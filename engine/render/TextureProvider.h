#pragma once
// Where sprite pictures come from. A sprite reference names a frame of an atlas ("atlas/frame")
// or a PNG file ("UI/Art/logo.png": absolute, or under the data folder). Providers (the asset
// bundles, a folder of atlases) turn references into frames of textures and hand out the PNG
// bytes of those textures; the renderer decodes and caches them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

struct SpriteFrame {
    std::string texture;             // the key LoadPng takes
    int x = 0, y = 0, w = 0, h = 0;  // pixels in the texture, top-left origin; w == 0: the whole texture
    int border[4] = {0, 0, 0, 0};    // 9-slice borders in pixels: left, bottom, right, top
};

class TextureProvider {
public:
    virtual ~TextureProvider() = default;
    // The frame of a sprite reference; nullopt when this provider does not know it.
    virtual std::optional<SpriteFrame> FindSprite(const std::string& pSprite) = 0;
    // The PNG bytes of a texture named in one of its frames; nullopt when it cannot be read.
    virtual std::optional<std::vector<uint8_t>> LoadPng(const std::string& pTexture) = 0;
};

// PNG files by path (references ending in ".png"), absolute or under the data folder.
class FileTextureProvider : public TextureProvider {
public:
    std::optional<SpriteFrame> FindSprite(const std::string& pSprite) override;
    std::optional<std::vector<uint8_t>> LoadPng(const std::string& pTexture) override;
};

// A folder of atlases: "<folder>/<atlas>.png" with its frame table "<folder>/<atlas>.json"
// ({"frames": {"<frame>": {"x":…, "y":…, "w":…, "h":…, "border": [l, b, r, t]}}}), or loose
// pictures "<folder>/<atlas>/<frame>.png".
class FolderAtlasProvider : public TextureProvider {
public:
    explicit FolderAtlasProvider(std::string pFolder);
    ~FolderAtlasProvider() override;
    std::optional<SpriteFrame> FindSprite(const std::string& pSprite) override;
    std::optional<std::vector<uint8_t>> LoadPng(const std::string& pTexture) override;

private:
    struct Atlas;
    const Atlas* LoadAtlas(const std::string& pName);
    std::string _folder;
    std::vector<std::unique_ptr<Atlas>> _atlases;
};

class Textures {
public:
    struct Found {
        int provider = 0;  // which provider answered (textures are keyed by provider and name)
        SpriteFrame frame;
    };

    // Providers are asked newest first; the file provider answers last. Returns an id.
    static int AddProvider(std::unique_ptr<TextureProvider> pProvider);
    static void RemoveProvider(int pId);
    static void ClearProviders();

    static std::optional<Found> FindSprite(const std::string& pSprite);
    static std::optional<std::vector<uint8_t>> LoadPng(int pProvider, const std::string& pTexture);

    // Tells the renderers that pictures may have changed (bundles loaded or unloaded): they drop
    // their decoded textures and look every sprite up again.
    static void Invalidate();
    static uint64_t Generation();
};

// "atlas/frame" split at the last slash; false when there is no slash or a side is empty.
bool SplitSpriteReference(const std::string& pSprite, std::string* pAtlas, std::string* pFrame);

}  // namespace Engine
