// The debug panel built from its shipped template on a clean world, without a service or an ad
// network: its options in order, the interstitial events it answers while it is open (and not
// after), the texts of the token answers, its test links and ad units as settings, a promotion
// option closing it, and the forced crash dying of SIGSEGV. The header's debug buttons answer in
// development builds only.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "app/config/ConfigLibrary.h"
#include "app/debug/DebugLibrary.h"
#include "app/debug/DebugMenu.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/frame/RDebug.h"
#include "app/hud/HudLibrary.h"
#include "app/hud/PersistentHUD.h"
#include "app/messages/GameMessages.h"
#include "engine/anim/TweenEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Props.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/layout/Template.h"
#include "engine/platform/AdMediation.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "mvc/Facade.h"
#include "mvc/Mediator.h"
#include "tests/support/UiFrames.h"

namespace {

using namespace Obrin::QELWorld;
using Engine::AdFormat;
using Engine::AdMediation;

// Instantiates the debug panel in a reset world, presses its buttons and checks what reaches the
// log, the ad recorder, the popup requests and the world. The fixture hooks a log observer, an ad
// recorder and a mediator counting popup requests into process-wide singletons, and TearDown takes
// them off again. Tests that press options call Open first, because Option searches the panel it
// stores. The tests of answer texts, links and ad units call DebugMenu's static functions without
// a panel.
class DebugMenuPopupWatch : public Mvc::Mediator {
public:
    DebugMenuPopupWatch() : Mvc::Mediator("DebugMenuTest.Watch") {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP};
    }
    void HandleNotification(Mvc::Notification&) override { ++popups; }
    int popups = 0;
};

class DebugMenuTest : public ::testing::Test {
protected:
    // The world, clock, settings and ad state are reset before the recorder and observers go in,
    // so what they collect belongs to the running test.
    void SetUp() override {
        Engine::Resources::SetDataFolder(std::string(QEL_SOURCE_DIR) + "/data");
        // Runs once per process, as the component registry is a singleton that keeps its entries
        // from one test to the next.
        static const bool registered = [] {
            Engine::RegisterUiComponents(Engine::ComponentRegistry::Instance());
            DebugLibrary().registerComponents();
            HudLibrary().registerComponents();
            return true;
        }();
        (void)registered;
        // Settings are declared before values are cleared; Set can then assign them by name, and a
        // test starts from the defaults.
        ConfigLibrary().declareSettings();
        DebugLibrary().declareSettings();
        Engine::Settings::Instance().ClearValues();
        Engine::World::Instance().Reset();
        Engine::Time::Reset();
        AdMediation::Reset();
        // Keeps a record as its event, a space and its unit, the form in which a test later counts
        // \"show\" records.
        AdMediation::SetRecorder(
            [this](const Engine::AdRecord& pRecord) { ads.push_back(pRecord.event + " " + pRecord.unit); });
        // Lets the panel's log lines through to the observer; without them Logged would find
        // nothing.
        RDebug::logFilter = RDebug::Logs | RDebug::Warnings;
        Engine::Log::SetConsoleEnabled(false);
        // The number returned is the only handle for taking the observer off again.
        _logObserver = Engine::Log::AddObserver(
            [this](Engine::LogLevel, const std::string& pText) { log.push_back(pText); });
        _watch = std::make_shared<DebugMenuPopupWatch>();
        Mvc::Facade::Instance().RegisterMediator(_watch);
    }
    // The recorder and the log observer capture the fixture, so both have to be gone before it is
    // destroyed. The settings are cleared as well, so an assignment made by one test does not
    // reach the next.
    void TearDown() override {
        Mvc::Facade::Instance().RemoveMediator(_watch->GetName());
        Engine::TweenEngine::Default().KillAll();
        Engine::World::Instance().Reset();
        Engine::EventSystem::Instance().Reset();
        Engine::Template::ClearCache();
        AdMediation::Reset();
        AdMediation::SetRecorder(nullptr);
        Engine::Settings::Instance().ClearValues();
        Engine::Log::RemoveObserver(_logObserver);
        Engine::Log::SetConsoleEnabled(true);
        RDebug::logFilter = 0;
    }
    // Takes text of the form name=value. A failed assertion leaves only this method, so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE to stop as well; the same goes for Open.
    void Set(const std::string& pAssignment) {
        std::string error;
        ASSERT_TRUE(Engine::Settings::Instance().ApplyAssignment(pAssignment, &error)) << error;
    }
    // The panel from its template, started.
    void Open() {
        std::string error;
        _panel = Engine::Template::Instantiate(DebugMenu::TEMPLATE_PATH, nullptr, &error);
        ASSERT_NE(_panel, nullptr) << error;
        // Gives the new panel two frames to start before a test looks for its options.
        QelTest::UiFrames(2);
    }
    Engine::GameObject* Options() const { return _panel->Find("Panel/Options"); }
    // Finds the node through DebugMenu::OptionName, the panel's own rule for turning a label into
    // a name. The result is null when there is no such option, which callers that press it
    // directly do not check.
    Engine::Button* Option(const std::string& pLabel) const {
        Engine::GameObject* node = Options()->Find(DebugMenu::OptionName(pLabel));
        return node ? node->GetComponent<Engine::Button>() : nullptr;
    }
    // Log lines carry their caller in front.
    bool Logged(const std::string& pLine) const {
        // Compares the end of a line only. The length check comes first because the sizes are
        // unsigned, and the subtraction would wrap round for a line shorter than the one sought.
        return std::any_of(log.begin(), log.end(), [&](const std::string& pText) {
            return pText.size() >= pLine.size() &&
                   pText.compare(pText.size() - pLine.size(), pLine.size(), pLine) == 0;
        });
    }
    // One sum over the four interstitial events, so a listener left behind on any of them changes
    // the result.
    static size_t InterstitialListeners() {
        auto& events = AdMediation::Events();
        return events.InterstitialLoaded.ListenerCount() + events.InterstitialClicked.ListenerCount() +
               events.InterstitialDismissed.ListenerCount() + events.InterstitialFailed.ListenerCount();
    }

