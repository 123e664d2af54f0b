// The update popup: its text and buttons for a forced and a recommended update, the store page
// opened through the address handler (headless: the trace), quitting, and the once-a-run flag.
#include "tests/popups/PopupTestSupport.h"

#include "app/config/ForcedUpdateTokenBody.h"
#include "engine/ui/Text.h"

namespace PopupTest {
namespace {

using PopupForcedUpdateTest = PopupAppTest;

// Both paths are looked up from the popup's own object. The second button keeps this path in
// either mode: its label may read QUIT or NOT NOW, so the tests check the label separately.
const char* UPDATE = "Panel/Buttons/ButtonUpdate";
const char* NOT_NOW = "Panel/Buttons/ButtonNotNow";

// Builds a request whose body differs between the two kinds of update in pForced alone, so a
// difference seen between two popups comes from that flag.
std::shared_ptr<PopupToken> UpdateRequest(bool pForced) {
    auto token = std::make_shared<PopupToken>(PopupName::PopupForcedUpdate);
    token->RequestBody = Mvc::Body(std::make_shared<ForcedUpdateTokenBody>("2.4", pForced));
    return token;
}

TEST_F(PopupForcedUpdateTest, TheTextAndTheSecondButtonFollowTheKindOfUpdate) {
    // One row per kind of update. recommendedAfter is the expected value of the static flag once
    // the popup has settled, before any button is pressed.
    struct Case {
        bool forced;
        const char* text;
        const char* secondLabel;
        bool recommendedAfter;
    };
    const Case cases[] = {
        {true,
         "Your app is out of date and needs to be updated to continue. Please go to the app store to update.",
         "QUIT", false},
        {false,
         "Your app is out of date and should be be updated to continue. Please go to the app store to "
         "update.",
         "NOT NOW", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced ? "forced" : "recommended");
        // The flag is static and outlives each popup, so it is cleared per row. A true left over
        // from an earlier popup would fail the forced row, which expects false.
        PopupForcedUpdate::HAS_UPDATE_BEEN_RECOMMENDED = false;
        auto token = UpdateRequest(c.forced);
        OpenAndSettle(token);
        Popup* popup = Find(token);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(TextAt(popup, "Panel/TextBody"), c.text);
        EXPECT_EQ(TextAt(popup, std::string(NOT_NOW) + "/Face/Label"), c.secondLabel);
        EXPECT_EQ(PopupForcedUpdate::HAS_UPDATE_BEEN_RECOMMENDED, c.recommendedAfter);
        // Ends the round, so that the next row opens on an empty stack and Find cannot be confused
        // by a popup that is still closing.
        Close(token);
        Run(0.3);
    }
}

TEST_F(PopupForcedUpdateTest, NotNowClosesARecommendedUpdate) {
    auto token = UpdateRequest(false);
    OpenAndSettle(token);
    Tap(Node(Find(token), NOT_NOW));
    Run(0.3);
    EXPECT_EQ(Find(token), nullptr);
    // The same button quits the app when the update is forced, so closing without a quit request
    // is what tells the two modes apart here.
    EXPECT_FALSE(Engine::AppLoop::Instance().QuitRequested());
    EXPECT_TRUE(PopupForcedUpdate::HAS_UPDATE_BEEN_RECOMMENDED) << "stays set for the rest of the run";
}

TEST_F(PopupForcedUpdateTest, AForcedUpdateCannotBeDismissedItsSecondButtonQuits) {
    auto token = UpdateRequest(true);
    OpenAndSettle(token);
    // Both ways out are tried before the popup is looked up. The point {12, 12} lies in the corner
    // of the screen, outside the panel.
    Key(Engine::Key::Escape);
    TapAt({12, 12});
    Run(0.3);
    ASSERT_NE(Find(token), nullptr) << "neither Escape nor a tap beside closes it";
    EXPECT_FALSE(Engine::AppLoop::Instance().QuitRequested());
    // The quit request is read straight after the tap with no further Run, so it has to be made
    // while the tap is handled and not after a closing animation.
    Tap(Node(Find(token), NOT_NOW));
    EXPECT_TRUE(Engine::AppLoop::Instance().QuitRequested());
    EXPECT_EQ(Engine::AppLoop::Instance().ExitCode(), 0);
}

TEST_F(PopupForcedUpdateTest, TheSplashsRequestIsAForcedUpdate) {
    // The popup is chosen by the token's name and its mode by the body. A PopupModalToken
    // therefore opens the same popup as a plain PopupToken, and its own message and button texts
    // do not turn it into a dialog.
    auto token = std::make_shared<PopupModalToken>(PopupName::PopupForcedUpdate, nullptr, false,
                                                   "Please update the app to keep playing", "", "OK", "");
    token->RequestBody = Mvc::Body(std::make_shared<ForcedUpdateTokenBody>("", true));
    OpenAndSettle(token);
    auto* popup = dynamic_cast<PopupForcedUpdate*>(Find(token));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsForced());
    EXPECT_FALSE(PopupForcedUpdate::HAS_UPDATE_BEEN_RECOMMENDED);
}

TEST_F(PopupForcedUpdateTest, ARequestWithoutABodyIsARecommendationThatCanBePutOff) {
    // RequestBody is left unset. The popup must then fall back to the milder mode, where Escape
    // closes it, instead of trapping the player in a forced one.
    auto token = std::make_shared<PopupToken>(PopupName::PopupForcedUpdate);
    OpenAndSettle(token);
    auto* popup = dynamic_cast<PopupForcedUpdate*>(Find(token));
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->IsForced());
    Key(Engine::Key::Escape);
    Run(0.3);
    EXPECT_EQ(Find(token), nullptr);
}

