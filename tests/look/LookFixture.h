#pragma once
// The whole app booted headless in this process at 540 x 960, with helpers to read what the
// last drawn frame shows: pixels, the pixel rectangle of a node, and the texts below a node.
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

class LookFixture : public ::testing::Test {
protected:
    static constexpr int WIDTH = 540;
    static constexpr int HEIGHT = 960;

    void TearDown() override;

    // Boots with these --set assignments and, when given, another data folder.
    void Boot(const std::vector<std::string>& pSets, const std::string& pDataDir = "");
    // Steps frames until pDone() holds; false when pSeconds of app time pass first.
    bool RunUntil(const std::function<bool()>& pDone, double pSeconds);
    void StepFrame();

    // The pixel at (x, y) of the last drawn frame, top-left origin.
    Rgb Pixel(int pX, int pY) const;
    // The node's rectangle in target pixels (top-left origin, y down).
    static Engine::Rect PixelRect(const Engine::GameObject* pNode);
    // How many pixels of a pStep grid inside pArea match pWanted.
    int CountInside(Engine::Rect pArea, const std::function<bool(Rgb)>& pWanted, int pStep = 2) const;
    // The texts of every Text component at and below pNode, inactive ones included.
    static std::vector<std::string> Texts(const Engine::GameObject* pNode);

    // A copy of the source data folder in a temporary folder, for runs that need a changed one.
    std::string CopyOfData();
    static std::string SourceData();

    Obrin::QELWorld::AppRuntime _app;
    std::string _state;
    bool _booted = false;
};

}  // namespace LookTest