    // Set by Open and owned by the world, so it must not be used once the panel has closed.
    Engine::GameObject* _panel = nullptr;
    std::shared_ptr<DebugMenuPopupWatch> _watch;
    std::vector<std::string> log, ads;
    int _logObserver = 0;
};

TEST_F(DebugMenuTest, TheOptionsComeInOrderEachLabelledAndAnswering) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // The network labels come from TestNetworks, so their names are not repeated here, while the
    // fixed labels are spelled out.
    std::vector<std::string> expected;
    for (const DebugMenu::TestNetwork& network : DebugMenu::TestNetworks())
        expected.push_back(network.name + " Test Ad");
    for (const char* label : {"Add Tokens", "Remove Tokens", "Check Token Balance", "Sweeps Promo Test",
                              "Tokens Promo Test", "Bonus Sweeps Path Test", "Direct To Game Promo",
                              "Sweeps and Tokens Promo", "Auto Login Bonus Sweeps", "Force Crash"})
        expected.push_back(label);
    // Six networks and the ten labels above.
    ASSERT_EQ(expected.size(), 16u);
    std::vector<std::string> labels;
    // Walks the children in their own order, so comparing the two lists checks the order, and a
    // hidden or extra node fails too.
    for (const auto& child : Options()->children()) {
        Engine::GameObject* option = child.get();
        ASSERT_TRUE(option->activeSelf());
        auto* button = option->GetComponent<Engine::Button>();
        ASSERT_NE(button, nullptr);
        // Exactly one listener: with none the button would be dead, with two a press would act
        // twice.
        EXPECT_EQ(button->onClick().ListenerCount(), 1u) << option->name();
        labels.push_back(option->GetComponentInChildren<Engine::Text>()->text());
    }
    EXPECT_EQ(labels, expected);
    std::vector<std::string> units;
    for (const DebugMenu::TestNetwork& network : DebugMenu::TestNetworks()) units.push_back(network.adUnit);
    for (const std::string& unit : units) {
        // A shipped unit is 32 lower-case hexadecimal digits; a stray space or capital letter
        // would be found here.
        ASSERT_EQ(unit.size(), 32u);
        EXPECT_EQ(unit.find_first_not_of("0123456789abcdef"), std::string::npos) << unit;
    }
}

