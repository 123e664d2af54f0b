// qel-bundlepack: writes a bundle file (zip with manifest) from PNG folders, single PNGs and
// plain files. PNGs of one atlas are shelf-packed onto pages with a frame table; the pages are
// stored as QOI, which the app decodes several times faster than PNG (--pages png keeps PNG
// pages, for a bundle that apps reading only PNG pages must open). An optional
// "atlas.json" in an atlas folder (or given with --borders) names 9-slice borders:
//   {"borders": {"rounded_panel": {"left": 24, "bottom": 24, "right": 24, "top": 24}}}
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/AtlasBuilder.h"
#include "engine/assets/BundleWriter.h"
#include "engine/store/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

const char* USAGE =
    "usage: qel-bundlepack --name NAME --out FILE.bundle [--pages qoi|png] [--atlas ATLAS DIR_OF_PNGS]...\n"
    "                      [--sprite ATLAS FILE.png]... [--borders ATLAS FILE.json]... [--file NAME "
    "PATH]...\n"
    "       qel-bundlepack --picture FILE.png --out FILE.qoi   (one loose picture as QOI)\n";

// Both lists keep the order in which the arguments added to them. For border files that order
// matters: they are read in turn into one map, so a later file replaces an earlier entry for the
// same sprite.
struct AtlasPlan {
    std::vector<std::string> images;
    std::vector<std::string> borderFiles;
};

// The work asked for on the command line, gathered in full before any image is read. Each name in
// atlasOrder has its entry in atlases, because AtlasOf adds both together; the separate list is
// needed because the map iterates by name and would lose the order of first mention.
struct Plan {
    std::string name;
    std::string out;
    std::string picture;  // a loose picture to write as QOI instead of a bundle
    Engine::BundleWriter::PageForm pages = Engine::BundleWriter::PageForm::Qoi;
    std::vector<std::string> atlasOrder;
    std::map<std::string, AtlasPlan> atlases;
    std::vector<std::pair<std::string, std::string>> files;
};

// The constant false lets a bool function print its reason and give up in one statement, as in
// "return Fail(why)". Callers up the chain only pass the false on, so a failure is reported once.
bool Fail(const std::string& pWhy) {
    std::fprintf(stderr, "qel-bundlepack: %s\n", pWhy.c_str());
    return false;
}

AtlasPlan& AtlasOf(Plan& pPlan, const std::string& pName) {
    // The count has to come before the indexing below, which creates the entry: the other way
    // round no name would ever reach atlasOrder. Repeated options for one atlas therefore add to
    // the same plan.
    if (!pPlan.atlases.count(pName)) pPlan.atlasOrder.push_back(pName);
    return pPlan.atlases[pName];
}

// Judges by the extension alone, in any letter case: "Star.PNG" passes. Contents are checked
// later, when the image is decoded.
bool IsPng(const fs::path& pPath) {
    std::string extension = pPath.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension == ".png";
}

// Adds the folder's PNGs in name order (so the output does not depend on the file system).
bool AddFolder(AtlasPlan& pAtlas, const std::string& pFolder) {
    std::error_code error;
    if (!fs::is_directory(pFolder, error)) return Fail("not a folder: " + pFolder);
    std::vector<std::string> found;
    // Only the folder's own files are taken, not those in subfolders.
    for (const auto& entry : fs::directory_iterator(pFolder, error))
        if (entry.is_regular_file() && IsPng(entry.path())) found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    pAtlas.images.insert(pAtlas.images.end(), found.begin(), found.end());
    // Queued at the point where the folder is named, so a --borders option for the same atlas
    // given after --atlas overrides atlas.json, and one given before it is overridden.
    fs::path settings = fs::path(pFolder) / "atlas.json";
    if (fs::is_regular_file(settings, error)) pAtlas.borderFiles.push_back(settings.string());
    return true;
}