TEST_F(PopupForcedUpdateTest, UpdateOpensTheStorePageAndTheTraceHoldsNoQuery) {
    auto token = UpdateRequest(true);
    OpenAndSettle(token);
    Tap(Node(Find(token), UPDATE));
    // Enter does the same as the update button, and the popup is still up after the first opening,
    // so the trace must hold two entries.
    Key(Engine::Key::Enter);
    auto opened = TraceLines("open-url");
    ASSERT_EQ(opened.size(), 2u) << "the button and the Enter key";
    EXPECT_EQ(opened[0].value("url", ""), "https://play.google.com/store/apps/details");
    // The whole line is searched, not just its url field, so a query copied into some other field
    // of the trace would be found too.
    for (const auto& line : opened) EXPECT_EQ(line.dump().find('?'), std::string::npos) << line.dump();
    EXPECT_NE(Find(token), nullptr) << "the popup stays up after opening the store";
}

// The settings have to be given to Boot, before the app runs, so these cases need a fixture of
// their own.
class ForcedUpdateSettingsTest : public PopupAppTest {
protected:
    void SetUp() override {
        // The address carries both a query and a fragment. The trace is expected to end at the
        // path, with everything from the question mark on cut away.
        Boot({"forcedUpdate.storeUrl=https://store.example/qel-world?ref=app&token=secret#top",
              "app.developmentBuild=true"});
    }
};

TEST_F(ForcedUpdateSettingsTest, TheStoreAddressIsASettingAndDevelopmentBuildsOnlyClose) {
    auto token = UpdateRequest(true);
    OpenAndSettle(token);
    Popup* popup = Find(token);
    // The request is a forced one, yet the label is that of a recommendation: the development
    // build setting overrides the mode for the second button.
    EXPECT_EQ(TextAt(popup, std::string(NOT_NOW) + "/Face/Label"), "NOT NOW");
    Tap(Node(popup, UPDATE));
    auto opened = TraceLines("open-url");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].value("url", ""), "https://store.example/qel-world");
    EXPECT_EQ(opened[0].dump().find("secret"), std::string::npos);

    // The popup pointer is still good here, because opening the store leaves the popup up. After
    // this tap it must not be used again, so the last check goes through Find.
    Tap(Node(popup, NOT_NOW));
    Run(0.3);
    EXPECT_FALSE(Engine::AppLoop::Instance().QuitRequested());
    EXPECT_EQ(Find(token), nullptr);
}

}  // namespace
}  // namespace PopupTest
