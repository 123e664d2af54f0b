/*
 * Reports the platform picked at compile time, and reads the memory size and the system's name
 * from Linux text files, falling back to 0 and "Linux" when the file or its entry is absent.
 */
#include "engine/platform/Device.h"

#include <fstream>
#include <sstream>

#include "engine/core/Settings.h"

namespace Engine {

RuntimePlatform Device::Platform() {
#if defined(_WIN32)
    return RuntimePlatform::WindowsPlayer;
#elif defined(__APPLE__)
    return RuntimePlatform::OSXPlayer;
#else
    return RuntimePlatform::LinuxPlayer;
#endif
}

int Device::SystemMemoryMB() {
    if (auto forced = Settings::Instance().Int("device.memoryMB")) return *forced;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    long kb = 0;
    while (meminfo >> key >> kb) {
        // The file counts in kB, so 16384000 gives 16000.
        if (key == "MemTotal:") return static_cast<int>(kb / 1024);
        std::string rest;
        std::getline(meminfo, rest);
    }
    return 0;
}

std::string Device::OperatingSystem() {
    std::ifstream release("/etc/os-release");
    std::string line;
    while (std::getline(release, line))
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            std::string v = line.substr(12);
            // Cuts one character off each end, as the value is usually quoted.
            if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
            return v;
        }
    return "Linux";
}

}  // namespace Engine
