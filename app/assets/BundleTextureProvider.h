#pragma once
// Sprites from the sprite atlases of the loaded asset bundles, for the renderer: a reference
// "Common/panel" is the frame "panel" of the atlas "Common" in whichever loaded bundle holds it.
#include "engine/render/TextureProvider.h"

namespace Obrin::QELWorld {

class BundleTextureProvider : public Engine::TextureProvider {
public:
    std::optional<Engine::SpriteFrame> FindSprite(const std::string& pSprite) override;
    std::optional<std::vector<uint8_t>> LoadPng(const std::string& pTexture) override;
};

}  // namespace Obrin::QELWorld
