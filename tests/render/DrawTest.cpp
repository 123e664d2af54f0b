/*
 * Checks the drawn picture by building small scenes, rendering them and sampling pixels at places
 * worked out by hand. The scenes cover blending and group opacity, hidden objects, masks, rotation
 * and scale, partly filled images, and targets of other proportions. One pixel is five canvas
 * units and canvas y points up while pixel y points down, so a canvas point (x, y) on the default
 * target is pixel (108 + x / 5, 192 - y / 5). Changes to a scene show in the pixels only after
 * another render.
 */
#include <gtest/gtest.h>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InvertMask.h"
#include "engine/ui/RectMask.h"
#include "tests/render/RenderTestSupport.h"

using namespace Engine;
using namespace RenderTest;

namespace {

class DrawTest : public RenderFixture {};

// The panel's opacity is 0.25, so red keeps 255 x 0.75 = 191 and blue gets 64. The dot is then
// mixed half and half with that result, which gives 96, 128, 32. Drawing the dot before the panel,
// or giving it the panel's colour opacity as well, would change these numbers.
TEST_F(DrawTest, ChildrenDrawOverParentsWithCanvasGroupTimesColourOpacity) {
    Background({1, 0, 0, 1});
    Image* panel = Box("Panel", root, {0, 0}, {500, 500}, {0, 0, 1, 0.5f});
    panel->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Box("Dot", panel->gameObject(), {0, 0}, {100, 100}, {0, 1, 0, 1});
    ASSERT_TRUE(target->Render());
    EXPECT_TRUE(Near(At(5, 5), RED));
    // 0.5 (group) x 0.5 (colour) blue over red.
    EXPECT_TRUE(Near(At(108 - 30, 192), {191, 0, 64, 255}));
    // The dot only has the group's 0.5 over the blended panel.
    EXPECT_TRUE(Near(At(108, 192), {96, 128, 32, 255}));
}

// Three ways to hide a black box on white: a group with zero alpha, an inactive object and a
// disabled image. The boxes are 500 tall and 600 apart, so each probe at rows 192, 72 and 312
// tests one of them alone.
TEST_F(DrawTest, InvisibleGroupsAndInactiveObjectsDrawNothing) {
    Background({1, 1, 1, 1});
    Image* hidden = Box("Hidden", root, {0, 0}, {500, 500}, {0, 0, 0, 1});
    hidden->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0);
    Image* off = Box("Off", root, {0, 600}, {500, 500}, {0, 0, 0, 1});
    off->gameObject()->SetActive(false);
    Image* disabled = Box("Disabled", root, {0, -600}, {500, 500}, {0, 0, 0, 1});
    disabled->SetEnabled(false);
    ASSERT_TRUE(target->Render());
    EXPECT_TRUE(Near(At(108, 192), WHITE));
    EXPECT_TRUE(Near(At(108, 72), WHITE));
    EXPECT_TRUE(Near(At(108, 312), WHITE));
}

TEST_F(DrawTest, RectMaskClipsItsChildrenAndInvertMaskDrawsOutsideIt) {
    Background({1, 1, 1, 1});
    GameObject* mask = Node("Mask", root, {0, 500}, {200, 200});
    mask->AddComponent<RectMask>();
    // The child is far larger than the mask and would reach 100 pixels each way from the centre,
    // so green stopping at 20 pixels can only come from clipping.
    Box("Inside", mask, {0, 0}, {1000, 1000}, {0, 1, 0, 1});
    GameObject* hole = Node("Hole", root, {0, -500}, {200, 200});
    hole->AddComponent<RectMask>();
    auto* overlay = Node("Overlay", hole, {0, 0}, {800, 800})->AddComponent<InvertMask>();
    overlay->SetColor({0, 0, 0, 1});
    ASSERT_TRUE(target->Render());
    // Mask at centre (108, 92), 40 px wide.
    EXPECT_TRUE(Near(At(108, 92), GREEN));
    // Probes sit 2 pixels either side of the mask's edge: 18 from the centre is inside, 22 is
    // outside.
    EXPECT_TRUE(Near(At(108 + 18, 92 - 18), GREEN));
    EXPECT_TRUE(Near(At(108 + 22, 92), WHITE));
    EXPECT_TRUE(Near(At(108, 92 - 30), WHITE));
    // Hole at (108, 292): clear inside, dark around it, and nothing beyond the overlay's own rectangle.
    EXPECT_TRUE(Near(At(108, 292), WHITE));
    // The overlay reaches 80 pixels from the centre and the hole 20, so 30 falls in the dark ring
    // and 100 lies beyond the overlay.
    EXPECT_TRUE(Near(At(108 + 30, 292), BLACK));
    EXPECT_TRUE(Near(At(108, 292 - 30), BLACK));
    EXPECT_TRUE(Near(At(108 + 100, 292), WHITE));
}

