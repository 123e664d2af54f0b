// The launch error screen as the player sees it: which text it shows for each failed check,
// that it is drawn at full opacity, and that the app never goes on to the main scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/launch/LaunchError.h"
#include "app/views/ViewManager.h"
#include "engine/core/Props.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/layout/Template.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/look/LookFixture.h"

using Obrin::QELWorld::LaunchError;
using Obrin::QELWorld::ViewManager;

namespace LookTest {
namespace {

// Adding a half before the cut rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1
// gives 255. Alpha is dropped.
Rgb ToRgb(Engine::Color pColor) {
    return {static_cast<int>(pColor.r * 255 + 0.5f), static_cast<int>(pColor.g * 255 + 0.5f),
            static_cast<int>(pColor.b * 255 + 0.5f)};
}

// One way to make a launch check fail, and the text the player must then see.
struct FailedCheck {
    // Becomes the last part of the test's name, so it may hold only characters that GoogleTest
    // accepts there, such as letters and digits.
    const char* name;
    std::vector<std::string> sets;
    bool withoutBundleMap;
    const char* message;
};

class LaunchErrorScreen : public LookFixture, public ::testing::WithParamInterface<FailedCheck> {};

TEST_P(LaunchErrorScreen, ShowsItsTextAtFullOpacityAndStaysInTheLaunchScene) {
    const FailedCheck& check = GetParam();
    // Left empty, it makes Boot keep the default data folder.
    std::string data;
    if (check.withoutBundleMap) {
        // The file is removed from a copy, so the source data that other tests read stays whole.
        data = CopyOfData();
        std::filesystem::remove(data + "/Data/BundleMap.json");
    }
    Boot(check.sets, data);
    // The condition never holds, so this runs the full 2 seconds. That gives an app that wrongly
    // carried on the time to reach the main scene before the checks below.
    RunUntil([] { return false; }, 2);

    auto& world = Engine::World::Instance();
    // Three separate signs that the main scene was not entered: the active scene, the missing
    // canvas and the missing view manager.
    EXPECT_EQ(world.ActiveSceneName(), "Launch");
    EXPECT_EQ(world.FindRoot("Canvas"), nullptr) << "the main scene's canvas was built";
    EXPECT_EQ(ViewManager::Active(), nullptr);

    Engine::GameObject* launch = world.FindRoot("LaunchCanvas");
    ASSERT_NE(launch, nullptr);
    Engine::GameObject* screen = launch->Find("LaunchError");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->activeInHierarchy());
    ASSERT_NE(screen->GetComponent<Engine::CanvasGroup>(), nullptr);
    EXPECT_FLOAT_EQ(screen->GetComponent<Engine::CanvasGroup>()->alpha(), 1);
    auto* error = screen->GetComponent<LaunchError>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Message(), check.message);
    // Texts includes inactive nodes, so finding the message here does not prove that it is
    // visible. The pixel checks further down do that.
    auto texts = Texts(screen);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "QEL World"), texts.end()) << "the app's name heads the screen";
    EXPECT_NE(std::find(texts.begin(), texts.end(), check.message), texts.end());

    // Drawn: the screen's own colour fills the corners and the message's glyphs are on screen.
    auto* backdrop = screen->GetComponent<Engine::Image>();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(Near(Pixel(2, 2), ToRgb(backdrop->color()), 2));
    // Width() - 3 lies as far from the right edge as 2 does from the left: 537 of 0 to 539 at the
    // default width.
    EXPECT_TRUE(Near(Pixel(Width() - 3, Height() - 3), ToRgb(backdrop->color()), 2));
    Engine::GameObject* label = screen->Find("Panel/Label");
    ASSERT_NE(label, nullptr);
    // Taken from the label itself, so a new text colour in the scene needs no change here.
    Rgb ink = ToRgb(label->GetComponent<Engine::Text>()->color());
    // Reads each pixel (step 1) because the strokes of letters are thin. The tolerance of 24 also
    // admits pixels slightly blended with the background.
    EXPECT_GT(CountInside(PixelRect(label), [&](Rgb p) { return Near(p, ink, 24); }, 1), 400)
        << "the message is not drawn";
}

INSTANTIATE_TEST_SUITE_P(
    FailedChecks, LaunchErrorScreen,
    ::testing::Values(
        FailedCheck{"TooLittleMemory", {"device.memoryMB=2000"}, false,
                    "This device has insufficient memory to run this app."},
        FailedCheck{"NoBundleMap", {}, true, "Please re-install the app with media permissions enabled."}),
    [](const ::testing::TestParamInfo<FailedCheck>& pInfo) { return std::string(pInfo.param.name); });

// Every error type on a fresh copy of the scene's error screen: hidden when it wakes, then its
// own text (General keeps the label's text with the type's name after it) at full opacity.
class LaunchErrorTypes : public LookFixture {};

// Builds the error screen straight from the scene's data, so types that no launch check in the
// suite above brings about are covered too.
TEST_F(LaunchErrorTypes, EveryErrorTypeShowsItsOwnText) {
    Boot({});
    auto scene = Engine::Resources::LoadProps("Scenes/Launch");
    ASSERT_TRUE(scene.has_value());
    std::optional<Engine::Props> node;
    // Searches the direct children of the roots, not deeper levels. The match is copied into node,
    // which therefore does not depend on the loop's variables.
    for (const Engine::Props& root : scene->Array("roots"))
        for (const Engine::Props& child : root.Array("children"))
            if (child.String("name") == "LaunchError") node = child;
    ASSERT_TRUE(node.has_value()) << "the launch scene has no LaunchError node";

    // One error type and the message expected after Init.
    struct Case {
        LaunchError::ErrorType type;
        std::string text;  // empty: the label's own text followed by the type's name
    };
    const Case cases[] = {
        {LaunchError::ErrorType::General, ""},
        {LaunchError::ErrorType::IOSUnsupportedDevice, "This app is not supported on this device."},
        {LaunchError::ErrorType::AndroidMissingOBB, "Please re-install the app with media permissions enabled."},
        {LaunchError::ErrorType::InsufficientMemory, "This device has insufficient memory to run this app."},
    };
    for (const Case& c : cases) {
        // Adds the type's name to any failure inside the loop, since all cases share the same
        // lines.
        SCOPED_TRACE(LaunchError::Name(c.type));
        std::string error;
        // Each case needs its own copy: Init changes the label, so on a shared screen General
        // would append its name to a text left by another type.
        Engine::GameObject* screen = Engine::Template::InstantiateProps(*node, nullptr, "Scenes/Launch", &error);
        ASSERT_NE(screen, nullptr) << error;
        screen->SetActive(true);
        auto* group = screen->GetComponent<Engine::CanvasGroup>();
        auto* launchError = screen->GetComponent<LaunchError>();
        ASSERT_NE(group, nullptr);
        ASSERT_NE(launchError, nullptr);
        EXPECT_FLOAT_EQ(group->alpha(), 0) << "hidden until it is told what went wrong";
        // Must be read before Init, which replaces the text. For General the expected message is
        // this text with the type's name directly after it.
        std::string before = launchError->Message();
        EXPECT_FALSE(before.empty()) << "the label needs a text to put before the type's name";
        launchError->Init(c.type);
        EXPECT_EQ(launchError->Message(), c.text.empty() ? before + LaunchError::Name(c.type) : c.text);
        EXPECT_FLOAT_EQ(group->alpha(), 1);
        Engine::Destroy(screen);
        // Lets a frame pass between destroying this copy and building the next.
        StepFrame();
    }
}

}  // namespace
}  // namespace LookTest
