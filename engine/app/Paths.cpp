/*
 * Finds the shipped assets and the folder for saved state, and turns a folder into a file URL. The
 * asset search starts at the executable, so the working folder matters only when the executable
 * cannot be located.
 */
#include "engine/app/Paths.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace Engine {

namespace fs = std::filesystem;

std::string Paths::ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

const std::string& Paths::StreamingAssets() {
    if (_streamingAssets.empty()) {
        // Built next to the executable's build folder, or installed beside it.
        fs::path exe = ExecutableFolder();
        std::error_code ec;
        // For an executable in /opt/app/build/bin this tries bin, then build, then app; the first
        // folder found wins and is kept for later calls.
        for (const fs::path& candidate : {exe / "StreamingAssets", exe.parent_path() / "StreamingAssets",
                                          exe.parent_path().parent_path() / "StreamingAssets"})
            if (fs::is_directory(candidate, ec)) {
                _streamingAssets = fs::weakly_canonical(candidate, ec).string();
                break;
            }
        // With no folder found, the path beside the executable is returned although nothing is
        // there.
        if (_streamingAssets.empty()) _streamingAssets = (exe / "StreamingAssets").string();
    }
    return _streamingAssets;
}

std::string Paths::DefaultStateFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/qelworld";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/qelworld";
    return ".qelworld";
}

std::string Paths::FileUrl(const std::string& pFolder) {
    std::error_code ec;
    std::string absolute = fs::absolute(pFolder, ec).string();
    std::string url = "file://";
    static const char* HEX = "0123456789ABCDEF";
    // Works byte by byte, so a space becomes %20. The unsigned type keeps isalnum defined and the
    // table index within 0 to 15.
    for (unsigned char c : absolute) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += HEX[c >> 4];
            url += HEX[c & 15];
        }
    }
    return url;
}

}  // namespace Engine