TEST_F(DebugMenuTest, WhileOpenItAnswersTheInterstitialEventsAndAfterItClosesNoLonger) {
    // Taken before the panel opens, so the later comparison asks for the panel's own listeners to
    // be gone, not for a total of zero.
    const size_t before = InterstitialListeners();
    ASSERT_NO_FATAL_FAILURE(Open());
    // A copy, because unit refers into it for the rest of the test.
    const DebugMenu::TestNetwork network = DebugMenu::TestNetworks()[2];
    const std::string& unit = network.adUnit;
    Option(network.name + " Test Ad")->onClick().Invoke();
    EXPECT_TRUE(Logged("[DebugMenu] Loading " + network.name + " test ad"));
    // No ad network here: the request fails at the next update.
    AdMediation::Update(0.1);
    // Raised by hand in place of a network's answers, with the unit the button asked for.
    AdMediation::RaiseLoaded(AdFormat::Interstitial, unit);
    AdMediation::RaiseClicked(AdFormat::Interstitial, unit);
    AdMediation::RaiseDismissed(AdFormat::Interstitial, unit);
    // The first line comes from the failed request, the other three from the events raised above.
    // Logged compares to the letter, so spacing counts.
    for (const std::string& line :
         {"[DebugMenu] Failed To Display Interstitial: " + unit,
          "[DebugMenu] Displaying Interstitial: " + unit, "[DebugMenu] Interstitial Clicked: " + unit,
          "[DebugMenu] Interstitial Closed" + unit})
        EXPECT_TRUE(Logged(line)) << line;
    EXPECT_EQ(std::count(ads.begin(), ads.end(), "show " + unit), 1) << "a loaded interstitial is shown";

    Engine::GameObject* close = _panel->Find("Panel/Close");
    close->GetComponent<Engine::Button>()->onClick().Invoke();
    // Checked before the next frame: the listeners must go with the press itself, while the panel
    // only has to be out of the world one frame later.
    EXPECT_EQ(InterstitialListeners(), before);
    QelTest::UiFrame();
    EXPECT_EQ(Engine::World::Instance().FindRoot("DebugMenu"), nullptr);
    // Empties the earlier lines, so anything found afterwards can only come from the event raised
    // next.
    log.clear();
    AdMediation::RaiseLoaded(AdFormat::Interstitial, unit);
    EXPECT_TRUE(log.empty());
}

