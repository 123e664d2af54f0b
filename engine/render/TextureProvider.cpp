#include "engine/render/TextureProvider.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Props.h"
#include "engine/core/Resources.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

std::optional<std::vector<uint8_t>> ReadFile(const std::string& pPath) {
    std::ifstream in(pPath, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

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
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

struct Registry {
    std::vector<std::pair<int, std::unique_ptr<TextureProvider>>> providers;
    FileTextureProvider files;
    int nextId = 1;
    uint64_t generation = 1;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

constexpr int FILE_PROVIDER_ID = 0;

}  // namespace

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
    std::string path = fs::path(pSprite).is_absolute() ? pSprite : (fs::path(Resources::DataFolder()) / pSprite).string();
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    SpriteFrame frame;
    frame.texture = path;
    return frame;
}

std::optional<std::vector<uint8_t>> FileTextureProvider::LoadPng(const std::string& pTexture) { return ReadFile(pTexture); }

// ---- FolderAtlasProvider ----

struct FolderAtlasProvider::Atlas {
    std::string name;
    bool hasTable = false;
    std::map<std::string, SpriteFrame> frames;
};

FolderAtlasProvider::FolderAtlasProvider(std::string pFolder) : _folder(std::move(pFolder)) {}
FolderAtlasProvider::~FolderAtlasProvider() = default;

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
    if (const Atlas* atlas = LoadAtlas(atlasName); atlas->hasTable) {
        auto it = atlas->frames.find(frameName);
        if (it != atlas->frames.end()) return it->second;
    }
    std::string loose = pSprite + (EndsWithPng(pSprite) ? "" : ".png");
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(_folder) / loose, ec)) return std::nullopt;
    SpriteFrame frame;
    frame.texture = loose;
    return frame;
}

std::optional<std::vector<uint8_t>> FolderAtlasProvider::LoadPng(const std::string& pTexture) {
    if (!IsSafeRelative(pTexture)) return std::nullopt;
    return ReadFile((fs::path(_folder) / pTexture).string());
}

// ---- Textures ----

int Textures::AddProvider(std::unique_ptr<TextureProvider> pProvider) {
    Registry& r = TheRegistry();
    int id = r.nextId++;
    r.providers.emplace_back(id, std::move(pProvider));
    Invalidate();
    return id;
}

void Textures::RemoveProvider(int pId) {
    Registry& r = TheRegistry();
    std::erase_if(r.providers, [&](auto& entry) { return entry.first == pId; });
    Invalidate();
}

void Textures::ClearProviders() {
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
    for (auto& [id, provider] : r.providers)
        if (id == pProvider) return provider->LoadPng(pTexture);
    return std::nullopt;
}

void Textures::Invalidate() {
    ++TheRegistry().generation;
    GameObject::MarkChanged();
}

uint64_t Textures::Generation() { return TheRegistry().generation; }

}  // namespace Engine
