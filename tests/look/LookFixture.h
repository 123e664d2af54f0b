#pragma once
// The whole app booted headless in this process (540 x 960 unless a test asks for another
// shape), with helpers to read what the last drawn frame shows: pixels, the pixel rectangle of a
// node, the edges of the screen, and the texts below a node.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/launch/AppRuntime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace LookTest {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// Within pTolerance on every channel.
bool Near(Rgb pA, Rgb pB, int pTolerance);
// "#rrggbb" or "#rrggbbaa" as a colour (alpha ignored).
Rgb Hex(const std::string& pText);
// Channel-wise product with a tint given as "#rrggbb": what an image of that colour draws for
// a sprite pixel of pSprite.
Rgb Tinted(Rgb pSprite, Rgb pTint);
// The dark plum that rims the logo's letters; nothing else on the splash or home is that dark.
inline bool LogoRim(Rgb p) { return p.r < 110 && p.g < 80 && p.b > 50 && p.b > p.g; }

class LookFixture : public ::testing::Test {
protected:
    void TearDown() override;

    // Boots with these --set assignments and, when given, another data folder.
    void Boot(const std::vector<std::string>& pSets, const std::string& pDataDir = "");
    // The offscreen picture's size for the next Boot.
    void SetShape(int pWidth, int pHeight);
    // Ends the booted app, so that the same test can boot it again (another shape or settings).
    void Shutdown();
    int Width() const { return _width; }
    int Height() const { return _height; }
    // Steps frames until pDone() holds; false when pSeconds of app time pass first.
    bool RunUntil(const std::function<bool()>& pDone, double pSeconds);
    void StepFrame();

    // The pixel at (x, y) of the last drawn frame, top-left origin.
    Rgb Pixel(int pX, int pY) const;
    // The node's rectangle in target pixels (top-left origin, y down).
    static Engine::Rect PixelRect(const Engine::GameObject* pNode);
    // How many pixels of a pStep grid inside pArea match pWanted.
    int CountInside(Engine::Rect pArea, const std::function<bool(Rgb)>& pWanted, int pStep = 2) const;
    // The outermost pDepth rows and columns of the frame that hold a pixel matching pEmpty, named
    // like "top row 0" or "left column 1" (every pixel is read).
    std::vector<std::string> EdgeLinesWith(const std::function<bool(Rgb)>& pEmpty, int pDepth = 2) const;
    // The first row from the top, between columns pX0 and pX1, with more than pAtLeast pixels
    // matching pWanted; -1 when there is none.
    int FirstRowWith(const std::function<bool(Rgb)>& pWanted, int pX0, int pX1, int pAtLeast = 3) const;
    // The texts of every Text component at and below pNode, inactive ones included.
    static std::vector<std::string> Texts(const Engine::GameObject* pNode);

    // A copy of the source data folder in a temporary folder, for runs that need a changed one.
    std::string CopyOfData();
    static std::string SourceData();

    Obrin::QELWorld::AppRuntime _app;
    std::string _state;
    bool _booted = false;
    int _width = 540;
    int _height = 960;
};

}  // namespace LookTest
