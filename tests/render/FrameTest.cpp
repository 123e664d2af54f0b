/*
 * Checks when a target draws a frame and what it hands out afterwards: redrawing only after a
 * change, saving a screenshot as PNG, and parsing a resolution from text. The redraw test runs a
 * list of steps on one scene and compares the value returned by Render and the frame counters
 * after each, so the steps depend on their order.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Resources.h"
#include "engine/ui/Text.h"
#include "tests/render/RenderTestSupport.h"

using namespace Engine;
using namespace RenderTest;

namespace {

class FrameTest : public RenderFixture {};

TEST_F(FrameTest, AFrameWithoutChangesIsNotRedrawn) {
    Background({1, 1, 1, 1});
    Image* box = Box("Box", root, {0, 0}, {200, 200}, {0, 0, 1, 1});
    auto* label = Node("Label", root, {0, 400}, {600, 100})->AddComponent<Text>();
    label->SetText("Same");
    // Each step changes (or not) something and says whether the next frame draws.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool draws;
    };
    // The steps share the scene and build on each other, so a step that draws nothing relies on
    // the one before it having been rendered. The label is gone after the "destroyed" step, and no
    // later step may touch it.
    std::vector<Step> steps = {
        {"first frame", [] {}, true},
        {"nothing", [] {}, false},
        {"nothing again", [] {}, false},
        {"colour", [&] { box->SetColor({1, 0, 0, 1}); }, true},
        {"position written directly", [&] { box->gameObject()->rect().anchoredPosition.x = 50; }, true},
        {"same position", [&] { box->gameObject()->rect().anchoredPosition.x = 50; }, false},
        {"text", [&] { label->SetText("Other"); }, true},
        {"deactivated", [&] { box->gameObject()->SetActive(false); }, true},
        {"invalidated", [&] { target->Invalidate(); }, true},
        {"destroyed", [&] { Destroy(label->gameObject()); World::Instance().EndOfFrame(); }, true},
        {"nothing at the end", [] {}, false},
    };
    int64_t drawn = 0;
    for (const Step& step : steps) {
        step.change();
        // Render returns whether it drew. A position written straight into the rectangle counts as
        // a change, but writing the value it already has does not.
        EXPECT_EQ(target->Render(), step.draws) << step.what;
        if (step.draws) ++drawn;
        EXPECT_EQ(target->FramesDrawn(), drawn) << step.what;
    }
    // Calls that drew nothing count here too: 11 steps give 11 rendered frames, of which 7 were
    // drawn.
    EXPECT_EQ(target->FramesRendered(), static_cast<int64_t>(steps.size()));
}

TEST_F(FrameTest, ScreenshotRoundTripsThroughPng) {
    Background({0, 0.5f, 1, 1});
    Box("Box", root, {0, 0}, {300, 300}, {1, 0.25f, 0, 1});
    std::string path = (folder / "shot.png").string();
    std::string error;
    EXPECT_FALSE(target->SaveScreenshot(path, &error));  // nothing drawn yet
    ASSERT_TRUE(target->Render());
    ASSERT_TRUE(target->SaveScreenshot(path, &error)) << error;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    // The sizes are asserted before the pixels are read, because the probe positions below index
    // straight into the loaded surface.
    ASSERT_EQ(argb->w, target->Width());
    ASSERT_EQ(argb->h, target->Height());
    // Two opposite corners show the background; the centre and a point close to the box's upper
    // left corner show the box. A flipped or shifted picture would miss at least one of them.
    for (auto [x, y] : {std::pair{0, 0}, {108, 192}, {215, 383}, {80, 170}}) {
        uint32_t fromFile = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(argb->pixels) + y * argb->pitch)[x];
        // Alpha is forced to full on both sides, so only the colour channels are compared.
        EXPECT_EQ(fromFile | 0xFF000000u, target->ReadPixel(x, y).value() | 0xFF000000u) << x << "," << y;
    }
    SDL_FreeSurface(argb);
    // The folders in this path were not created, so saving must fail and the error must name the
    // file.
    EXPECT_FALSE(target->SaveScreenshot((folder / "missing" / "dir" / "shot.png").string(), &error));
    EXPECT_NE(error.find("shot.png"), std::string::npos);
}

TEST(ResolutionTest, ParsesWidthByHeight) {
    EXPECT_EQ(ParseResolution("540x960"), (std::pair{540, 960}));
    EXPECT_EQ(ParseResolution("1080X1920"), (std::pair{1080, 1920}));
    // Besides malformed text, 10x10 and 99999x100 are refused although they are well formed, so
    // the parser limits the size as well as the shape of the input.
    for (const char* bad : {"", "540", "x960", "540x", "-5x10", "10x10", "540x960x2", "99999x100", "5 4 0x960"})
        EXPECT_EQ(ParseResolution(bad), std::nullopt) << bad;
}

}  // namespace
