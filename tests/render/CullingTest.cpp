/*
 * Checks that culling drops the draw commands of what cannot be seen and leaves the picture itself
 * unchanged. The tests build a scene under the root, switch culling on the target, render, and
 * then compare command counts, single pixels or whole screenshots. Scenes that lie outside come
 * from a table of build functions run through one parameterised test. Counts and screenshots
 * belong to the last drawn frame, so a render has to come before each reading.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/ui/InvertMask.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "tests/render/RenderTestSupport.h"

using namespace Engine;
using namespace RenderTest;

namespace {

// The canvas is 1080 x 1920 around the root's centre: on screen is x in [-540, 540], y in [-960, 960].
class CullingTest : public RenderFixture {
protected:
    // Renders one frame with culling on or off and returns how many commands it took. Render must
    // report a drawn frame, so between two calls either the scene or the culling switch has to
    // change.
    size_t Commands(bool pCull) {
        target->SetCulling(pCull);
        EXPECT_TRUE(target->Render());
        return target->LastCommandCount();
    }

    // Every pixel of the frame, read through a screenshot.
    std::vector<uint32_t> Picture(const std::string& pName) {
        std::string path = (folder / pName).string();
        std::string error;
        EXPECT_TRUE(target->SaveScreenshot(path, &error)) << error;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        EXPECT_NE(loaded, nullptr);
        std::vector<uint32_t> pixels;
        if (!loaded) return pixels;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        // Rows are copied one at a time because a surface's pitch may be larger than its width
        // times four bytes; the padding must not end up among the pixels.
        for (int y = 0; y < argb->h; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
            pixels.insert(pixels.end(), row, row + argb->w);
        }
        SDL_FreeSurface(argb);
        return pixels;
    }
};

// Declared ahead because the case's build function takes the fixture, while the fixture needs the
// complete case type as its parameter.
class CullingOffScreenTest;

struct OffScreenCase {
    const char* name;
    std::function<void(CullingOffScreenTest&, GameObject*)> build;
};

// The using declarations make Box and Node public here, since the table's lambdas are not members
// of the fixture and could not call protected ones.
class CullingOffScreenTest : public CullingTest, public ::testing::WithParamInterface<OffScreenCase> {
public:
    // Build helpers reached from the table.
    using CullingTest::Box;
    using CullingTest::Node;
};

// Counts a scene with one visible box first, then adds the case's objects: with culling the count
// must not move, without it the count must rise. The second check keeps a case from passing merely
// because its objects never draw.
TEST_P(CullingOffScreenTest, BuildsNoCommandsForWhatLiesOutside) {
    Background({1, 1, 1, 1});
    Box("Visible", root, {0, 0}, {200, 200}, {0, 0, 1, 1});
    size_t visibleOnly = Commands(true);
    GetParam().build(*this, root);
    EXPECT_EQ(Commands(true), visibleOnly);
    EXPECT_GT(Commands(false), visibleOnly) << "the case must draw something when not culled";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CullingOffScreenTest,
    ::testing::Values(
        OffScreenCase{"AboveBelowAndBeside",
                      [](CullingOffScreenTest& f, GameObject* r) {
                          // Each box clears the screen by its near edge, not just its centre: this
                          // one spans y 1000 to 1400, above 960, and the one on the right starts
                          // at x 560, past 540.
                          f.Box("Above", r, {0, 1200}, {400, 400}, {1, 0, 0, 1});
                          f.Box("Below", r, {0, -3000}, {400, 400}, {1, 0, 0, 1});
                          f.Box("Left", r, {-800, 0}, {400, 400}, {1, 0, 0, 1});
                          f.Box("Right", r, {760, 0}, {400, 400}, {1, 0, 0, 1});
                      }},
        OffScreenCase{"ASubtreeFarDownThePage",
                      [](CullingOffScreenTest& f, GameObject* r) {
                          // The island's top edge is at y -19700, so its 20 cells and their 20
                          // dots are all far below the screen.
                          GameObject* island = f.Node("Island", r, {0, -20000}, {600, 600});
                          for (int i = 0; i < 20; ++i) {
                              Image* cell = f.Box("Cell", island, {i * 20.0f, 0}, {100, 100}, {1, 0, 0, 1});
                              f.Box("Dot", cell->gameObject(), {0, 0}, {20, 20}, {0, 1, 0, 1});
                          }
                      }},
        OffScreenCase{"TurnedAndScaledButStillOutside",
                      [](CullingOffScreenTest& f, GameObject* r) {
                          Image* turned = f.Box("Turned", r, {0, 1400}, {600, 100}, {1, 0, 0, 1});
                          // At 30 degrees the bar reaches 300 x 0.5 + 50 x 0.87, about 193 units,
                          // below its centre, so its lowest point is near y 1207.
                          turned->gameObject()->rect().rotation = 30;
                          Image* scaled = f.Box("Scaled", r, {0, -1300}, {100, 100}, {1, 0, 0, 1});
                          // Three times the size gives a half height of 150, so the top edge is at
                          // y -1150, still under -960.
                          scaled->gameObject()->rect().localScale = {3, 3, 1};
                      }},
        OffScreenCase{"OutsideAMaskOnScreen",
                      [](CullingOffScreenTest& f, GameObject* r) {
                          GameObject* viewport = f.Node("Viewport", r, {0, 600}, {400, 200});
                          viewport->AddComponent<RectMask>()->SetShowMaskGraphic(false);
                          // The viewport covers y 500 to 700. This box covers y 50 to 350, which
                          // is on the screen, so only the mask's rectangle can rule it out.
                          f.Box("BelowTheViewport", viewport, {0, -400}, {300, 300}, {1, 0, 0, 1});
                          f.Box("BesideTheViewport", viewport, {400, 0}, {300, 100}, {1, 0, 0, 1});
                      }}),
    [](const ::testing::TestParamInfo<OffScreenCase>& pInfo) { return std::string(pInfo.param.name); });

// Guards against culling too much: each object here has a position, rectangle or parent that
// suggests it is off screen, yet part of it shows.
TEST_F(CullingTest, WhatReachesTheScreenStillDraws) {
    Background({1, 1, 1, 1});
    // Straddles the top edge: the visible half shows.
    Box("Straddling", root, {0, 960}, {200, 200}, {1, 0, 0, 1});
    // Its rectangle is above the screen, its turned corner reaches down into it.
    Image* turned = Box("Turned", root, {-300, 1100}, {1000, 40}, {0, 1, 0, 1});
    // Unturned, the bar would lie between y 1080 and 1120. Turned, its lower left end comes down
    // to about (-654, 746), crossing the screen's corner on the way.
    turned->gameObject()->rect().rotation = 45;
    // A parent far off screen whose child lies back on it.
    GameObject* away = Node("Away", root, {0, -5000}, {100, 100});
    // The offsets add up to (300, -500), which is pixel (168, 292). Skipping the whole subtree
    // because the parent is outside would lose this box.
    Box("Back", away, {300, 4500}, {100, 100}, {0, 0, 1, 1});
    // A text that runs out of its (off-screen) rectangle onto the screen.
    GameObject* labelNode = Node("Label", root, {-700, -700}, {40, 60});
    auto* label = labelNode->AddComponent<Text>();
    label->SetText("WWWWWWWWWWWWWWWW");
    // Without wrapping the letters stay on one line, which starts at x -720 and has to run 180
    // units right to reach the screen's edge at -540.
    label->SetWrap(false);
    label->SetFontSize(60);
    label->SetAlignment(Text::Align::Left);
    label->SetColor({1, 0, 1, 1});
    ASSERT_TRUE(target->Render());

    EXPECT_TRUE(Near(At(108, 2), RED));
    EXPECT_TRUE(Near(At(108, 25), WHITE));
    // The turned bar runs from above the screen down to the left edge, along x + y = 20 (pixels).
    EXPECT_TRUE(Near(At(10, 10), GREEN));
    EXPECT_TRUE(Near(At(108 + 60, 192 + 100), BLUE));
    // Any one strongly magenta pixel near the left edge is enough, so the test does not depend on
    // the exact shape of the glyphs.
    bool magenta = false;
    for (int x = 0; x < 100 && !magenta; ++x)
        for (int y = 320; y < 360 && !magenta; ++y) {
            Rgba p = At(x, y);
            magenta = p.r > 200 && p.g < 60 && p.b > 200;
        }
    EXPECT_TRUE(magenta) << "the text's glyphs on screen";
}

// Draws one mixed scene twice and compares the screenshots pixel by pixel, covering turned cards,
// translucent badges, a clipping mask and an inverted one.
TEST_F(CullingTest, PictureIsTheSameWithAndWithoutCulling) {
    Background({0.9f, 0.9f, 0.8f, 1});
    GameObject* page = Node("Page", root, {0, -3000}, {1000, 8000});
    for (int i = 0; i < 40; ++i) {
        // Cards sit at canvas y 800 - 190 x i: card 9 is at -910 and still shows, card 10 is at
        // -1100 with its top at -1015, so it and the later ones are below the screen.
        Image* card = Box("Card", page, {(i % 3 - 1) * 330.0f, 3800 - i * 190.0f}, {300, 170}, {0.2f, 0.4f * (i % 3), 0.8f, 1});
        card->gameObject()->rect().rotation = (i % 5) * 7.0f;
        // The badge hangs 20 units past the card's right side and 25 past its top, so the card's
        // own rectangle does not bound what its subtree draws.
        Box("Badge", card->gameObject(), {140, 80}, {60, 60}, {1, 0.5f, 0, 0.8f});
    }
    GameObject* viewport = Node("Viewport", root, {0, 400}, {700, 500});
    viewport->AddComponent<RectMask>();
    viewport->AddComponent<Image>()->SetColor({0, 0, 0, 1});
    Box("Inside", viewport, {200, 100}, {500, 500}, {0, 1, 0, 1});
    Box("OutsideTheViewport", viewport, {0, -600}, {300, 300}, {1, 0, 0, 1});
    GameObject* hole = Node("Hole", root, {0, -500}, {200, 200});
    hole->AddComponent<RectMask>();
    Node("Overlay", hole, {0, 0}, {800, 800})->AddComponent<InvertMask>()->SetColor({0, 0, 0, 0.7f});

    target->SetCulling(false);
    ASSERT_TRUE(target->Render());
    size_t all = target->LastCommandCount();
    std::vector<uint32_t> unculled = Picture("unculled.png");
    target->SetCulling(true);
    ASSERT_TRUE(target->Render());
    // Culling must really have removed something, or the comparison below would prove nothing.
    EXPECT_LT(target->LastCommandCount(), all);
    std::vector<uint32_t> culled = Picture("culled.png");
    ASSERT_EQ(culled.size(), unculled.size());
    // Counting the differences gives a short failure message instead of a dump of two whole
    // pictures.
    size_t differing = 0;
    for (size_t i = 0; i < culled.size(); ++i) differing += culled[i] != unculled[i];
    EXPECT_EQ(differing, 0u);
}

}  // namespace