bool ParseArguments(int pCount, char** pArgs, Plan* pPlan) {
    for (int i = 1; i < pCount; ++i) {
        std::string option = pArgs[i];
        // True if pValues more arguments follow the option. With four arguments in pCount and the
        // option at index 3, needs(1) tests 4 < 4 and fails, so an option short of its values ends
        // in the "unexpected argument" branch.
        auto needs = [&](int pValues) { return i + pValues < pCount; };
        if (option == "--name" && needs(1)) {
            pPlan->name = pArgs[++i];
        } else if (option == "--out" && needs(1)) {
            pPlan->out = pArgs[++i];
        } else if (option == "--picture" && needs(1)) {
            pPlan->picture = pArgs[++i];
        } else if (option == "--pages" && needs(1)) {
            std::string form = pArgs[++i];
            if (form != "qoi" && form != "png") return Fail("--pages takes qoi or png\n" + std::string(USAGE));
            pPlan->pages = form == "qoi" ? Engine::BundleWriter::PageForm::Qoi : Engine::BundleWriter::PageForm::Png;
        } else if (option == "--atlas" && needs(2)) {
            // The name is taken in a statement of its own because the order in which call
            // arguments are evaluated is not fixed; two ++i in one call could swap name and path.
            std::string atlas = pArgs[++i];
            if (!AddFolder(AtlasOf(*pPlan, atlas), pArgs[++i])) return false;
        } else if (option == "--sprite" && needs(2)) {
            std::string atlas = pArgs[++i];
            AtlasOf(*pPlan, atlas).images.push_back(pArgs[++i]);
        } else if (option == "--borders" && needs(2)) {
            std::string atlas = pArgs[++i];
            AtlasOf(*pPlan, atlas).borderFiles.push_back(pArgs[++i]);
        } else if (option == "--file" && needs(2)) {
            std::string name = pArgs[++i];
            pPlan->files.emplace_back(name, pArgs[++i]);
        } else {
            return Fail("unexpected argument " + option + "\n" + USAGE);
        }
    }
    // A loose picture needs no bundle name, so this test must come before the one that demands it.
    // --picture without --out falls through and is refused there.
    if (!pPlan->picture.empty() && !pPlan->out.empty()) return true;
    if (pPlan->name.empty() || pPlan->out.empty())
        return Fail(std::string("--name and --out are required\n") + USAGE);
    return true;
}

bool ReadFile(const std::string& pPath, std::vector<uint8_t>* pBytes) {
    auto bytes = Engine::AtomicFile::Read(pPath);
    if (!bytes) return Fail("cannot read " + pPath);
    *pBytes = std::move(*bytes);
    return true;
}

// Merges one file's borders into pBorders, replacing sprites already present. A file without
// "borders" is valid and adds nothing. On failure the entries read so far stay in the map, so the
// caller must drop it, as AddAtlas does by returning.
bool ReadBorders(const std::string& pPath, std::map<std::string, Engine::SpriteBorder>* pBorders) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(pPath, &bytes)) return false;
    // With exceptions turned off, bad syntax yields a discarded value, which is not an object
    // either, so the check below catches both cases.
    nlohmann::json root = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!root.is_object()) return Fail(pPath + " is not a JSON object");
    auto borders = root.find("borders");
    if (borders == root.end()) return true;
    if (!borders->is_object()) return Fail(pPath + ": \"borders\" is not an object");
    for (const auto& [sprite, value] : borders->items()) {
        Engine::SpriteBorder border;
        bool ok = value.is_object();
        // A side that is left out keeps the value SpriteBorder starts with. Once ok is false the
        // remaining reads do nothing, so one bad side, such as 24.5 or "24", rejects the whole
        // border.
        auto read = [&](const char* pSide, int* pTarget) {
            if (!ok || !value.contains(pSide)) return;
            ok = value[pSide].is_number_integer();
            if (ok) *pTarget = value[pSide].get<int>();
        };
        read("left", &border.left);
        read("bottom", &border.bottom);
        read("right", &border.right);
        read("top", &border.top);
        if (!ok) return Fail(pPath + ": the border of " + sprite + " is not four whole numbers");
        (*pBorders)[sprite] = border;
    }
    return true;
}

