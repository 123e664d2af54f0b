#pragma once
// Facts about the device the app runs on.
#include <string>

#include "engine/core/Math.h"

namespace Engine {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, IPhonePlayer, Android, WebGL };

class Device {
public:
    static RuntimePlatform Platform();
    // System memory in megabytes ("device.memoryMB" overrides what the machine reports).
    static int SystemMemoryMB();
    static std::string OperatingSystem();
    static std::string Model() { return "desktop"; }
};

}  // namespace Engine
