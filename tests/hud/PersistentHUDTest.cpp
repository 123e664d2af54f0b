// The header in the booted app (home view, no service): the count's format, the pause before the
// featured reward is asked for again, the balance and sign-out notifications, the slide out and
// back in around view changes, and what its buttons ask for.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/AnalyticsToken.h"
#include "app/frame/PopupLiteRegToken.h"
#include "app/frame/RegistrationAccess.h"
#include "app/frame/ViewToken.h"
#include "app/hud/DropdownController.h"
#include "app/hud/FeaturedRewardRetry.h"
#include "app/hud/PersistentHUD.h"
#include "app/hud/PersistentHUDCount.h"
#include "app/model/PersistentHUDUrlToken.h"
#include "app/model/TokenBalanceBody.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/popups/PopupTestSupport.h"

namespace {

using namespace PopupTest;

// What the header sends: popup requests, analytics and the side-menu request.
class PersistentHUDTestWatch : public Mvc::Mediator {
public:
    // The name is also the key by which TearDown removes this mediator from the facade.
    PersistentHUDTestWatch() : Mvc::Mediator("PersistentHUDTest.Watch") {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {N::POPUP_MANAGER_REQUEST_LOAD_POPUP, N::TRACK_EVENT, N::HUD_MENU_BUTTON_PRESSED,
                N::HUD_SLID_OUT};
    }
    // The last branch has no test of its own and stands for the one remaining name, HUD_SLID_OUT.
    // A name added to the interests needs its own branch, or it is counted as a slide-out. Bodies
    // of another type are skipped.
    void HandleNotification(Mvc::Notification& pNotification) override {
        const std::string& name = pNotification.GetName();
        if (name == N::POPUP_MANAGER_REQUEST_LOAD_POPUP) {
            if (auto token = pNotification.GetBody().As<PopupToken>()) popups.push_back(token);
        } else if (name == N::TRACK_EVENT) {
            if (auto event = pNotification.GetBody().As<AnalyticsToken>()) events.push_back(event);
        } else if (name == N::HUD_MENU_BUTTON_PRESSED) {
            ++menuRequests;
        } else {
            ++slidOut;
        }
    }
    std::string LastEvent(const std::string& pParameter) const {
        if (events.empty()) return "<none>";
        const auto& event = *events.back();
        std::string value;
        if (event.Parameters)
            if (auto it = event.Parameters->find(pParameter); it != event.Parameters->end())
                value = it->second;
        return event.Name + ":" + value;
    }
    std::vector<std::shared_ptr<PopupToken>> popups;
    std::vector<std::shared_ptr<AnalyticsToken>> events;
    int menuRequests = 0;
    int slidOut = 0;
};

class PersistentHUDTest : public PopupAppTest {
protected:
    void SetUp() override {
        PopupAppTest::SetUp();
        _watch = std::make_shared<PersistentHUDTestWatch>();
        // Joins after the boot, so the lists and counters leave out what was sent while the app
        // started.
        Mvc::Facade::Instance().RegisterMediator(_watch);
        ASSERT_NE(Hud(), nullptr);
        // Lets the header's opening slide finish, with a tenth of a second to spare, so that tests
        // start from a header at rest.
        Run(PersistentHUD::HUD_ANIMATE_TIME + 0.1);
    }
    void TearDown() override {
        // Taken off the facade before the base class ends the app, so nothing sent during the
        // shutdown reaches it.
        Mvc::Facade::Instance().RemoveMediator(_watch->GetName());
        PopupAppTest::TearDown();
    }
    static PersistentHUD* Hud() { return PersistentHUD::Existing(); }
    static float HudY() { return Hud()->gameObject()->rect().anchoredPosition.y; }
    static std::string HudText(const std::string& pPath) {
        Engine::GameObject* node = Hud()->gameObject()->Find(pPath);
        auto* text = node ? node->GetComponent<Engine::Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
    // Sends the notification alone, without loading a view, so a test can play any order of view
    // changes to the header.
    static void SendView(const std::string& pName, ViewName pView) {
        Send(pName, Mvc::Body(std::make_shared<ViewToken>(pView, ViewToken::Steps{})));
    }
    // The two numbers show in different places: the all-time count in the header and the token
    // panel, the balance in the dropdown's two token panels.
    static void SendBalance(int pBalance, int pAllTime) {
        TokenBalanceResponse response;
        response.balance = pBalance;
        response.earned_alltime = pAllTime;
        Send(N::QEL_PLAYER_TOKEN_BALANCE, Mvc::Body(std::make_shared<TokenBalanceBody>(response)));
    }
    static Engine::Button* HudButton(const std::string& pPath) {
        Engine::GameObject* node = Hud()->gameObject()->Find(pPath);
        return node ? node->GetComponent<Engine::Button>() : nullptr;
    }

    std::shared_ptr<PersistentHUDTestWatch> _watch;
};

TEST(PersistentHUDCountTest, CountsHaveThousandsSeparatorsAndNoDecimals) {
    // Covers both sides of the first separator (999 and 1,000), groups that need their zeros kept,
    // a minus sign that must not count as a digit, and the largest 32-bit value.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {56789, "56,789"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {-1234, "-1,234"},
        {2147483647, "2,147,483,647"},
    };
    for (const auto& [count, text] : cases) EXPECT_EQ(FormatTokenCount(count), text) << count;
}

TEST(FeaturedRewardRetryTest, ThePauseStartsAtHalfASecondAndDoublesUpToAMinute) {
    // The pause is 0.5 doubled for each failure after the first: the 7th gives 0.5 x 64 = 32, and
    // the 8th would give 64 but is held at 60. The 1000th shows that a very long run of failures
    // stays at the limit instead of overflowing.
    const std::pair<int, float> cases[] = {{1, 0.5f}, {2, 1},  {3, 2},  {4, 4},
                                           {7, 32},   {8, 60}, {9, 60}, {1000, 60}};
    for (const auto& [failures, pause] : cases)
        EXPECT_FLOAT_EQ(FeaturedRewardRetry::Delay(failures), pause) << failures;
}

TEST_F(PersistentHUDTest, WithoutAServiceTheFeaturedRewardIsAskedForAgainAfterGrowingPauses) {
    // The third failure comes after the first two pauses, 0.5 and 1, so the limit of 30 leaves
    // ample room for the requests themselves.
    ASSERT_TRUE(_app.RunUntil([] { return Hud()->FeaturedRewardFailures() >= 3; }, 30));
    std::vector<double> pauses;
    // Other lines of the header's trace lack the "featured" key and fall out by the default. A
    // failure without its pause is read as -1, which no comparison below accepts.
    for (const auto& line : TraceLines("hud"))
        if (line.value("featured", "") == "failed") pauses.push_back(line.value("retryIn", -1.0));
    ASSERT_GE(pauses.size(), 3u);
    EXPECT_EQ(pauses[0], 0.5);
    EXPECT_EQ(pauses[1], 1.0);
    EXPECT_EQ(pauses[2], 2.0);
    // The third failure has already set up the next attempt.
    EXPECT_TRUE(Hud()->FeaturedRewardRetryPending());
    EXPECT_FALSE(HudButton("Header/ButtonRewards")->gameObject()->activeSelf())
        << "hidden until a reward arrives";
}

TEST_F(PersistentHUDTest, TheHeaderShowsTheAllTimeCountAndTheDropdownTheBalanceUntilASignOut) {
    SendBalance(1234, 56789);
    EXPECT_EQ(HudText("Header/ButtonToken/Count"), "56,789");
    EXPECT_EQ(HudText("Dropdown/Anchor/DropDown/TokenPanel/AllTime/Value"), "56,789");
    EXPECT_EQ(HudText("Dropdown/Anchor/DropDown/TokenPanel/Balance/Value"), "1,234");
    EXPECT_EQ(HudText("Dropdown/Anchor/DropDown/DailyPanel/Balance/Value"), "1,234");

    // The text looks like a count but is not read as one: the header takes numbers from a balance
    // body alone.
    Send(N::QEL_PLAYER_TOKEN_BALANCE, Mvc::Body("56789"));
    EXPECT_EQ(HudText("Header/ButtonToken/Count"), "0") << "a body of another kind shows 0";

    // Values other than zero go in first, so the zeros after the sign-out are known to come from
    // it.
    SendBalance(10, 20);
    Send(N::QEL_PLAYER_LOGOUT);
    EXPECT_EQ(HudText("Header/ButtonToken/Count"), "0");
    EXPECT_EQ(HudText("Dropdown/Anchor/DropDown/TokenPanel/Balance/Value"), "0");
}

TEST_F(PersistentHUDTest, TheHeaderSlidesOutWhenAViewChangeStartsAndBackInWhenTheMapIsIn) {
    ASSERT_TRUE(Hud()->IsShown()) << "home has animated in";
    EXPECT_FLOAT_EQ(HudY(), PersistentHUD::HUD_IN_Y_POSITION);
    // Remembers how long the trace is, so slides recorded during the boot are left out of the
    // comparison at the end.
    const size_t slidesBefore = TraceLines("hud").size();
    Send(N::VIEW_MANAGER_LOAD_VIEW,
         Mvc::Body(std::make_shared<ViewToken>(ViewName::WorldMap, ViewToken::Steps{})));
    // The header starts up as the change starts and turns back once the map is in (without a
    // service the map comes in at once, with its error dialog, so the header barely leaves).
    float highest = HudY();
    // Waits for three things together: the map is the current view, no transition runs and the
    // header is at rest. The highest position is sampled along the way, because the header is back
    // in place by the end and would show no trace of having moved.
    ASSERT_TRUE(_app.RunUntil(
        [&] {
            highest = std::max(highest, HudY());
            return ViewManager::CurrentViewName() == ViewName::WorldMap &&
                   !ViewManager::CurrentlyTransitioning() && !Hud()->IsMoving();
        },
        20));
    EXPECT_GT(highest, PersistentHUD::HUD_IN_Y_POSITION);
    EXPECT_TRUE(Hud()->IsShown());
    EXPECT_FLOAT_EQ(HudY(), PersistentHUD::HUD_IN_Y_POSITION);
    std::vector<std::string> slides;
    const auto lines = TraceLines("hud");
    for (size_t i = slidesBefore; i < lines.size(); ++i)
        if (lines[i].contains("slide")) slides.push_back(lines[i].value("slide", ""));
    // Exactly one slide out and one in, in that order; a repeated or missing slide fails here.
    EXPECT_EQ(slides, (std::vector<std::string>{"out", "in"}));
}

TEST_F(PersistentHUDTest, TheTokenTossHidesTheHeaderAndOnlyTheMapOrHomeBringsItBack) {
    struct Case {
        const char* notification;
        ViewName view;
        bool shown;
    };
    // The rows build on each other, each starting from the header as the last one left it. The
    // map's arrival leaves a shown header alone, the token toss hides it, and neither the toss's
    // nor the splash's finished animation brings it back. The map's does, and after a second toss
    // so does home's.
    const Case cases[] = {
        {N::VIEW_MANAGER_VIEW_ADDED, ViewName::WorldMap, true},
        {N::VIEW_MANAGER_VIEW_ADDED, ViewName::TokenToss, false},
        {N::VIEW_MANAGER_VIEW_ANIMATE_IN_COMPLETE, ViewName::TokenToss, false},
        {N::VIEW_MANAGER_VIEW_ANIMATE_IN_COMPLETE, ViewName::Splash, false},
        {N::VIEW_MANAGER_VIEW_ANIMATE_IN_COMPLETE, ViewName::WorldMap, true},
        {N::VIEW_MANAGER_VIEW_ADDED, ViewName::TokenToss, false},
        {N::VIEW_MANAGER_VIEW_ANIMATE_IN_COMPLETE, ViewName::Home, true},
    };
    for (const Case& c : cases) {
        const int slidOut = _watch->slidOut;
        SendView(c.notification, c.view);
        // The difference is compared with a condition, which counts as 1 or 0: one slide-out
        // notice when the token toss is added, none otherwise. The name is made a string so that
        // the text is compared, not the pointers.
        EXPECT_EQ(_watch->slidOut - slidOut,
                  c.notification == std::string(N::VIEW_MANAGER_VIEW_ADDED) && c.view == ViewName::TokenToss)
            << "the side menu hides with the header";
        Run(PersistentHUD::HUD_ANIMATE_TIME + 0.1);
        const std::string where = std::string(c.notification) + " " + FrameworkEnums::Name(c.view);
        EXPECT_EQ(Hud()->IsShown(), c.shown) << where;
        EXPECT_FLOAT_EQ(HudY(),
                        c.shown ? PersistentHUD::HUD_IN_Y_POSITION : PersistentHUD::HUD_OUT_Y_POSITION)
            << where;
        // The position alone is not enough: the group must also be transparent and stop blocking
        // touches when the header is out.
        auto* group = Hud()->gameObject()->GetComponent<Engine::CanvasGroup>();
        EXPECT_FLOAT_EQ(group->alpha(), c.shown ? 1.0f : 0.0f) << where;
        EXPECT_EQ(group->blocksRaycasts(), c.shown) << where << ": a hidden header lets taps through";
    }
}

TEST_F(PersistentHUDTest, ASlideOutClosesTheOpenDropdown) {
    DropdownController* dropdown = Hud()->Dropdown();
    dropdown->OpenDropdown(DropdownController::DropdownState::TokenNormal);
    // The dropdown has to be fully open first, since requests made during its movement are
    // ignored.
    Run(DropdownController::DROPDOWN_ANIMATE_TIME + 0.1);
    ASSERT_EQ(dropdown->State(), DropdownController::DropdownState::TokenNormal);
    SendView(N::VIEW_MANAGER_VIEW_ADDED, ViewName::TokenToss);
    // The state changes as soon as the notification is handled, while the panel is looked at after
    // the movement has had its time.
    EXPECT_EQ(dropdown->State(), DropdownController::DropdownState::Inactive);
    Run(PersistentHUD::HUD_ANIMATE_TIME + 0.1);
    EXPECT_FALSE(Hud()->gameObject()->Find("Dropdown/Anchor/DropDown/TokenPanel")->activeSelf());
}

TEST_F(PersistentHUDTest, ForAPlayerWithoutAnAccountTheTokenButtonOpensTheSignInWithItsAccessPath) {
    // One tap has several effects to check: the tracked event, the sign-in popup, the access path
    // noted for the registration, and a dropdown that stays closed.
    HudButton("Header/ButtonToken")->onClick().Invoke();
    EXPECT_EQ(_watch->LastEvent("IconName"), "Hub_TopHeader_Tap:Token");
    ASSERT_FALSE(_watch->popups.empty());
    auto liteReg = std::dynamic_pointer_cast<PopupLiteRegToken>(_watch->popups.back());
    ASSERT_TRUE(liteReg);
    EXPECT_EQ(liteReg->GetPopupName(), PopupName::PopupLiteReg);
    EXPECT_EQ(liteReg->state, LiteRegState::SignIn);
    EXPECT_EQ(RegistrationAccess::LiteRegPath, PersistentHUD::TOKENS_ACCESS_PATH);
    EXPECT_EQ(Hud()->Dropdown()->State(), DropdownController::DropdownState::Inactive);
}

TEST_F(PersistentHUDTest, WithoutAFeaturedRewardTheRewardsButtonSaysItFailedToLoad) {
    // Called directly, because the rewards button is hidden as long as no reward has arrived.
    Hud()->OnRewardsSelected();
    EXPECT_EQ(_watch->LastEvent("IconName"), "Hub_TopHeader_Tap:Rewards");
    ASSERT_FALSE(_watch->popups.empty());
    // The newest popup is the one meant; earlier requests may stand before it in the list.
    auto modal = std::dynamic_pointer_cast<PopupModalToken>(_watch->popups.back());
    ASSERT_TRUE(modal);
    EXPECT_EQ(modal->questionLabel, "Error!");
    EXPECT_EQ(modal->detailsLabel, "Daily reward failed to load.");
    EXPECT_EQ(modal->buttonLabelPositive, "OK");
    EXPECT_TRUE(modal->showCloseButton);
}

TEST_F(PersistentHUDTest, TheMenuButtonAsksTheSideMenuAndItsOptionsAreTracked) {
    HudButton("Header/ButtonMenu")->onClick().Invoke();
    EXPECT_EQ(_watch->menuRequests, 1);
    // Plays the side menu's part: the option's text arrives as the body and becomes the parameter
    // of the tracked event.
    Send(N::HUD_MENU_OPTION_SELECTED, Mvc::Body("Sound OFF"));
    EXPECT_EQ(_watch->LastEvent("OptionName"), "Hub_HamburgerMenu_Tap:Sound OFF");
}

TEST_F(PersistentHUDTest, TheLinksOpenTheirPagesInTheWebView) {
    auto urls = std::make_shared<PersistentHUDUrlToken>();
    // The rules address carries a query and the facts address does not. Both are kept in full, but
    // the trace below shows the rules page without its query, so the member value stays out of the
    // trace.
    urls->RulesUrl = "https://127.0.0.1:8443/rules/1012?member=x";
    urls->FactsUrl = "https://127.0.0.1:8443/facts/1012";
    Send(N::QEL_URLS_LOADED, Mvc::Body(urls));
    EXPECT_EQ(Hud()->OfficialRulesUrl(), urls->RulesUrl);
    EXPECT_EQ(Hud()->SweepstakesFactsUrl(), urls->FactsUrl);
    const std::string panel = "Dropdown/Anchor/DropDown/TokenPanel/Links/";
    HudButton(panel + "ButtonRules")->onClick().Invoke();
    HudButton(panel + "ButtonFacts")->onClick().Invoke();
    // Without game data there is no privacy address yet: nothing opens.
    HudButton(panel + "ButtonPrivacy")->onClick().Invoke();
    // The comparison covers number and order: rules first, then facts, and no third entry for the
    // privacy button.
    std::vector<std::string> opened;
    for (const auto& line : TraceLines("open-url")) opened.push_back(line.value("url", ""));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://127.0.0.1:8443/rules/1012",
                                                "https://127.0.0.1:8443/facts/1012"}));

    // Sent after proper addresses were stored, so this shows that a body of the wrong type clears
    // the earlier one rather than leaving it in place.
    Send(N::QEL_URLS_LOADED, Mvc::Body("https://elsewhere.test/"));
    EXPECT_EQ(Hud()->OfficialRulesUrl(), "") << "a body of another kind sets none";
}

}  // namespace
