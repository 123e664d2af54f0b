/*
 * Resolves sprite references to frames of textures, reads the encoded picture files and keeps
 * decoded pixels for callers that need them on the CPU. A lookup goes through the registered
 * providers and then the file provider, and the answer carries the provider's id because a texture
 * name has meaning only together with it. Textures::Pixels builds on that path: find the frame,
 * load its page, decode it and cut the rectangle out. All static Textures calls share one
 * registry. Changing the set of providers drops the kept pixels and raises the generation number,
 * by which a holder of older results can tell they are out of date.
 */
#include "engine/render/TextureProvider.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/assets/RgbaImage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Props.h"
#include "engine/core/Resources.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// One read of the whole file into a buffer of its size: pictures are read at start-up, where
// a stream iterator's byte-at-a-time copy showed up in the first splash frame.
std::optional<std::vector<uint8_t>> ReadPictureFile(const std::string& pPath) {
    // Opening at the end makes tellg return the file's size, and seekg(0) below goes back to the
    // start for the read.
    std::ifstream in(pPath, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    // An empty file gives an empty buffer rather than nullopt, and the read is skipped for it. A
    // read that comes up short counts as a failure, so no partly filled buffer gets out.
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}

// Ignores case, so "logo.PNG" matches as well. The length check keeps size() - 4 from wrapping
// around on shorter text.
bool EndsWithPng(const std::string& pText) {
    if (pText.size() < 4) return false;
    std::string tail = pText.substr(pText.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".png";
}

// A reference must stay inside its folder: no parent steps.
bool IsSafeRelative(const std::string& pPath) {
    fs::path p(pPath);
    if (p.is_absolute()) return false;
    // Compares whole path components: "a/../b" is refused, while a name such as "a..b" passes.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

struct Registry {
    // Kept in the order they were added, which FindSprite walks backwards so that a newer provider
    // can override an older one.
    std::vector<std::pair<int, std::unique_ptr<TextureProvider>>> providers;
    FileTextureProvider files;
    std::map<std::string, SpritePixels> pixels;  // by sprite reference, empty ones included
    int nextId = 1;
    uint64_t generation = 1;
};

// The static is built on the first call, so a provider can be added from another file's static
// initialisation without depending on the order of those.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Ids handed out by AddProvider start at 1, so 0 cannot collide with one of them.
constexpr int FILE_PROVIDER_ID = 0;

// The frame's rectangle of the decoded page (the whole page for w == 0), clipped to the page.
SpritePixels DecodeFrame(const Textures::Found& pFound, const std::string& pSprite) {
    auto bytes = Textures::LoadPng(pFound.provider, pFound.frame.texture);
    if (!bytes) {
        Log::Error("pixels of '" + pSprite + "': its picture cannot be read");
        return {};
    }
    std::string error;
    auto page = RgbaImage::Decode(*bytes, &error);
    if (!page) {
        Log::Error("pixels of '" + pSprite + "': " + error);
        return {};
    }
    const SpriteFrame& f = pFound.frame;
    // A height of zero or a negative size also selects the whole page, not just w == 0.
    bool whole = f.w <= 0 || f.h <= 0;
    // Both edges are clamped separately, so a frame hanging over the page shrinks. On a page 64
    // wide, x = 60 with w = 10 gives x0 = 60 and x1 = 64, a frame 4 pixels wide.
    int x0 = whole ? 0 : std::clamp(f.x, 0, page->width), y0 = whole ? 0 : std::clamp(f.y, 0, page->height);
    int x1 = whole ? page->width : std::clamp(f.x + f.w, 0, page->width);
    int y1 = whole ? page->height : std::clamp(f.y + f.h, 0, page->height);
    // The page is moved, not copied, since all of it is kept.
    if (whole) return SpritePixels(std::make_shared<const RgbaImage>(std::move(*page)));
    auto frame = std::make_shared<RgbaImage>(x1 - x0, y1 - y0);
    // Copies row by row at four bytes a pixel, so the kept image holds just the frame and the page
    // can be freed on return.
    for (int y = y0; y < y1; ++y)
        std::copy(page->At(x0, y), page->At(x0, y) + size_t(x1 - x0) * 4, frame->At(0, y - y0));
    return SpritePixels(std::move(frame));
}

}  // namespace

// "UI/Art/logo" gives "UI/Art" and "logo", while "/logo" and "UI/" are refused. On false the two
// outputs are left untouched.
bool SplitSpriteReference(const std::string& pSprite, std::string* pAtlas, std::string* pFrame) {
    size_t slash = pSprite.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 >= pSprite.size()) return false;
    *pAtlas = pSprite.substr(0, slash);
    *pFrame = pSprite.substr(slash + 1);
    return true;
}

// ---- FileTextureProvider ----

std::optional<SpriteFrame> FileTextureProvider::FindSprite(const std::string& pSprite) {
    if (!EndsWithPng(pSprite)) return std::nullopt;
    std::error_code ec;
    // The resolved path becomes the texture key, which is why LoadPng can open it without looking
    // at the data folder again.
    std::string path = fs::path(pSprite).is_absolute() ? pSprite : (fs::path(Resources::DataFolder()) / pSprite).string();
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    SpriteFrame frame;
    frame.texture = path;
    return frame;
}

std::optional<std::vector<uint8_t>> FileTextureProvider::LoadPng(const std::string& pTexture) { return ReadPictureFile(pTexture); }

// ---- FolderAtlasProvider ----

struct FolderAtlasProvider::Atlas {
    std::string name;
    // Stays false when the table is missing or does not parse. The atlas is remembered all the
    // same, so the file is not tried, nor the error logged, on every lookup.
    bool hasTable = false;
    std::map<std::string, SpriteFrame> frames;
};

FolderAtlasProvider::FolderAtlasProvider(std::string pFolder) : _folder(std::move(pFolder)) {}
// Defined here, where Atlas is a complete type, because destroying the vector of unique_ptr<Atlas>
// needs its definition.
FolderAtlasProvider::~FolderAtlasProvider() = default;

// Each table is read once and kept for the provider's lifetime; Textures::Invalidate does not
// reread it, so a changed table needs a new provider. The returned pointer stays valid as more
// atlases are added, because the vector holds pointers and not the atlases themselves.
const FolderAtlasProvider::Atlas* FolderAtlasProvider::LoadAtlas(const std::string& pName) {
    for (auto& atlas : _atlases)
        if (atlas->name == pName) return atlas.get();
    auto atlas = std::make_unique<Atlas>();
    atlas->name = pName;
    fs::path table = fs::path(_folder) / (pName + ".json");
    std::error_code ec;
    if (fs::is_regular_file(table, ec)) {
        std::ifstream in(table);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        auto props = Props::Parse(text.str(), &error);
        if (!props) {
            Log::Error("atlas '" + table.string() + "': " + error);
        } else {
            atlas->hasTable = true;
            Props frames = props->Child("frames");
            for (const std::string& key : frames.Keys()) {
                Props f = frames.Child(key);
                SpriteFrame frame;
                frame.texture = pName + ".png";
                frame.x = f.Int("x");
                frame.y = f.Int("y");
                frame.w = f.Int("w");
                frame.h = f.Int("h");
                std::vector<Props> border = f.Array("border");
                // Entries beyond the fourth are ignored, missing ones stay 0, and fractions are
                // cut off toward zero.
                for (size_t i = 0; i < 4 && i < border.size(); ++i) frame.border[i] = static_cast<int>(border[i].AsNumber());
                atlas->frames[key] = frame;
            }
        }
    }
    _atlases.push_back(std::move(atlas));
    return _atlases.back().get();
}

std::optional<SpriteFrame> FolderAtlasProvider::FindSprite(const std::string& pSprite) {
    std::string atlasName, frameName;
    if (!SplitSpriteReference(pSprite, &atlasName, &frameName) || !IsSafeRelative(pSprite)) return std::nullopt;
    // A frame the table does not list still gets a chance as a loose picture below.
    if (const Atlas* atlas = LoadAtlas(atlasName); atlas->hasTable) {
        auto it = atlas->frames.find(frameName);
        if (it != atlas->frames.end()) return it->second;
    }
    // Loose pictures are QOI where the build made them so (built-in art, decoded at every start),
    // else PNG; a reference naming ".png" means that file.
    std::error_code ec;
    // For "icons/star" this tries "icons/star.qoi" and then "icons/star.png"; "icons/star.png" is
    // looked up as it stands.
    std::string loose = pSprite + ".qoi";
    if (EndsWithPng(pSprite) || !fs::is_regular_file(fs::path(_folder) / loose, ec))
        loose = pSprite + (EndsWithPng(pSprite) ? "" : ".png");
    if (!fs::is_regular_file(fs::path(_folder) / loose, ec)) return std::nullopt;
    SpriteFrame frame;
    frame.texture = loose;
    return frame;
}

std::optional<std::vector<uint8_t>> FolderAtlasProvider::LoadPng(const std::string& pTexture) {
    // Checked again here because the name may come straight from a caller of Textures::LoadPng
    // rather than from FindSprite.
    if (!IsSafeRelative(pTexture)) return std::nullopt;
    return ReadPictureFile((fs::path(_folder) / pTexture).string());
}

// ---- Textures ----

int Textures::AddProvider(std::unique_ptr<TextureProvider> pProvider) {
    Registry& r = TheRegistry();
    // Ids are not reused, so one kept after its provider was removed cannot reach a later
    // provider.
    int id = r.nextId++;
    r.providers.emplace_back(id, std::move(pProvider));
    Invalidate();
    return id;
}

void Textures::RemoveProvider(int pId) {
    Registry& r = TheRegistry();
    // An unknown id removes nothing, yet the invalidation below still happens.
    std::erase_if(r.providers, [&](auto& entry) { return entry.first == pId; });
    Invalidate();
}

void Textures::ClearProviders() {
    // The file provider is a separate member, so references to PNG files keep working after this.
    TheRegistry().providers.clear();
    Invalidate();
}

std::optional<Textures::Found> Textures::FindSprite(const std::string& pSprite) {
    if (pSprite.empty()) return std::nullopt;
    Registry& r = TheRegistry();
    for (auto it = r.providers.rbegin(); it != r.providers.rend(); ++it)
        if (auto frame = it->second->FindSprite(pSprite)) return Found{it->first, *frame};
    if (auto frame = r.files.FindSprite(pSprite)) return Found{FILE_PROVIDER_ID, *frame};
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> Textures::LoadPng(int pProvider, const std::string& pTexture) {
    Registry& r = TheRegistry();
    if (pProvider == FILE_PROVIDER_ID) return r.files.LoadPng(pTexture);
    // An id whose provider is gone falls through to nullopt, as can happen with a Found kept
    // across RemoveProvider.
    for (auto& [id, provider] : r.providers)
        if (id == pProvider) return provider->LoadPng(pTexture);
    return std::nullopt;
}

SpritePixels Textures::Pixels(const std::string& pSprite) {
    Registry& r = TheRegistry();
    auto it = r.pixels.find(pSprite);
    if (it != r.pixels.end()) return it->second;
    SpritePixels pixels;
    if (auto found = FindSprite(pSprite)) pixels = DecodeFrame(*found, pSprite);
    // Failures are stored too, as empty pixels, so a bad reference is looked up and logged once
    // and not on each request. It is tried again after Invalidate or ReleasePixels.
    return r.pixels.emplace(pSprite, pixels).first->second;
}

// Unlike Invalidate, this leaves the generation alone, so textures held by renderers are not
// affected.
void Textures::ReleasePixels() { TheRegistry().pixels.clear(); }

size_t Textures::KeptPixelBytes() {
    size_t bytes = 0;
    for (auto& [name, pixels] : TheRegistry().pixels) bytes += pixels.ByteSize();
    return bytes;
}

// ---- SpritePixels ----

SpritePixels::SpritePixels(std::shared_ptr<const RgbaImage> pImage) : _image(std::move(pImage)) {}

// Without an image the size is 0 x 0, so Contains fails for every point and At returns before it
// touches the null pointer.
int SpritePixels::width() const { return _image ? _image->width : 0; }
int SpritePixels::height() const { return _image ? _image->height : 0; }
size_t SpritePixels::ByteSize() const { return _image ? _image->pixels.size() : 0; }

SpritePixels::Rgba SpritePixels::At(int pX, int pY) const {
    if (!Contains(pX, pY)) return {};
    const uint8_t* p = _image->At(pX, pY);
    return {p[0], p[1], p[2], p[3]};
}

void Textures::Invalidate() {
    // Kept pixels may belong to pictures that changed: they are decoded again when asked for.
    TheRegistry().pixels.clear();
    ++TheRegistry().generation;
    GameObject::MarkChanged();
}

uint64_t Textures::Generation() { return TheRegistry().generation; }

}  // namespace Engine
