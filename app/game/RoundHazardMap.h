#pragma once
// A world's hazard map: a picture laid over the background whose colour channels say what lies
// where. Red above 0.8 is free ground; else green above 0.8 an obstacle; else blue above 0.8 out
// of bounds; anything else free ground. A point outside the picture is out of bounds. Without
// pixels (no picture loaded) all ground is free.
#include <cstdint>
#include <functional>
#include <string>

#include "app/game/TokenHazard.h"
#include "engine/core/Math.h"

namespace Obrin::QELWorld {

class RoundHazardMap {
public:
    // The pixel at (x, y), row 0 at the top of the picture, channels 0 to 1.
    using PixelReader = std::function<Engine::Color(int pX, int pY)>;

    RoundHazardMap() = default;
    RoundHazardMap(int pWidth, int pHeight, PixelReader pReader)
        : _width(pWidth), _height(pHeight), _reader(std::move(pReader)) {}
    // The pixels of a sprite of the loaded bundles; an empty map for an unknown sprite.
    static RoundHazardMap FromSprite(const std::string& pSprite);

    static TokenHazard Classify(Engine::Color pPixel);
    bool Empty() const { return !_reader || _width <= 0 || _height <= 0; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    // Pixel (x, y) counted from the bottom row up, as the game's y grows upwards.
    TokenHazard At(int pX, int pY) const;

    // What lies at an anchored point of the game area (centred horizontally, y from its bottom),
    // for a frame of pFrameW x pFrameH.
    TokenHazard LandingCheck(Engine::Vec2 pPoint, float pFrameW, float pFrameH) const;
    // A cauldron's probe rectangle (centred frame) against the map: 0 free, 1 out of bounds, 2 on
    // an obstacle, from the first pixel that is not free. The pixels tested span the probe's size
    // around its minimum corner, converted to map pixels so that a map smaller than its frame
    // tests the same ground.
    int CheckCauldronLocation(const Engine::Rect& pProbe, float pFrameW, float pFrameH) const;

private:
    int _width = 0;
    int _height = 0;
    PixelReader _reader;
};

}  // namespace Obrin::QELWorld
