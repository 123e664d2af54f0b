#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/RectLayout.h"
#include "engine/ui/Screen.h"
#include "tests/ui/UiTestSupport.h"

using namespace Engine;

namespace {

struct MappingCase {
    const char* name;
    Vec2 target;
    Rect picture;
    float scale;
};
// Reports show the case by its name.
void PrintTo(const MappingCase& pCase, std::ostream* pOut) { *pOut << pCase.name; }


class ScreenMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(ScreenMappingTest, LetterboxesTheReferenceCanvas) {
    const MappingCase& c = GetParam();
    CanvasMapping m = Screen::ComputeMapping(c.target, {1080, 1920});
    EXPECT_FLOAT_EQ(m.scale, c.scale);
    EXPECT_EQ(m.picture, c.picture);
    // The canvas corners land on the picture corners.
    Vec2 bottomLeft = m.CanvasToTarget({0, 0});
    Vec2 topRight = m.CanvasToTarget({1080, 1920});
    EXPECT_NEAR(bottomLeft.x, c.picture.x, 0.5f);
    EXPECT_NEAR(bottomLeft.y, c.picture.y + c.picture.h, 0.5f);
    EXPECT_NEAR(topRight.x, c.picture.x + c.picture.w, 0.5f);
    EXPECT_NEAR(topRight.y, c.picture.y, 0.5f);
    Vec2 back = m.TargetToCanvas(m.CanvasToTarget({300, 700}));
    EXPECT_NEAR(back.x, 300, 1e-3);
    EXPECT_NEAR(back.y, 700, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ScreenMappingTest,
    ::testing::Values(MappingCase{"Exact9By16", {540, 960}, {0, 0, 540, 960}, 0.5f},
                      MappingCase{"ReferenceSize", {1080, 1920}, {0, 0, 1080, 1920}, 1.0f},
                      MappingCase{"WideBarsLeftAndRight", {800, 960}, {130, 0, 540, 960}, 0.5f},
                      MappingCase{"TallBarsAboveAndBelow", {540, 1200}, {0, 120, 540, 960}, 0.5f},
                      MappingCase{"LandscapeWindow", {1920, 1080}, {656, 0, 608, 1080}, 0.5625f}),
    [](const ::testing::TestParamInfo<MappingCase>& pInfo) { return std::string(pInfo.param.name); });

TEST(ScreenTest, TargetSizeSetsTheMappingAndTheRootSize) {
    Screen::Reset();
    Screen::SetTargetSize(800, 960);
    EXPECT_EQ(Screen::TargetWidth(), 800);
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    EXPECT_EQ(RectLayout::RootSize(), (Vec2{1080, 1920}));
    Vec2 canvas = Screen::TargetToCanvas({130 + 270, 480});
    EXPECT_NEAR(canvas.x, 540, 1e-3);
    EXPECT_NEAR(canvas.y, 960, 1e-3);
    Screen::Reset();
}

TEST(ScreenTest, SafeAreaIsTheWholePictureUnlessOverriddenAndStaysInside) {
    Screen::Reset();
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 540, 960}));
    Screen::SetSafeAreaOverride(Rect{0, 40, 540, 880});
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 40, 540, 880}));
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
    EXPECT_NEAR(corners[0].x, 220, 1e-3);
    EXPECT_NEAR(corners[0].y, 505, 1e-3);
    node->rect().rotation = 90;
    corners = UiTree::ScreenCorners(node);
    Rect bounds = BoundsOf(corners);
    EXPECT_NEAR(bounds.w, 50, 1e-3);
    EXPECT_NEAR(bounds.h, 100, 1e-3);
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
    EXPECT_NEAR(local.y, 10, 1e-3);
}

TEST_F(GeometryTest, ChildrenInheritTheParentsTransform) {
    GameObject* root = Root();
    GameObject* parent = Node("Parent", root, {0, 0}, {400, 400});
    GameObject* child = Node("Child", parent, {100, 0}, {50, 50});
    EXPECT_NEAR(UiTree::ScreenCenter(child).x, 270 + 50, 1e-3);
    parent->rect().rotation = 90;  // counter-clockwise: the child moves up
    Vec2 c = UiTree::ScreenCenter(child);
    EXPECT_NEAR(c.x, 270, 1e-3);
    EXPECT_NEAR(c.y, 480 - 50, 1e-3);
}

}  // namespace
