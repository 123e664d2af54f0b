// The small display components: safe-area clamp, spinner, vertical order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/LoadingSpinner.h"
#include "app/ui/RectSafeAreaClamp.h"
#include "app/ui/VerticalSortControl.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/routine/RoutineRunner.h"
#include "engine/ui/Screen.h"

using namespace Obrin::QELWorld;
using Engine::GameObject;
using Engine::Rect;
using Engine::Vec2;

namespace {

// Drives the safe-area clamp, the spinner and the vertical order by hand, one frame at a time. The
// fixture tests build objects, call Frame to run the components, then read the rect or the child
// order. World, routine runner, screen and time are shared by the whole process, so TearDown
// resets them between tests. The anchor arithmetic is also checked alone, without a world.
class DisplayHelpersTest : public ::testing::Test {
protected:
    void TearDown() override {
        Engine::World::Instance().Reset();
        Engine::RoutineRunner::Default().StopAll();
        Engine::Screen::Reset();
        Engine::Time::Reset();
    }
    // BeginFrame comes first so that the world and the routines run under this frame's time step;
    // EndOfFrame closes the frame after both.
    static void Frame(float pSeconds = 1.0f / 60) {
        Engine::Time::BeginFrame(pSeconds);
        Engine::World::Instance().RunUpdate();
        Engine::RoutineRunner::Default().Update();
        Engine::World::Instance().EndOfFrame();
    }
};

TEST(SafeAreaAnchors, NormalAndInvertedForms) {
    struct Case {
        Rect area;
        bool invert;
        Vec2 min, max;
    };
    // Anchors are fractions of the screen: y 60 and height 1800 on 1920 give 60/1920 = 0.03125 and
    // 1860/1920 = 0.96875. Inverted, the same area gives -0.96875 and 1.03125.
    const Case cases[] = {
        {{0, 0, 1080, 1920}, false, {0, 0}, {1, 1}},
        {{0, 60, 1080, 1800}, false, {0, 0.03125f}, {1, 0.96875f}},
        {{0, 0, 1080, 1920}, true, {-1, -1}, {1, 1}},
        {{0, 60, 1080, 1800}, true, {-1, -0.96875f}, {1, 1.03125f}},
    };
    for (const auto& c : cases) {
        Vec2 min, max;
        RectSafeAreaClamp::AnchorsFor(c.area, 1080, 1920, c.invert, &min, &max);
        EXPECT_NEAR(min.x, c.min.x, 1e-5);
        EXPECT_NEAR(min.y, c.min.y, 1e-5);
        EXPECT_NEAR(max.x, c.max.x, 1e-5);
        EXPECT_NEAR(max.y, c.max.y, 1e-5);
    }
}

TEST_F(DisplayHelpersTest, ClampFollowsAChangedSafeArea) {
    Engine::Screen::SetTargetSize(540, 960);
    GameObject* panel = GameObject::Create("Panel");
    panel->AddComponent<RectSafeAreaClamp>();
    Frame();
    EXPECT_EQ(panel->rect().anchorMin, Vec2(0, 0));
    EXPECT_EQ(panel->rect().anchorMax, Vec2(1, 1));
    // Nothing tells the panel about the change, so the component has to pick it up in the next
    // frame: 48/960 = 0.05 and 912/960 = 0.95.
    Engine::Screen::SetSafeAreaOverride(Rect{0, 48, 540, 864});
    Frame();
    EXPECT_NEAR(panel->rect().anchorMin.y, 0.05f, 1e-5);
    EXPECT_NEAR(panel->rect().anchorMax.y, 0.95f, 1e-5);
}

TEST_F(DisplayHelpersTest, SpinnerStepsWhileEnabledOnly) {
    GameObject* spinner = GameObject::Create("Spinner");
    spinner->AddComponent<LoadingSpinner>();
    Frame(0);
    // Three frames of 0.05 s end at -135, which is 45 per frame, turning negative.
    for (int i = 0; i < 3; ++i) Frame(0.05f);
    EXPECT_FLOAT_EQ(spinner->rect().rotation, -135);
    spinner->SetActive(false);
    // Longer than the run that gave three steps, so a spinner still running would show.
    for (int i = 0; i < 4; ++i) Frame(0.05f);
    EXPECT_FLOAT_EQ(spinner->rect().rotation, -135) << "disabled: no more steps";
}

TEST_F(DisplayHelpersTest, ChildrenAreOrderedFromHighestToLowest) {
    GameObject* list = GameObject::Create("List");
    list->AddComponent<VerticalSortControl>();
    // Creation order differs from height order, so an untouched list would fail.
    const float heights[] = {10, 300, -50, 120};
    for (int i = 0; i < 4; ++i) GameObject::Create("C" + std::to_string(i), list)->rect().anchoredPosition.y = heights[i];
    Frame();
    std::vector<std::string> order;
    for (const auto& child : list->children()) order.push_back(child->name());
    EXPECT_EQ(order, (std::vector<std::string>{"C1", "C3", "C0", "C2"}));
}

}  // namespace
