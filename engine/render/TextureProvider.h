#pragma once
// Where sprite pictures come from. A sprite reference names a frame of an atlas ("atlas/frame")
// or a PNG file ("UI/Art/logo.png": absolute, or under the data folder). Providers (the asset
// bundles, a folder of atlases) turn references into frames of textures and hand out the PNG
// bytes of those textures; the renderer decodes and caches them. Game logic that needs a
// sprite's pixels (a hit map) gets them here, decoded from the same PNG bytes, never read back
// from a renderer.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

struct RgbaImage;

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

// The decoded pixels of one sprite's frame: rows top to bottom as in the picture, origin at the
// frame's top-left. Shared and read-only, so a copy is cheap and stays valid after the sprite's
// bundle is gone. Empty for a sprite that is not known or cannot be decoded.
class SpritePixels {
public:
    struct Rgba {
        uint8_t r = 0, g = 0, b = 0, a = 0;
        bool operator==(const Rgba&) const = default;
    };

    SpritePixels() = default;
    explicit SpritePixels(std::shared_ptr<const RgbaImage> pImage);

    int width() const;
    int height() const;
    bool empty() const { return width() <= 0 || height() <= 0; }
    explicit operator bool() const { return !empty(); }
    bool Contains(int pX, int pY) const { return pX >= 0 && pY >= 0 && pX < width() && pY < height(); }
    // The pixel at (pX, pY); transparent black {0, 0, 0, 0} outside the frame, as if the picture
    // were surrounded by nothing, so a hit test beyond its edge finds nothing there.
    Rgba At(int pX, int pY) const;
    // Bytes held for the pixels.
    size_t ByteSize() const;

private:
    std::shared_ptr<const RgbaImage> _image;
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

    // The pixels of a sprite ("TokenToss/hazard_world1"), decoded from its provider's PNG on the
    // first request and kept (only that frame, not its page) until pictures change or
    // ReleasePixels; an unknown or undecodable sprite gives an empty result.
    static SpritePixels Pixels(const std::string& pSprite);
    // Lets go of every kept sprite's pixels (copies handed out stay valid).
    static void ReleasePixels();
    static size_t KeptPixelBytes();

    // Tells the renderers that pictures may have changed (bundles loaded or unloaded): they drop
    // their decoded textures and look every sprite up again.
    static void Invalidate();
    static uint64_t Generation();
};

// "atlas/frame" split at the last slash; false when there is no slash or a side is empty.
bool SplitSpriteReference(const std::string& pSprite, std::string* pAtlas, std::string* pFrame);

}  // namespace Engine