// Borders are read before any image because each sprite is handed to the builder together with its
// border. The first failure stops the atlas.
bool AddAtlas(Engine::BundleWriter& pWriter, const std::string& pName, const AtlasPlan& pPlan) {
    std::map<std::string, Engine::SpriteBorder> borders;
    for (const std::string& file : pPlan.borderFiles)
        if (!ReadBorders(file, &borders)) return false;
    Engine::AtlasBuilder builder(pName);
    std::string why;
    for (const std::string& path : pPlan.images) {
        std::vector<uint8_t> bytes;
        if (!ReadFile(path, &bytes)) return false;
        auto image = Engine::RgbaImage::Decode(bytes, &why);
        if (!image) return Fail(path + ": " + why);
        // The file name without folder and extension is the sprite's name and the key into the
        // borders: "icons/star.png" becomes "star".
        std::string sprite = fs::path(path).stem().string();
        auto border = borders.find(sprite);
        if (!builder.Add(sprite, std::move(*image),
                         border == borders.end() ? Engine::SpriteBorder{} : border->second, &why))
            return Fail(path + ": " + why);
    }
    // A border that matches no image is only warned about and the bundle is still written, so a
    // misspelt sprite name shows up on stderr and not in the exit code.
    for (const auto& entry : borders)
        if (!std::any_of(pPlan.images.begin(), pPlan.images.end(),
                         [&](const std::string& pPath) { return fs::path(pPath).stem() == entry.first; }))
            std::fprintf(stderr, "qel-bundlepack: warning: border for %s, which atlas %s does not hold\n",
                         entry.first.c_str(), pName.c_str());
    Engine::BuiltAtlas built;
    if (!builder.Build(&built, &why)) return Fail(why);
    if (!pWriter.AddAtlas(built, &why)) return Fail(why);
    return true;
}

// Built-in art (shown before any bundle loads) is decoded at every start, so it ships as QOI too.
bool WritePicture(const std::string& pSource, const std::string& pOut) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(pSource, &bytes)) return false;
    std::string why;
    auto image = Engine::RgbaImage::Decode(bytes, &why);
    if (!image) return Fail(pSource + ": " + why);
    // The source is decoded and encoded again whatever form it came in, so the output is QOI in
    // each case.
    auto qoi = Engine::RgbaImage::EncodeQoi(*image, &why);
    if (!qoi) return Fail(pSource + ": " + why);
    if (!Engine::AtomicFile::Write(pOut, qoi->data(), qoi->size(), 0644, false, &why)) return Fail(why);
    return true;
}

}  // namespace

// Exit codes: 2 for bad arguments, 1 for a failure while reading, packing or writing, 0 on
// success.
int main(int pCount, char** pArgs) {
    Plan plan;
    if (!ParseArguments(pCount, pArgs, &plan)) return 2;
    if (!plan.picture.empty()) return WritePicture(plan.picture, plan.out) ? 0 : 1;
    Engine::BundleWriter writer(plan.name, plan.pages);
    // Walks atlasOrder and not the map, so atlases enter the bundle in command-line order, ahead
    // of the plain files.
    for (const std::string& atlas : plan.atlasOrder)
        if (!AddAtlas(writer, atlas, plan.atlases[atlas])) return 1;
    std::string why;
    for (const auto& [name, path] : plan.files) {
        std::vector<uint8_t> bytes;
        if (!ReadFile(path, &bytes)) return 1;
        if (!writer.AddAsset(name, std::move(bytes), &why)) {
            Fail(why);
            return 1;
        }
    }
    // The output path is first used here, so a failure in any earlier step leaves an existing
    // bundle at that path untouched.
    if (!writer.WriteFile(plan.out, &why)) {
        Fail(why);
        return 1;
    }
    return 0;
}
