#pragma once
// Where the app finds its data, keeps its state and reads its built bundles.
#include <string>

namespace Engine {

class Paths {
public:
    // The folder of the built bundles ("<folder>/<platform>/<name>.bundle").
    static const std::string& StreamingAssets();
    static void SetStreamingAssets(std::string pFolder) { _streamingAssets = std::move(pFolder); }
    // Pictures shipped outside the bundles, there before any bundle loads ("<atlas>/<frame>.png").
    static std::string BuiltInArt() { return StreamingAssets() + "/builtin"; }
    // Preferences and caches.
    static const std::string& StateFolder() { return _state; }
    static void SetStateFolder(std::string pFolder) { _state = std::move(pFolder); }
    // The default state folder: $XDG_DATA_HOME/qelworld or ~/.local/share/qelworld.
    static std::string DefaultStateFolder();
    // The folder of the running executable.
    static std::string ExecutableFolder();
    // "file://" address of a local folder, with the path percent-encoded where needed.
    static std::string FileUrl(const std::string& pFolder);

private:
    static inline std::string _streamingAssets;
    static inline std::string _state;
};

}  // namespace Engine
