// Every screen fills the display whatever its shape: no black row or column at any edge on a 9:16
// phone, a 19.5:9 phone or a 4:3 tablet, popup blackouts included. And the safe area holds the
// content anchored to the top: a notch pushes it down by exactly its height, in picture pixels
// with the origin at the bottom-left corner.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "app/assets/AssetManager.h"
#include "app/frame/FrameworkEnums.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/popups/Popup.h"
#include "app/popups/PopupBlackout.h"
#include "app/popups/PopupManager.h"
#include "app/views/ViewManager.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "mvc/Facade.h"
#include "tests/look/LookFixture.h"

using namespace Obrin::QELWorld;

namespace LookTest {
namespace {

// The clear colour shows where nothing was drawn.
bool Black(Rgb p) { return p.r < 24 && p.g < 24 && p.b < 24; }

// The name and the end of the transition are both asked for, so a picture is not taken while Home
// is still animating.
bool HomeSettled() {
    return ViewManager::CurrentViewName() == ViewName::Home && !ViewManager::CurrentlyTransitioning();
}

Engine::GameObject* LaunchErrorScreen() {
    Engine::GameObject* launch = Engine::World::Instance().FindRoot("LaunchCanvas");
    return launch ? launch->Find("LaunchError") : nullptr;
}

// Waits for full alpha as well as an active node, because the screen can be in the scene while
// still invisible.
bool LaunchErrorShown() {
    Engine::GameObject* screen = LaunchErrorScreen();
    auto* group = screen ? screen->GetComponent<Engine::CanvasGroup>() : nullptr;
    return screen && screen->activeInHierarchy() && group && group->alpha() >= 1;
}

// The blackout of the popup at the back of the open list. Any missing link gives null, so it can
// be polled while the popup is still loading.
PopupBlackout* TopBlackout() {
    PopupManager* manager = PopupManager::Active();
    if (!manager || manager->OpenPopups().empty()) return nullptr;
    // The casts give null for a popup or a blackout of another type, which callers treat as not
    // there yet.
    auto* popup = dynamic_cast<Popup*>(manager->OpenPopups().back());
    return popup ? dynamic_cast<PopupBlackout*>(popup->Blackout()) : nullptr;
}

enum class ScreenKind { Splash, Home, LaunchError, PopupOverHome };
// These names become part of the test names, so they hold letters only.
const char* ScreenName(ScreenKind pScreen) {
    switch (pScreen) {
        case ScreenKind::Splash: return "Splash";
        case ScreenKind::Home: return "Home";
        case ScreenKind::LaunchError: return "LaunchError";
        case ScreenKind::PopupOverHome: return "PopupOverHome";
    }
    return "?";
}
// GoogleTest finds this through the type's namespace and prints the name in place of a bare
// number.
void PrintTo(ScreenKind pScreen, std::ostream* pOut) { *pOut << ScreenName(pScreen); }

// The size of the offscreen picture, in pixels.
struct Shape {
    int width, height;
};
void PrintTo(const Shape& pShape, std::ostream* pOut) { *pOut << pShape.width << "x" << pShape.height; }

// Holds the steps shared by the two suites below, which differ in the type of their parameter.
class ShapeLook : public LookFixture {
protected:
    // Boots at the shape and runs until the screen is shown and settled.
    void Show(ScreenKind pScreen, Shape pShape) {
        // Must come before Boot, which takes the size over into its options.
        SetShape(pShape.width, pShape.height);
        switch (pScreen) {
            case ScreenKind::Splash:
                // A least delay of 30 outlasts the 10 seconds allowed below, so the splash cannot
                // make way for Home before it is looked at.
                Boot({"splash.minDelay=30"});
                // Waits for the Common bundle too, so the splash is judged with that bundle loaded
                // and not in its first moments.
                ASSERT_TRUE(RunUntil(
                    [] {
                        return AssetManager::Instance().ContainsAssetBundle(BundleType::Common) &&
                               ViewManager::CurrentViewName() == ViewName::Splash &&
                               !ViewManager::CurrentlyTransitioning();
                    },
                    10));
                break;
            case ScreenKind::Home:
            case ScreenKind::PopupOverHome:
                Boot({"splash.minDelay=0", "scaffold.viewAfterSplash=Home"});
                ASSERT_TRUE(RunUntil(HomeSettled, 20));
                break;
            case ScreenKind::LaunchError:
                Boot({"device.memoryMB=2000"});
                ASSERT_TRUE(RunUntil(LaunchErrorShown, 5));
                break;
        }
        // The popup is requested only once Home has settled, through the same kind of notification
        // the app uses.
        if (pScreen == ScreenKind::PopupOverHome) {
            auto token = std::make_shared<PopupToken>(PopupName::PopupLoading);
            Mvc::Facade::Instance().SendNotification(Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP, Mvc::Body(token));
            // The blackout fades in. Read too early, the edges would still be nearly as bright as
            // the bare view.
            ASSERT_TRUE(RunUntil([] { return TopBlackout() && TopBlackout()->Opacity() >= 0.84f; }, 5))
                << "the popup's blackout never faded in";
        }
        // The condition never holds, so this simply runs 0.1 seconds more, and the last drawn
        // frame shows the state just waited for.
        RunUntil([] { return false; }, 0.1);
    }
};

class ScreenShapeLook : public ShapeLook, public ::testing::WithParamInterface<std::tuple<ScreenKind, Shape>> {};

TEST_P(ScreenShapeLook, NoEdgeOfTheScreenIsLeftBlack) {
    auto [screen, shape] = GetParam();
    Show(screen, shape);
    // An ASSERT inside Show leaves Show but not this test. Without this check the edges of a
    // screen that never appeared would be judged.
    if (HasFatalFailure()) return;
    std::vector<std::string> black = EdgeLinesWith(Black);
    EXPECT_TRUE(black.empty()) << "black pixels on the " << ::testing::PrintToString(black);
}

class BlackoutShapeLook : public ShapeLook, public ::testing::WithParamInterface<Shape> {};

// Boots twice at the same shape: first the bare Home to measure its edges, then Home with a popup
// to compare against them.
TEST_P(BlackoutShapeLook, APopupsBlackoutCoversEveryEdge) {
    const Shape shape = GetParam();
    Show(ScreenKind::Home, shape);
    if (HasFatalFailure()) return;
    // Under the blackout every edge pixel is darker than the darkest edge pixel of the bare home.
    int darkestBare = 255 * 3;
    auto noteDarkest = [&](Rgb p) {
        darkestBare = std::min(darkestBare, p.r + p.g + p.b);
        return false;  // never "found": every edge pixel is read
    };
    // Called for the side effect of the lambda; the returned list is empty. The depth of 1 matches
    // the second reading below, so the same edge pixels are compared.
    EdgeLinesWith(noteDarkest, 1);
    // The app has to be ended before Show can boot it again.
    Shutdown();
    Show(ScreenKind::PopupOverHome, shape);
    if (HasFatalFailure()) return;
    // A pixel as bright as the darkest bare one already counts as uncovered: with darkestBare at
    // 240, 239 passes and 240 does not.
    std::vector<std::string> uncovered = EdgeLinesWith([&](Rgb p) { return p.r + p.g + p.b >= darkestBare; }, 1);
    EXPECT_TRUE(uncovered.empty()) << "not under the blackout: " << ::testing::PrintToString(uncovered);
}

// Shared by both suites, so a shape added here is tested on the four screens and under the
// blackout.
const Shape SHAPES[] = {{540, 960}, {1170, 2532}, {1536, 2048}};
std::string ShapeName(Shape pShape) { return std::to_string(pShape.width) + "x" + std::to_string(pShape.height); }

// Four screens times three shapes make twelve tests, with names such as Splash_540x960.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ScreenShapeLook,
    ::testing::Combine(::testing::Values(ScreenKind::Splash, ScreenKind::Home, ScreenKind::LaunchError,
                                         ScreenKind::PopupOverHome),
                       ::testing::ValuesIn(SHAPES)),
    [](const ::testing::TestParamInfo<std::tuple<ScreenKind, Shape>>& pInfo) {
        return std::string(ScreenName(std::get<0>(pInfo.param))) + "_" + ShapeName(std::get<1>(pInfo.param));
    });

INSTANTIATE_TEST_SUITE_P(Shapes, BlackoutShapeLook, ::testing::ValuesIn(SHAPES),
                         [](const ::testing::TestParamInfo<Shape>& pInfo) { return ShapeName(pInfo.param); });

// ---- the safe area ----

// The launch error's title, in its gold.
bool TitleGold(Rgb p) { return Near(p, Hex("#ffc02e"), 30); }

// A screen, a shape and a safe area, with the shift expected of the content at the top.
struct SafeAreaCase {
    const char* name;
    ScreenKind screen;
    Shape shape;
    // For the tall phone, 132 + 2298 = 2430 of 2532 rows, so 132 rows are cut off at the top and
    // 102 at the bottom.
    const char* safeArea;  // X,Y,W,H in window pixels, origin at the top-left corner
    int topInset;          // pixels the top-anchored content moves down
};
void PrintTo(const SafeAreaCase& pCase, std::ostream* pOut) { *pOut << pCase.name; }

class SafeAreaLook : public LookFixture, public ::testing::WithParamInterface<SafeAreaCase> {
protected:
    // The top row of the screen's top-anchored content, booted with these settings.
    int ContentTop(const SafeAreaCase& pCase, const std::vector<std::string>& pSets) {
        SetShape(pCase.shape.width, pCase.shape.height);
        // Stays -1 when the content is not found, which the test checks before it subtracts.
        int top = -1;
        // Any screen other than Home takes the second branch and boots into the launch error, so a
        // case for another screen needs a branch of its own.
        if (pCase.screen == ScreenKind::Home) {
            std::vector<std::string> sets{"splash.minDelay=0", "scaffold.viewAfterSplash=Home"};
            // The extra settings go after the fixed ones; the first run of each case passes none.
            sets.insert(sets.end(), pSets.begin(), pSets.end());
            Boot(sets);
            // EXPECT, as this method returns a value and ASSERT cannot be used in it.
            EXPECT_TRUE(RunUntil(HomeSettled, 20));
            StepFrame();
            // Takes the first row with more than three matching pixels, so a few stray ones do not
            // count as the logo's top.
            top = FirstRowWith(LogoRim, 0, Width());
        } else {
            std::vector<std::string> sets{"device.memoryMB=2000"};
            sets.insert(sets.end(), pSets.begin(), pSets.end());
            Boot(sets);
            EXPECT_TRUE(RunUntil(LaunchErrorShown, 5));
            StepFrame();
            // The launch error has no logo to look for, so its gold title marks the top of the
            // content.
            top = FirstRowWith(TitleGold, 0, Width());
        }
        // The stretched backdrop still reaches every edge around the safe area.
        std::vector<std::string> black = EdgeLinesWith(Black, 1);
        EXPECT_TRUE(black.empty()) << "black pixels on the " << ::testing::PrintToString(black);
        // Ends this run so that the test can boot a second time with other settings.
        Shutdown();
        return top;
    }
};

// Compares two runs that differ only in the safe area, so the content's normal position cancels
// out and need not be known here.
TEST_P(SafeAreaLook, TopAnchoredContentMovesDownByTheTopInset) {
    const SafeAreaCase& c = GetParam();
    int whole = ContentTop(c, {});
    ASSERT_GE(whole, 0) << "the content is not drawn";
    int clamped = ContentTop(c, {std::string("device.safeArea=") + c.safeArea});
    ASSERT_GE(clamped, 0) << "the content is not drawn inside the safe area";
    // If the content starts at row 300 without a safe area, an inset of 120 must bring it to 420,
    // give or take 2 rows for rounding.
    EXPECT_NEAR(clamped - whole, c.topInset, 2);
}

// The case with only a bottom inset expects 0: its area starts at row 0 and ends at 900 of 960, so
// content anchored to the top must stay in place.
INSTANTIATE_TEST_SUITE_P(
    Insets, SafeAreaLook,
    ::testing::Values(
        SafeAreaCase{"HomeNotchAtTheReferenceSize", ScreenKind::Home, {1080, 1920}, "0,120,1080,1680", 120},
        SafeAreaCase{"HomeNotchAtTheDefaultSize", ScreenKind::Home, {540, 960}, "0,120,1080,1680", 120},
        SafeAreaCase{"HomeNotchOnATallPhone", ScreenKind::Home, {1170, 2532}, "0,132,1170,2298", 132},
        SafeAreaCase{"HomeBottomInsetOnly", ScreenKind::Home, {540, 960}, "0,0,540,900", 0},
        SafeAreaCase{"LaunchErrorNotch", ScreenKind::LaunchError, {1080, 1920}, "0,120,1080,1680", 120}),
    [](const ::testing::TestParamInfo<SafeAreaCase>& pInfo) { return std::string(pInfo.param.name); });

}  // namespace
}  // namespace LookTest
