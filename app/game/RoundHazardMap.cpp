/*
 * Tells what kind of ground lies at a point by reading a picture's colour channels. Frame
 * positions are scaled to pixels by MapCoordinate, At checks the bounds and flips the row, and
 * Classify turns the colour into a hazard.
 */
#include "app/game/RoundHazardMap.h"

#include <cmath>

#include "engine/render/TextureProvider.h"

namespace Obrin::QELWorld {
namespace {

constexpr float CHANNEL_THRESHOLD = 0.8f;

int MapCoordinate(float pValue, float pFrame, int pPixels) {
    // Floor keeps points left of the frame outside: -1 in a frame of 300 over 100 pixels gives -1,
    // where a plain cast would give pixel 0.
    return pFrame > 0 ? static_cast<int>(std::floor(pValue / pFrame * static_cast<float>(pPixels))) : 0;
}

}  // namespace

RoundHazardMap RoundHazardMap::FromSprite(const std::string& pSprite) {
    Engine::SpritePixels pixels = Engine::Textures::Pixels(pSprite);
    if (pixels.empty()) return {};
    // The reader holds its own copy of the pixel object, so it does not depend on this call's
    // local.
    return RoundHazardMap(pixels.width(), pixels.height(), [pixels](int pX, int pY) {
        Engine::SpritePixels::Rgba p = pixels.At(pX, pY);
        return Engine::Color{p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f};
    });
}

TokenHazard RoundHazardMap::Classify(Engine::Color pPixel) {
    // Red is tested first, so a white pixel is free ground.
    if (pPixel.r > CHANNEL_THRESHOLD) return TokenHazard::NONE;
    if (pPixel.g > CHANNEL_THRESHOLD) return TokenHazard::BOUNCE;
    if (pPixel.b > CHANNEL_THRESHOLD) return TokenHazard::MISS;
    return TokenHazard::NONE;
}

TokenHazard RoundHazardMap::At(int pX, int pY) const {
    if (Empty()) return TokenHazard::NONE;
    if (pX < 0 || pY < 0 || pX >= _width || pY >= _height) return TokenHazard::MISS;
    // With 100 rows, pY 0 reads row 99 of the picture.
    return Classify(_reader(pX, _height - 1 - pY));
}

TokenHazard RoundHazardMap::LandingCheck(Engine::Vec2 pPoint, float pFrameW, float pFrameH) const {
    // The whole part of the frame position, then scaled to pixels.
    float x = std::trunc(pPoint.x + pFrameW / 2);
    float y = std::trunc(pPoint.y);
    return At(MapCoordinate(x, pFrameW, _width), MapCoordinate(y, pFrameH, _height));
}

int RoundHazardMap::CheckCauldronLocation(const Engine::Rect& pProbe, float pFrameW, float pFrameH) const {
    if (Empty()) return 0;
    int mx = MapCoordinate(pProbe.x + pFrameW / 2, pFrameW, _width);
    int my = MapCoordinate(pProbe.y, pFrameH, _height);
    // The probe's half size in map pixels (the frame's units when the map has the frame's size).
    int halfW = MapCoordinate(pProbe.w / 2, pFrameW, _width), halfH = MapCoordinate(pProbe.h / 2, pFrameH, _height);
    // The upper ends are excluded: a half size of 4 tests offsets -4 to 3.
    for (int i = -halfW; i < halfW; ++i)
        for (int j = -halfH; j < halfH; ++j) switch (At(mx + i, my + j)) {
                case TokenHazard::BOUNCE: return 2;
                case TokenHazard::MISS: return 1;
                case TokenHazard::NONE: break;
            }
    return 0;
}

}  // namespace Obrin::QELWorld
