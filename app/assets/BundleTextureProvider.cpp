/*
 * Serves the renderer in two steps that share a texture key. FindSprite turns a sprite reference
 * into a frame and a key naming the bundle type and page, and LoadPng later splits that key to
 * fetch the page's bytes. Both ask AssetManager at the time of the call, so a key whose bundle has
 * since been removed gives no bytes.
 */
#include "app/assets/BundleTextureProvider.h"

#include "app/assets/AssetManager.h"
#include "app/assets/WaitingPages.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/SpriteAtlas.h"

namespace Obrin::QELWorld {

namespace {
// Texture keys are "<bundle type>:<page asset>", so pages of different bundles never mix.
constexpr char KEY_SEPARATOR = ':';
}  // namespace

std::optional<Engine::SpriteFrame> BundleTextureProvider::FindSprite(const std::string& pSprite) {
    std::string atlasName, frameName;
    if (!Engine::SplitSpriteReference(pSprite, &atlasName, &frameName)) return std::nullopt;
    auto& assets = AssetManager::Instance();
    // Bundles are tried in the order they were added and the first usable frame wins. A frame
    // whose page index lies outside the atlas's page list is passed over, so the indexing below
    // stays in range.
    for (BundleType key : assets.GetKeys()) {
        auto bundle = assets.GetAssetBundle(key);
        if (!bundle) continue;
        auto atlas = bundle->GetSpriteAtlas(atlasName);
        if (!atlas) continue;
        const Engine::AtlasFrame* frame = atlas->GetSprite(frameName);
        if (!frame || frame->page < 0 || static_cast<size_t>(frame->page) >= atlas->Pages().size()) continue;
        Engine::SpriteFrame found;
        found.texture = FrameworkEnums::Name(key) + KEY_SEPARATOR + atlas->Pages()[static_cast<size_t>(frame->page)];
        found.x = frame->x;
        found.y = frame->y;
        found.w = frame->width;
        found.h = frame->height;
        found.border[0] = frame->border.left;
        found.border[1] = frame->border.bottom;
        found.border[2] = frame->border.right;
        found.border[3] = frame->border.top;
        return found;
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> BundleTextureProvider::LoadPng(const std::string& pTexture) {
    // Splits at the first separator, so a further colon would stay in the page name.
    size_t separator = pTexture.find(KEY_SEPARATOR);
    if (separator == std::string::npos) return std::nullopt;
    auto key = FrameworkEnums::ParseBundleType(pTexture.substr(0, separator));
    if (!key) return std::nullopt;
    auto& assets = AssetManager::Instance();
    // Asked first because GetAssetBundle logs an error for a key that isn't there.
    if (!assets.ContainsAssetBundle(*key)) return std::nullopt;
    auto bundle = assets.GetAssetBundle(*key);
    if (!bundle) return std::nullopt;
    // Bytes that WaitingPages already holds are used before reading the bundle.
    auto bytes = WaitingPages::Take(pTexture, bundle.get());
    if (!bytes) bytes = bundle->LoadBytes(pTexture.substr(separator + 1));
    if (bytes) WaitingPages::Noted(pTexture);
    return bytes;
}

}  // namespace Obrin::QELWorld
