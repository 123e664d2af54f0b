// The home view's logo: it grows in from a third of its size and fades in, and it ends whole
// and opaque where its rectangle is.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/frame/FrameworkEnums.h"
#include "app/launch/ViewHome.h"
#include "app/views/View.h"
#include "app/views/ViewManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Opacity.h"
#include "tests/look/LookFixture.h"

using namespace Obrin::QELWorld;

namespace LookTest {
namespace {

// Inside this unnamed namespace this one is found before the function of the same name in
// LookFixture.h. A dark purple such as (90, 30, 80) passes; a grey such as (60, 60, 60) does not,
// as its blue must exceed its green.
bool LogoRim(Rgb p) { return p.r < 110 && p.g < 80 && p.b > 50 && p.b > p.g; }

class HomeLook : public LookFixture {
protected:
    void SetUp() override { Boot({"splash.minDelay=0", "scaffold.viewAfterSplash=Home"}); }
    // The home view's logo from the moment the view is attached (before it becomes current).
    static Engine::GameObject* HomeLogo() {
        // Looks the logo up afresh on each call and gives null while any link of the chain is
        // missing, so it can be polled from the first frame on.
        Engine::GameObject* canvas = Engine::World::Instance().FindRoot("Canvas");
        ViewHome* home = canvas ? canvas->GetComponentInChildren<ViewHome>() : nullptr;
        return home ? home->gameObject()->Find("Logo") : nullptr;
    }
};

TEST_F(HomeLook, LogoGrowsAndFadesInToFullOpacityAndScaleOne) {
    ASSERT_TRUE(RunUntil([] { return HomeLogo() != nullptr; }, 20));
    // Read before another frame is stepped, so these are the values on the frame where the logo
    // was first found.
    float firstScale = HomeLogo()->rect().localScale.x;
    float firstOpacity = Engine::GetOpacity(HomeLogo());
    float lowestScale = firstScale, highestScale = firstScale;
    bool grew = false;
    // Both parts are needed: the logo exists before Home is the current view, so a test of the
    // transition alone could end the loop too early.
    while (ViewManager::CurrentlyTransitioning() || ViewManager::CurrentViewName() != ViewName::Home) {
        StepFrame();
        Engine::GameObject* logo = HomeLogo();
        ASSERT_NE(logo, nullptr);
        float scale = logo->rect().localScale.x;
        // Needs a frame strictly between start and end: 0.3, 0.6, 1 sets it at 0.6, while a jump
        // from 0.3 to 1 leaves it false.
        grew = grew || (scale > lowestScale && scale < 1);
        lowestScale = std::min(lowestScale, scale);
        highestScale = std::max(highestScale, scale);
        // Bounds the loop, which would otherwise run on if the transition hung.
        ASSERT_LT(Engine::Time::realtimeSinceStartup(), 30) << "the transition never ended";
    }
    EXPECT_NEAR(firstScale, 0.3f, 1e-4f) << "the logo starts at a third of its size";
    EXPECT_NEAR(firstOpacity, 0, 1e-4f);
    EXPECT_TRUE(grew) << "the logo jumped instead of growing";
    EXPECT_LE(highestScale, 1.0f + 1e-4f) << "the logo overshoots";

    Engine::GameObject* logo = HomeLogo();
    ASSERT_NE(logo, nullptr);
    EXPECT_FLOAT_EQ(Engine::GetOpacity(logo), 1);
    EXPECT_FLOAT_EQ(logo->rect().localScale.x, 1);
    EXPECT_FLOAT_EQ(logo->rect().localScale.y, 1);
    // One more frame, so that the picture read below shows the final scale and opacity.
    StepFrame();
    EXPECT_GT(CountInside(PixelRect(logo), LogoRim), 400) << "the logo is not drawn at full size";
}

}  // namespace
}  // namespace LookTest