// Renders the same bar three times, writing straight to its rectangle in between; each Render has
// to notice the change by itself.
TEST_F(DrawTest, RotationAndScaleTurnTheRectangleAboutItsPivot) {
    Background({1, 1, 1, 1});
    Image* bar = Box("Bar", root, {0, 0}, {600, 100}, {0, 0, 1, 1});
    ASSERT_TRUE(target->Render());
    // Unturned, the bar covers 60 pixels to each side and 10 up and down. A quarter turn swaps the
    // two, so both probes swap colours.
    EXPECT_TRUE(Near(At(108 + 50, 192), BLUE));
    EXPECT_TRUE(Near(At(108, 192 - 40), WHITE));
    bar->gameObject()->rect().rotation = 90;
    ASSERT_TRUE(target->Render());
    EXPECT_TRUE(Near(At(108 + 50, 192), WHITE));
    EXPECT_TRUE(Near(At(108, 192 - 40), BLUE));
    bar->gameObject()->rect().rotation = 0;
    // The scaled bar reaches 30 pixels sideways and 20 up and down. The probe 15 rows below the
    // centre lies outside the unscaled bar, so it shows the doubled height, and the one 50 to the
    // right shows the halved width.
    bar->gameObject()->rect().localScale = {0.5f, 2, 1};
    ASSERT_TRUE(target->Render());
    EXPECT_TRUE(Near(At(108 + 50, 192), WHITE));
    EXPECT_TRUE(Near(At(108 + 25, 192 + 15), BLUE));
}

TEST_F(DrawTest, HorizontalAndRadialFillShowThePartGivenByTheAmount) {
    Background({1, 1, 1, 1});
    Image* bar = Box("Bar", root, {0, 500}, {1000, 100}, {1, 0, 0, 1});
    bar->SetType(Image::Type::Filled);
    bar->SetFillAmount(0.25f);
    Image* ring = Box("Ring", root, {0, -400}, {400, 400}, {0, 0, 1, 1});
    ring->SetType(Image::Type::Filled);
    ring->SetFillMethod(Image::FillMethod::Radial360);
    ring->SetFillOrigin(2);  // from the top
    // A quarter of the full circle is 90 degrees. The probes below check one filled quarter and
    // the two beside it, which catches a wrong start or a wrong direction.
    ring->SetFillAmount(0.25f);  // clockwise: the top-right quarter
    ASSERT_TRUE(target->Render());
    // The bar spans x 8..208; a quarter reaches x 58.
    EXPECT_TRUE(Near(At(20, 92), RED));
    EXPECT_TRUE(Near(At(70, 92), WHITE));
    // This shows only after the next Render. The ring probes in between look at the frame already
    // drawn, and the ring is not changed.
    bar->SetFillOrigin(1);  // from the right
    // The ring's centre is (108, 272), 80 px wide.
    EXPECT_TRUE(Near(At(108 + 20, 272 - 20), BLUE));
    EXPECT_TRUE(Near(At(108 - 20, 272 - 20), WHITE));
    EXPECT_TRUE(Near(At(108 + 20, 272 + 20), WHITE));
    ASSERT_TRUE(target->Render());
    EXPECT_TRUE(Near(At(20, 92), WHITE));
    EXPECT_TRUE(Near(At(200, 92), RED));
}

TEST_F(DrawTest, OtherShapesAreDrawnToEveryEdge) {
    // Wider and taller than 9:16; one pixel is five canvas units on both (the limiting side).
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {{"Wider", 300, 384}, {"Taller", 216, 480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts over with a target of this size, so the background and band are built anew for
        // each shape.
        Start(c.width, c.height);
        Background({1, 1, 1, 1});
        // A 100-unit band along the top, anchored there.
        Image* band = Box("Band", root, {0, 0}, {0, 100}, {1, 0, 0, 1});
        // Anchors at 0 and 1 across the parent make the width of 0 mean the parent's full width.
        // With the pivot on the top edge, the band hangs down from the top instead of straddling
        // it.
        band->gameObject()->rect().anchorMin = {0, 1};
        band->gameObject()->rect().anchorMax = {1, 1};
        band->gameObject()->rect().pivot = {0.5f, 1};
        ASSERT_TRUE(target->Render());
        const int w = c.width, h = c.height;
        EXPECT_TRUE(Near(At(1, h / 2), WHITE));
        EXPECT_TRUE(Near(At(w - 2, h / 2), WHITE));
        EXPECT_TRUE(Near(At(w / 2, h - 2), WHITE));
        EXPECT_TRUE(Near(At(1, 1), RED)) << "the band reaches the corners";
        // The band is 100 / 5 = 20 pixels tall: row 18 is still red and row 22 is not.
        EXPECT_TRUE(Near(At(w - 2, 18), RED));
        EXPECT_TRUE(Near(At(w / 2, 22), WHITE)) << "the band is 20 pixels tall";
    }
}

}  // namespace
