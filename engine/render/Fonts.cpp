/*
 * Turns a font name into the path of a file on disk. ResolvePath answers from its cache and calls
 * Lookup on the first request only; Lookup tries a named file first, then the list from
 * Candidates. An empty result is cached too, so a font installed during the run is not noticed for
 * a name already asked for.
 */
#include "engine/render/Fonts.h"

#include <filesystem>
#include <map>
#include <tuple>

#include "engine/core/Resources.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

bool IsFontFile(const std::string& pName) {
    auto ends = [&](const char* pTail) {
        std::string tail(pTail);
        // The name must be longer than the ending, so ".ttf" alone is no font file.
        return pName.size() > tail.size() && pName.compare(pName.size() - tail.size(), tail.size(), tail) == 0;
    };
    return ends(".ttf") || ends(".otf") || ends(".TTF") || ends(".OTF");
}

bool Exists(const std::string& pPath) {
    // With an error code the check returns false on a file system error instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(pPath, ec);
}

}  // namespace

std::vector<std::string> Fonts::Candidates(const std::string& pFace) {
    static const std::map<std::string, std::pair<std::string, std::string>> SYSTEM = {
        {"regular", {"Comfortaa-Regular.ttf", "DejaVuSans.ttf"}},
        {"bold", {"Comfortaa-Bold.ttf", "DejaVuSans-Bold.ttf"}},
        {"light", {"Comfortaa-Light.ttf", "DejaVuSans-ExtraLight.ttf"}},
    };
    // Unknown names become "regular" here, so the at() below cannot throw.
    std::string face = SYSTEM.count(pFace) ? pFace : "regular";
    const auto& [comfortaa, dejavu] = SYSTEM.at(face);
    return {(fs::path(Resources::DataFolder()) / "Fonts" / (face + ".ttf")).string(),
            "/usr/share/fonts/truetype/comfortaa/" + comfortaa, "/usr/share/fonts/truetype/dejavu/" + dejavu,
            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
}

const std::string& Fonts::ResolvePath(const std::string& pName, bool pBold) {
    // Looked up once per data folder and font: texts ask every frame, so the lookup copies nothing.
    static std::map<std::tuple<std::string, std::string, bool>, std::string, std::less<>> cache;
    // The tuple of references can be compared with the stored keys because the map uses
    // std::less<>. Entries are never erased and map nodes do not move, which keeps returned
    // references valid.
    auto it = cache.find(std::forward_as_tuple(Resources::DataFolder(), pName, pBold));
    if (it != cache.end()) return it->second;
    return cache.emplace(std::make_tuple(Resources::DataFolder(), pName, pBold), Lookup(pName, pBold)).first->second;
}

std::string Fonts::Lookup(const std::string& pName, bool pBold) {
    if (IsFontFile(pName)) {
        std::string path = fs::path(pName).is_absolute() ? pName : (fs::path(Resources::DataFolder()) / pName).string();
        if (Exists(path)) return path;
    }
    // Also reached when a named file is missing: "title.ttf" then falls back to the regular face,
    // or to bold with pBold. Bold wins over "light".
    std::string face = pBold ? "bold" : pName;
    for (const std::string& candidate : Candidates(face))
        if (Exists(candidate)) return candidate;
    return "";
}

}  // namespace Engine