TEST_F(DebugMenuTest, ATokenAnswerIsToldByItsOutcomeAndKind) {
    auto details = std::make_shared<FailureDetails>();
    // Two errors, so that the joining shows: first the codes, then the messages, each list in its
    // own brackets.
    details->Errors = {{3, "Amount is invalid"}, {7, "Member unknown"}};
    // The three balances differ, so an answer taken for the wrong kind would show a wrong number.
    TokenCreditResponse credit;
    credit.balance = 1600;
    TokenDebitResponse debit;
    debit.balance = 1400;
    TokenBalanceResponse balance;
    balance.balance = 1500;
    // The cases fix which outcome wins. A failed request gives the plain failure text even with
    // credit data at hand, error details are told even when the request itself succeeded, and a
    // credit or debit tells its new balance. A plain balance answer gives an empty text.
    const struct {
        ApiData data;
        bool success;
        FailureDetailsPtr details;
        std::string text;
    } cases[] = {
        {ApiData::Of(credit), false, nullptr, "Request Failed."},
        {ApiData(), true, details, "[3, 7][Amount is invalid, Member unknown]"},
        {ApiData::Of(credit), true, nullptr, "Request Success, Token Balance: 1600"},
        {ApiData::Of(debit), true, nullptr, "Request Success, Token Balance: 1400"},
        {ApiData::Of(balance), true, nullptr, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DebugMenu::ResponseText(c.data, c.success, c.details), c.text);
}

TEST_F(DebugMenuTest, TheLinksAndAdUnitsAreSettingsOfTheTestSetup) {
    // Without a setting the link uses the app's own scheme; with debug.promoHost set, that address
    // goes in front and the rest, from 100 on, stays the same.
    EXPECT_EQ(DebugMenu::TestLink("SweepsOnly"), "qelworld://100/promo?promo-key=SweepsOnly");
    ASSERT_NO_FATAL_FAILURE(Set("debug.promoHost=https://promo.qelworld.test"));
    EXPECT_EQ(DebugMenu::TestLink("DirectToGame"),
              "https://promo.qelworld.test/100/promo?promo-key=DirectToGame");

    // Kept before the setting changes, as the reference for both checks below.
    const std::vector<DebugMenu::TestNetwork> shipped = DebugMenu::TestNetworks();
    // Three units for six networks: the list is set aside as a whole, so the first unit stays the
    // shipped one and does not become u1.
    ASSERT_NO_FATAL_FAILURE(Set("debug.testAdUnits=u1,u2,u3"));
    EXPECT_EQ(DebugMenu::TestNetworks()[0].adUnit, shipped[0].adUnit) << "not six: the shipped units";
    ASSERT_NO_FATAL_FAILURE(Set("debug.testAdUnits=u1,u2,u3,u4,u5,u6"));
    const std::vector<DebugMenu::TestNetwork> set = DebugMenu::TestNetworks();
    EXPECT_EQ(set[0].adUnit, "u1");
    EXPECT_EQ(set[5].adUnit, "u6");
    // The setting replaces units by position; the names stay as shipped.
    EXPECT_EQ(set[5].name, shipped[5].name);
}

TEST_F(DebugMenuTest, WithoutAMemberTheTokenOptionsDoNothingAndAPromotionOptionClosesThePanel) {
    ASSERT_NO_FATAL_FAILURE(Open());
    for (const char* label : {"Add Tokens", "Remove Tokens", "Check Token Balance"})
        Option(label)->onClick().Invoke();
    // Two frames, so that a popup requested a little after the press would still be counted.
    QelTest::UiFrames(2);
    EXPECT_EQ(_watch->popups, 0);
    // Pressed last, because it closes the panel and with it the options the loop above needs.
    Option("Tokens Promo Test")->onClick().Invoke();
    QelTest::UiFrame();
    EXPECT_EQ(Engine::World::Instance().FindRoot("DebugMenu"), nullptr);
}

TEST_F(DebugMenuTest, ForceCrashDiesOfASegmentationFault) {
    // In this style the child process runs the test again from its start instead of going on from
    // a plain fork, which is the sounder choice when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_NO_FATAL_FAILURE(Open());
    // Looked up and checked outside the death test: a null button used inside it could die of the
    // same signal and pass for the forced crash.
    Engine::Button* crash = Option("Force Crash");
    ASSERT_NE(crash, nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer takes the segmentation fault itself and ends the process with 1.
    EXPECT_EXIT(crash->onClick().Invoke(), ::testing::ExitedWithCode(1), "SEGV");
#else
    // The empty pattern accepts whatever the dying process prints; only the signal counts.
    EXPECT_EXIT(crash->onClick().Invoke(), ::testing::KilledBySignal(SIGSEGV), "");
#endif
}

// A header whose layout holds both debug buttons.
Engine::GameObject* DebugMenuTestHeader() {
    // The two fields hold the names of child nodes, which is how the header component finds its
    // buttons.
    auto props = Engine::Props::Parse(R"({"name": "Header", "components": [
        {"type": "PersistentHUD", "fields": {"_debugTestButton": "DebugTest", "_debugRewardsButton": "DebugRewards"}}],
      "children": [
        {"name": "DebugTest", "components": [{"type": "Image"}, {"type": "Button"}]},
        {"name": "DebugRewards", "components": [{"type": "Image"}, {"type": "Button"}]}]})");
    std::string error;
    Engine::GameObject* header =
        Engine::Template::InstantiateProps(*props, nullptr, "DebugMenuTest header", &error);
    // An EXPECT, since an ASSERT cannot be used in a function that returns a value; the caller
    // asserts on the result.
    EXPECT_NE(header, nullptr) << error;
    return header;
}

TEST_F(DebugMenuTest, TheHeadersDebugButtonsAnswerInDevelopmentBuildsOnly) {
    for (bool development : {false, true}) {
        SCOPED_TRACE(development ? "development build" : "shipped build");
        // Has to come before the header is built: the listeners are counted straight after that,
        // with no frame in between.
        ASSERT_NO_FATAL_FAILURE(Set(std::string("app.developmentBuild=") + (development ? "true" : "false")));
        Engine::GameObject* header = DebugMenuTestHeader();
        ASSERT_NE(header, nullptr);
        for (const char* button : {"DebugTest", "DebugRewards"})
            EXPECT_EQ(header->Find(button)->GetComponent<Engine::Button>()->onClick().ListenerCount(),
                      development ? 1u : 0u)
                << button;
        // Takes the first header away, so the second pass builds its own in an empty world.
        Engine::World::Instance().Reset();
    }
}

}  // namespace
