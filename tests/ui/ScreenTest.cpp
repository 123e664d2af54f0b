/*
 * Checks how a target in pixels maps to a canvas in reference units, and where nodes laid out on
 * that canvas land on the target. One table of target shapes drives both parameterised suites: the
 * first computes the mapping alone, the second builds a node tree after setting the shared screen
 * state. Canvas y grows upward and target y downward, so vertical expectations are flipped. Screen
 * keeps its settings between calls, so tests that change it without the fixture begin and end with
 * Screen::Reset, while the others rely on UiFixture to clean up.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/RectLayout.h"
#include "engine/ui/Screen.h"
#include "tests/ui/UiTestSupport.h"

using namespace Engine;

namespace {

// One target size in pixels with the scale (pixels per canvas unit) and the canvas size (in units)
// it must give for a 1080 x 1920 reference.
struct MappingCase {
    const char* name;
    Vec2 target;
    float scale;
    Vec2 canvas;
};
// Reports show the case by its name.
void PrintTo(const MappingCase& pCase, std::ostream* pOut) { *pOut << pCase.name; }
// GoogleTest builds the test names from this, so each case name must be unique and hold only
// letters, digits and underscores; hence "19_5" and not "19.5".
std::string CaseName(const ::testing::TestParamInfo<MappingCase>& pInfo) { return pInfo.param.name; }

// The scale is the smaller of width / 1080 and height / 1920, and the canvas is the target divided
// by it. For 800 x 960 the ratios are 0.741 and 0.5, so the scale is 0.5 and the canvas 1600 x
// 1920: the height fits exactly and the width gains units.
const MappingCase SHAPES[] = {
    {"Exact9By16", {540, 960}, 0.5f, {1080, 1920}},
    {"ReferenceSize", {1080, 1920}, 1.0f, {1080, 1920}},
    {"Phone19_5By9", {1170, 2532}, 1170.0f / 1080, {1080, 2532 * 1080.0f / 1170}},
    {"Tablet4By3", {1536, 2048}, 2048.0f / 1920, {1536 * 1920.0f / 2048, 1920}},
    {"WiderWindow", {800, 960}, 0.5f, {1600, 1920}},
    {"LandscapeWindow", {1920, 1080}, 0.5625f, {3413.333f, 1920}},
};

class ScreenMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(ScreenMappingTest, TheCanvasGrowsToCoverTheWholeTarget) {
    const MappingCase& c = GetParam();
    CanvasMapping m = Screen::ComputeMapping(c.target, {1080, 1920});
    EXPECT_FLOAT_EQ(m.scale, c.scale);
    EXPECT_NEAR(m.canvas.x, c.canvas.x, 0.01f);
    EXPECT_NEAR(m.canvas.y, c.canvas.y, 0.01f);
    EXPECT_GE(m.canvas.x, 1080) << "the reference always fits inside the canvas";
    EXPECT_GE(m.canvas.y, 1920);
    EXPECT_EQ(m.picture, (Rect{0, 0, c.target.x, c.target.y})) << "no bars";
    // The canvas corners land on the target's corners.
    Vec2 bottomLeft = m.CanvasToTarget({0, 0});
    Vec2 topRight = m.CanvasToTarget(m.canvas);
    EXPECT_NEAR(bottomLeft.x, 0, 0.5f);
    EXPECT_NEAR(bottomLeft.y, c.target.y, 0.5f);
    EXPECT_NEAR(topRight.x, c.target.x, 0.5f);
    EXPECT_NEAR(topRight.y, 0, 0.5f);
    // The two conversions must undo each other for a point off the centre and off the corners too.
    Vec2 back = m.TargetToCanvas(m.CanvasToTarget({300, 700}));
    EXPECT_NEAR(back.x, 300, 1e-3);
    EXPECT_NEAR(back.y, 700, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Targets, ScreenMappingTest, ::testing::ValuesIn(SHAPES), CaseName);

// Laid out on each shape: a stretched node covers the target, nodes anchored to a side keep their
// distance (in reference units) from that side, and a centred node stays centred at its size.
class ScreenShapeLayoutTest : public UiTest::UiFixture, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(ScreenShapeLayoutTest, AnchoredNodesKeepTheirPlaces) {
    const MappingCase& c = GetParam();
    // The size is set before any node is made, and the root size used by the layout must follow it
    // at once.
    Screen::SetTargetSize(static_cast<int>(c.target.x), static_cast<int>(c.target.y));
    EXPECT_EQ(RectLayout::RootSize(), Screen::CanvasSize());
    GameObject* root = Root();
    GameObject* fill = Node("Fill", root);
    fill->rect().Stretch();
    // With anchor and pivot both at the top middle, the position is the offset from the parent's
    // top edge to the node's own top edge, so -100 means 100 units down.
    GameObject* top = Node("Top", root, {0, -100}, {200, 100});
    top->rect().anchorMin = top->rect().anchorMax = {0.5f, 1};
    top->rect().pivot = {0.5f, 1};
    GameObject* bottomLeft = Node("BottomLeft", root, {50, 100}, {200, 100});
    bottomLeft->rect().anchorMin = bottomLeft->rect().anchorMax = {0, 0};
    bottomLeft->rect().pivot = {0, 0};
    GameObject* centre = Node("Centre", root, {0, 0}, {200, 100});

    const float s = c.scale;
    Rect whole = BoundsOf(UiTree::ScreenCorners(fill));
    EXPECT_NEAR(whole.x, 0, 0.5f);
    EXPECT_NEAR(whole.y, 0, 0.5f);
    EXPECT_NEAR(whole.w, c.target.x, 0.5f);
    EXPECT_NEAR(whole.h, c.target.y, 0.5f);
    Rect t = BoundsOf(UiTree::ScreenCorners(top));
    EXPECT_NEAR(t.y, 100 * s, 0.5f) << "top-anchored: 100 units below the top edge";
    EXPECT_NEAR(t.x + t.w / 2, c.target.x / 2, 0.5f);
    Rect b = BoundsOf(UiTree::ScreenCorners(bottomLeft));
    EXPECT_NEAR(b.x, 50 * s, 0.5f);
    // Target y grows downward, so y + h is the lower edge. On the 540 x 960 target it lies at 960
    // - 100 * 0.5 = 910.
    EXPECT_NEAR(b.y + b.h, c.target.y - 100 * s, 0.5f) << "bottom-anchored: 100 units above the bottom edge";
    Rect m = BoundsOf(UiTree::ScreenCorners(centre));
    EXPECT_NEAR(m.w, 200 * s, 0.5f) << "sizes scale with the limiting side only";
    EXPECT_NEAR(m.h, 100 * s, 0.5f);
    EXPECT_NEAR(m.x + m.w / 2, c.target.x / 2, 0.5f);
    EXPECT_NEAR(m.y + m.h / 2, c.target.y / 2, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Targets, ScreenShapeLayoutTest, ::testing::ValuesIn(SHAPES), CaseName);

TEST(ScreenTest, TargetSizeSetsTheMappingAndTheRootSize) {
    Screen::Reset();
    Screen::SetTargetSize(800, 960);
    EXPECT_EQ(Screen::TargetWidth(), 800);
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 960);
    EXPECT_EQ(Screen::ReferenceResolution(), (Vec2{1080, 1920}));
    EXPECT_EQ(RectLayout::RootSize(), (Vec2{1600, 1920}));
    // The middle of the target must be the middle of the canvas: 400 / 0.5 = 800 and 480 / 0.5 =
    // 960.
    Vec2 canvas = Screen::TargetToCanvas({400, 480});
    EXPECT_NEAR(canvas.x, 800, 1e-3);
    EXPECT_NEAR(canvas.y, 960, 1e-3);
    // A new reference re-expands the same target.
    Screen::SetReferenceResolution({720, 1280});
    // The ratios are now 800 / 720 = 1.111 and 960 / 1280 = 0.75. The smaller one wins, so the
    // canvas is about 1066.67 x 1280.
    EXPECT_EQ(RectLayout::RootSize(), (Vec2{1280 * 800.0f / 960, 1280}));
    // Reset must bring back the reference resolution as well as the target size, or the root would
    // not be 1080 x 1920 again.
    Screen::Reset();
    EXPECT_EQ(RectLayout::RootSize(), (Vec2{1080, 1920}));
}

TEST(ScreenTest, SafeAreaIsTheWholePictureUnlessOverriddenAndStaysInside) {
    Screen::Reset();
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 540, 960}));
    Screen::SetSafeAreaOverride(Rect{0, 40, 540, 880});
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 40, 540, 880}));
    // This override sticks out on three sides. Clipped to the 540 x 960 picture, x runs from 0 to
    // 540 and y from 900 to 960, which leaves a height of 60.
    Screen::SetSafeAreaOverride(Rect{-20, 900, 600, 200});
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 900, 540, 60}));
    Screen::Reset();
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 540, 960}));
}

TEST(ScreenTest, ParsesSafeAreaText) {
    struct Case {
        const char* text;
        std::optional<Rect> expected;
    };
    // Exactly four numbers are accepted, with optional spaces after the commas; a rectangle of
    // zero width is refused as well.
    const Case cases[] = {{"0,40,540,880", Rect{0, 40, 540, 880}},
                          {"10, 20, 30.5, 40", Rect{10, 20, 30.5f, 40}},
                          {"0,40,540", std::nullopt},
                          {"0,40,540,880,1", std::nullopt},
                          {"a,b,c,d", std::nullopt},
                          {"0,0,0,10", std::nullopt},
                          {"", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(Screen::ParseRect(c.text), c.expected) << c.text;
}

class GeometryTest : public UiTest::UiFixture {};

TEST_F(GeometryTest, ScaleAndRotationMoveCornersAboutThePivot) {
    GameObject* root = Root();
    GameObject* node = Node("Node", root, {0, 0}, {200, 100});
    // Unrotated: centred on the picture, 100 x 50 pixels.
    auto corners = UiTree::ScreenCorners(node);
    // The first corner is the bottom-left one: 270 - 50 = 220 across and 480 + 25 = 505 down.
    EXPECT_NEAR(corners[0].x, 220, 1e-3);
    EXPECT_NEAR(corners[0].y, 505, 1e-3);
    node->rect().rotation = 90;
    corners = UiTree::ScreenCorners(node);
    Rect bounds = BoundsOf(corners);
    EXPECT_NEAR(bounds.w, 50, 1e-3);
    EXPECT_NEAR(bounds.h, 100, 1e-3);
    // The pivot is still the node's centre here, so turning it swaps the width and height of the
    // bounds but leaves the centre in place.
    EXPECT_NEAR(UiTree::ScreenCenter(node).x, 270, 1e-3);
    node->rect().rotation = 0;
    node->rect().localScale = {2, 2, 1};
    node->rect().pivot = {0, 0};
    bounds = BoundsOf(UiTree::ScreenCorners(node));
    EXPECT_NEAR(bounds.w, 200, 1e-3);
    // With the pivot at the bottom-left corner, that corner sits at the parent's centre and stays put.
    EXPECT_NEAR(bounds.x, 270, 1e-3);
    EXPECT_NEAR(bounds.y + bounds.h, 480, 1e-3);
    Vec2 local;
    ASSERT_TRUE(UiTree::ScreenToRectPoint(node, {290, 470}, &local));
    EXPECT_NEAR(local.x, 20, 1e-3);  // 20 pixels right = 40 canvas units, halved by the scale
    // 10 pixels up are 20 canvas units, halved by the scale; the result grows upward although
    // target y grows downward.
    EXPECT_NEAR(local.y, 10, 1e-3);
}

TEST_F(GeometryTest, ChildrenInheritTheParentsTransform) {
    GameObject* root = Root();
    GameObject* parent = Node("Parent", root, {0, 0}, {400, 400});
    GameObject* child = Node("Child", parent, {100, 0}, {50, 50});
    // The child's offset of 100 units is 50 pixels on this target.
    EXPECT_NEAR(UiTree::ScreenCenter(child).x, 270 + 50, 1e-3);
    parent->rect().rotation = 90;  // counter-clockwise: the child moves up
    Vec2 c = UiTree::ScreenCenter(child);
    EXPECT_NEAR(c.x, 270, 1e-3);
    EXPECT_NEAR(c.y, 480 - 50, 1e-3);
}

}  // namespace
