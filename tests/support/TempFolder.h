#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it, and the
// small file helpers the tests use around it. Header-only so any test program can use it
// without linking anything more.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace QelTest {

// The whole file as bytes; "" when it cannot be read.
inline std::string ReadText(const std::string& pPath) {
    std::ifstream in(pPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        _path = std::filesystem::temp_directory_path() /
                ("qel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path() const { return _path.string(); }
    std::string File(const std::string& pName) const { return (_path / pName).string(); }

    static std::string Read(const std::string& pPath) { return ReadText(pPath); }
    static void Write(const std::string& pPath, const std::string& pText) {
        std::ofstream out(pPath, std::ios::binary | std::ios::trunc);
        out << pText;
    }

private:
    std::filesystem::path _path;
};

}  // namespace QelTest
