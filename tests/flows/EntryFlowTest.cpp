// The sweepstakes entry flow in the booted app against the real service and the local test ad
// network: its stages with one advertisement per ad action, the waits and failures of the ads,
// the submission, its count and the map's check mark; the hand-over of a member below full
// registration; a submission the service does not take.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/api/AuthDataManager.h"
#include "app/api/KeyHash.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/model/PopupEntryFlowToken.h"
#include "app/model/WorldProgressData.h"
#include "app/popups/PopupManager.h"
#include "app/sweeps/PopupEntryFlow.h"
#include "app/views/ViewManager.h"
#include "app/world/DestinationNode.h"
#include "app/world/ViewWorldMap.h"
#include "app/world/WorldContainer.h"
#include "engine/platform/AdMediation.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "mvc/Facade.h"
#include "tests/flows/support/AppFlow.h"
#include "tests/support/MapQueries.h"

using namespace Obrin::QELWorld;
using namespace QelFlowTest;

namespace {

// StoredCount builds its preference key from this id, so it must stay the id that the service's
// content gives that destination. With another id the count would be read under a different key
// and come back as the default 0.
constexpr int FIRST_SWEEPSTAKES = 1012;  // world 1, destination 1 (server/content/worlds.json)
// The tests compare whole lists of units in trace order, so these two stand in the order in which
// the flow asks for them.
constexpr const char* FIRST_AD = "qel-test-interstitial-c";
constexpr const char* SECOND_AD = "qel-test-interstitial-a";

// The popup requests of a launch.
class PopupWatch : public Mvc::Mediator {
public:
    PopupWatch() : Mediator("EntryFlowTest.PopupWatch") {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP};
    }
    void HandleNotification(Mvc::Notification& pNotification) override {
        // A body of another type is skipped. Holding the shared pointer keeps a token usable after
        // its request was handled, so a test can still fill in its answer and call its callback.
        if (auto token = pNotification.GetBody().As<PopupToken>()) popups.push_back(token);
    }
    std::shared_ptr<PopupToken> Last(PopupName pName) const {
        // Searches from the newest request back, so of two requests for the same popup the later
        // one is returned, and null if there was none.
        for (auto it = popups.rbegin(); it != popups.rend(); ++it)
            if ((*it)->GetPopupName() == pName) return *it;
        return nullptr;
    }
    std::vector<std::shared_ptr<PopupToken>> popups;
};

// Each test signs a member in with OpenMap, opens the flow with OpenEntry and then lets frames run
// until Flow() reports a stage or null. What happened is read afterwards from the app's trace, the
// service's request list, the popup requests and the stored preferences. Ad behaviour is chosen
// through _adSettings, which has to be filled before the map is opened.
class EntryFlowTest : public AppFlow {
protected:
    std::vector<std::string> LaunchSettings() const override {
        std::vector<std::string> sets = {"scaffold.viewAfterSplash=WorldMap", "ads.loadSeconds=1", "ads.showSeconds=2"};
        // The test's own settings come after the defaults because the late ad test repeats a key:
        // "ads.loadSeconds=12" has to win over the "ads.loadSeconds=1" above it.
        sets.insert(sets.end(), _adSettings.begin(), _adSettings.end());
        return sets;
    }

    // The seeded, fully registered member with world 1's first destination cleared, on the map.
    void OpenMapAsFullMember() {
        std::string out;
        // The numbers are world 1, destination 1, counted from one, then cleared but not yet
        // entered. The map queries below count from zero, so the same destination is MapNode(0,
        // 0).
        ASSERT_TRUE(_service->SetProgress("player@qelworld.test", {{1, 1, true, false}}, &out)) << out;
        ASSERT_NO_FATAL_FAILURE(OpenMap({"login", "--email", "player@qelworld.test", "--password", "Explorer#2024",
                                         "--remember"}));
    }
    void OpenMap(const std::vector<std::string>& pLogin) {
        std::string out;
        ASSERT_EQ(Account(pLogin, &out), 0) << out;
        Launch([&] {
            _watch = std::make_shared<PopupWatch>();
            Mvc::Facade::Instance().RegisterMediator(_watch);
            Engine::PlayerPrefs::SetInt(ViewWorldMap::HIW_SEEN, 1);
        });
        // Waits for the nodes of the first two destinations as well as the end of the transition,
        // since OpenEntry uses the world and its first node without a null check.
        ASSERT_TRUE(RunUntil([] {
            DestinationNode* first = QelTest::MapNode(0, 0);
            return first && !ViewManager::CurrentlyTransitioning() && QelTest::MapNode(0, 1);
        }));
    }
    // Opens the entry flow for world 1's first destination, as its dialog does.
    void OpenEntry() {
        WorldContainer* world = QelTest::CurrentMap()->World(0);
        _progress = world->GetProgressData(world->GetNode(0));
        // A destination without sweepstakes data stops the test here, before any popup is
        // requested.
        ASSERT_TRUE(_progress && _progress->SweepData);
        // The callback counts how often the flow answers its opener. It captures the fixture, so
        // the token must not be answered after the test has ended.
        auto token = std::make_shared<PopupToken>(PopupName::PopupEntryFlow,
                                                  [this](std::shared_ptr<PopupToken>) { ++_answers; });
        auto body = std::make_shared<PopupEntryFlowToken>();
        body->progressData = _progress;
        token->RequestBody = Mvc::Body(body);
        Mvc::Facade::Instance().SendNotification(Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP, Mvc::Body(token));
        ASSERT_TRUE(RunUntil([] { return Flow() != nullptr; }, 10));
    }
    // Looks the popup up afresh on each call instead of keeping a pointer that would dangle once
    // it closes. Null therefore also means that the flow has ended, and the tests wait for that.
    static PopupEntryFlow* Flow() {
        PopupManager* popups = PopupManager::Active();
        if (popups)
            for (IPopup* popup : popups->OpenPopups())
                if (auto* flow = dynamic_cast<PopupEntryFlow*>(popup)) return flow;
        return nullptr;
    }
    // The stages the flow showed, in order, with their headers.
    std::vector<std::pair<int, std::string>> Stages() const {
        std::vector<std::pair<int, std::string>> stages;
        for (const Json& line : Trace())
            if (line.value("kind", "") == "entry" && line.contains("stage"))
                stages.emplace_back(line["stage"].get<int>(), line.value("header", ""));
        return stages;
    }
    std::vector<std::string> AdEvents(const std::string& pEvent) const {
        std::vector<std::string> units;
        for (const Json& line : Trace())
            if (line.value("kind", "") == "ad" && line.value("event", "") == pEvent) units.push_back(line.value("unit", ""));
        return units;
    }
    int CountRequests(const std::string& pPath) const {
        int count = 0;
        // The spaces on both sides make the whole path match: "POST /v8/game/start 200" counts, a
        // longer path that merely begins the same does not. The status is not looked at, so
        // refused requests count too.
        for (const std::string& request : Requests()) count += request.find(" " + pPath + " ") != std::string::npos;
        return count;
    }
    double TimeOf(const std::string& pKind, const std::string& pKey, const std::string& pValue) const {
        int at = Find(pKind, pKey, pValue);
        // Gives -1 when no such line was traced, so a caller should check the result before
        // subtracting times.
        return at < 0 ? -1 : Trace()[static_cast<size_t>(at)].value("t", -1.0);
    }
    static int StoredCount() {
        // The member part of the key is a hash of the identifier, and a key never written reads as
        // 0. It needs a launched app, because the data manager is used without a null check.
        return Engine::PlayerPrefs::GetInt(PopupEntryFlow::SweepsKey(FIRST_SWEEPSTAKES, Sha256Hex(AuthDataManager::Existing()->EMH())), 0);
    }

    std::vector<std::string> _adSettings;
    std::shared_ptr<PopupWatch> _watch;
    std::shared_ptr<WorldProgressData> _progress;
    int _answers = 0;
};

TEST_F(EntryFlowTest, AFullMembersEntryShowsOneAdPerActionThenIsSubmittedCountedAndCheckedOnTheMap) {
    ASSERT_NO_FATAL_FAILURE(OpenMapAsFullMember());
    // Taken before the flow starts, so the later check measures growth by one whatever the seeded
    // member already had.
    const int entriesBefore = AuthDataManager::Existing()->SweepsEntries();
    ASSERT_NO_FATAL_FAILURE(OpenEntry());
    ASSERT_TRUE(RunUntil([] { return Flow() == nullptr; }, 60)) << "the flow ends in its submission";

    auto stages = Stages();
    ASSERT_EQ(stages.size(), 4u);
    EXPECT_EQ(stages[0], std::make_pair(0, std::string("PLEASE WAIT")));
    // Either text is accepted for both middle stages, so their order is not fixed here.
    for (int i : {1, 2}) {
        EXPECT_EQ(stages[i].first, i);
        EXPECT_TRUE(stages[i].second == "STILL PROCESSING..." || stages[i].second == "ALMOST THERE...") << stages[i].second;
    }
    EXPECT_EQ(stages[3], std::make_pair(3, std::string("WAY TO GO!")));
    EXPECT_EQ(AdEvents("loaded"), (std::vector<std::string>{FIRST_AD, SECOND_AD}));
    EXPECT_EQ(AdEvents("dismissed"), (std::vector<std::string>{FIRST_AD, SECOND_AD}));

    auto reloadedAfterEntry = [&] {
        auto requests = Requests();
        // The load is searched for from the entry onwards, because the map has loaded its data
        // before. A list of load, start, load passes; load, start does not.
        auto start = std::find(requests.begin(), requests.end(), "POST /v8/game/start 200");
        return start != requests.end() && std::find(start, requests.end(), "POST /v8/game/load 200") != requests.end();
    };
    EXPECT_TRUE(RunUntil(reloadedAfterEntry, 20)) << "the entry, then the map reloads its data";
    EXPECT_GE(Find("notification", "name", Notifications::QEL_LOAD_GAME_DATA), 0);
    EXPECT_EQ(_answers, 1);
    EXPECT_EQ(StoredCount(), 1);
    EXPECT_EQ(AuthDataManager::Existing()->SweepsEntries(), entriesBefore + 1);
    // Writes the preferences out so that the file read next holds the new count.
    Engine::PlayerPrefs::Save();
    std::ifstream prefs(_state + "/prefs.json");
    const std::string stored((std::istreambuf_iterator<char>(prefs)), std::istreambuf_iterator<char>());
    // An unreadable file would give an empty string, in which the identifier is never found, and
    // the privacy check below would pass without proof.
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.find(AuthDataManager::Existing()->EMH()), std::string::npos) << "no member identifier in a key";
    EXPECT_TRUE(RunUntil([] { return QelTest::MapNode(0, 0) && QelTest::MapNode(0, 0)->IsEntrySubmitted(); }, 20))
        << "the check mark after the reload";
}

TEST_F(EntryFlowTest, WithoutAnyFillTheFinalStageShowsTenSecondsAfterTheRequest) {
    _adSettings = {"ads.fill=0"};
    ASSERT_NO_FATAL_FAILURE(OpenMapAsFullMember());
    ASSERT_NO_FATAL_FAILURE(OpenEntry());
    ASSERT_TRUE(RunUntil([] { return Flow() && Flow()->CurrentStage() == Flow()->MaxStages(); }, 30));
    const double requested = TimeOf("ad", "event", "request");
    const double final = TimeOf("entry", "header", "WAY TO GO!");
    ASSERT_GE(requested, 0);
    // With a wait of ten seconds, a request traced at 4.0 must be followed by the final header
    // between 13.9 and 14.1.
    EXPECT_NEAR(final - requested, PopupEntryFlow::AD_WAIT_TIME, 0.1) << "the other ad actions are skipped";
    EXPECT_EQ(AdEvents("request").size(), 1u);
    ASSERT_TRUE(RunUntil([] { return Flow() == nullptr; }, 20));
    EXPECT_EQ(CountRequests("/v8/game/start"), 1);
}

TEST_F(EntryFlowTest, AFailingAdUnitMovesOnToTheNextAdAction) {
    _adSettings = {std::string("ads.failUnits=") + FIRST_AD};
    ASSERT_NO_FATAL_FAILURE(OpenMapAsFullMember());
    ASSERT_NO_FATAL_FAILURE(OpenEntry());
    ASSERT_TRUE(RunUntil([] { return Flow() == nullptr; }, 60));
    EXPECT_EQ(AdEvents("failed"), std::vector<std::string>{FIRST_AD});
    EXPECT_EQ(AdEvents("dismissed"), std::vector<std::string>{SECOND_AD});
    // A failed unit only ends its own ad action, so all four stages still show, unlike an expired
    // wait, which jumps from stage 0 to the last.
    EXPECT_EQ(Stages().size(), 4u);
    EXPECT_EQ(CountRequests("/v8/game/start"), 1);
}

// An interstitial that loads after the wait moved the flow on, and stray events of other units,
// change nothing: one submission, no extra stage, nothing shown.
TEST_F(EntryFlowTest, LateAndStrayAdEventsChangeNothing) {
    // Twelve seconds lies between the end of the ten second wait and the end of the final stage
    // five seconds later. The ad thus loads about two seconds into the final stage, while the flow
    // is still open to receive it.
    _adSettings = {"ads.loadSeconds=12"};
    ASSERT_NO_FATAL_FAILURE(OpenMapAsFullMember());
    ASSERT_NO_FATAL_FAILURE(OpenEntry());
    // The stray event must arrive while the flow is waiting for its own ad, otherwise ignoring it
    // would prove nothing.
    ASSERT_TRUE(RunUntil([] { return Flow() && Flow()->CurrentStage() == 0 && Flow()->AdWaitRunning(); }, 10));
    Engine::AdMediation::Events().InterstitialDismissed.Invoke("another-unit");
    EXPECT_EQ(Flow()->CurrentStage(), 0) << "another unit's event is ignored";
    ASSERT_TRUE(RunUntil([] { return Flow() && Flow()->CurrentStage() == Flow()->MaxStages(); }, 15));
    const int final = Flow()->MaxStages();
    ASSERT_TRUE(RunUntil([&] { return !AdEvents("loaded").empty(); }, 5)) << "the late ad arrives";
    ASSERT_TRUE(Flow());
    EXPECT_EQ(Flow()->CurrentStage(), final);
    EXPECT_TRUE(AdEvents("show").empty()) << "a late ad is not shown";
    ASSERT_TRUE(RunUntil([] { return Flow() == nullptr; }, 20));
    // Stage 0 and the final stage; a third would mean that the late or stray event had moved the
    // flow.
    EXPECT_EQ(Stages().size(), 2u);
    EXPECT_EQ(CountRequests("/v8/game/start"), 1);
}

TEST_F(EntryFlowTest, TheCloseButtonOfTheFinalStageSubmitsAtOnce) {
    _adSettings = {"ads.fill=0"};
    ASSERT_NO_FATAL_FAILURE(OpenMapAsFullMember());
    ASSERT_NO_FATAL_FAILURE(OpenEntry());
    ASSERT_EQ(Flow()->CloseControl(), nullptr) << "no close control before the final stage";
    ASSERT_TRUE(RunUntil([] { return Flow() && Flow()->CloseControl(); }, 30));
    Flow()->CloseControl()->onClick().Invoke();
    EXPECT_TRUE(Flow()->Submitted());
    // The limit of one second is what tells the button's effect from the final stage running out
    // by itself.
    ASSERT_TRUE(RunUntil([] { return Flow() == nullptr; }, 1)) << "not after the final stage's 5 s";
    EXPECT_EQ(CountRequests("/v8/game/start"), 1);
}

TEST_F(EntryFlowTest, AMemberBelowFullRegistrationIsHandedToFullRegistrationAndNoEntryIsSent) {
    QelApiTest::Member member = _service->SignUp(QelApiTest::UniqueEmail("minireg"));
    ASSERT_EQ(member.RegLevel, "MiniRegPlus");
    std::string out;
    ASSERT_TRUE(_service->SetProgress(member.Email, {{1, 1, true, false}}, &out)) << out;
    ASSERT_NO_FATAL_FAILURE(OpenMap({"login", "--email", member.Email, "--password", member.Password, "--remember"}));
    ASSERT_NO_FATAL_FAILURE(OpenEntry());
    // The request is already recorded when the flow appears, so no further wait is needed.
    std::shared_ptr<PopupToken> fullReg = _watch->Last(PopupName::PopupFullReg);
    ASSERT_TRUE(fullReg && fullReg->ResponseCallback());
    EXPECT_EQ(Flow()->CurrentStage(), 0);
    EXPECT_TRUE(AdEvents("request").empty()) << "no stage runs before the answer";

    // The test answers in place of the dialog: the response is set first, because the callback is
    // handed this same token.
    fullReg->ResponseBody = Mvc::Body(PopupModalToken::Response::Close);
    fullReg->ResponseCallback()(fullReg);
    ASSERT_TRUE(RunUntil([] { return Flow() == nullptr; }, 5));
    EXPECT_EQ(CountRequests("/v8/game/start"), 0);
    EXPECT_EQ(_answers, 0) << "no answer to the opener without an entry";
}

TEST_F(EntryFlowTest, AnEntryTheServiceDoesNotTakeIsNotCountedAndShowsTheError) {
    _adSettings = {"ads.fill=0"};
    ASSERT_NO_FATAL_FAILURE(OpenMapAsFullMember());
    ASSERT_NO_FATAL_FAILURE(OpenEntry());
    ASSERT_TRUE(RunUntil([] { return Flow() && Flow()->CloseControl(); }, 30));
    // Stopped only now, so that sign-in, map and flow ran normally and the submission is the first
    // step of the entry to meet a dead service.
    _service->Stop();
    Flow()->CloseControl()->onClick().Invoke();
    ASSERT_TRUE(RunUntil([] { return Flow() == nullptr; }, 60));
    // The cast gives null if the last such request carried a plain token, and the assertion below
    // catches that.
    auto error = std::dynamic_pointer_cast<PopupModalToken>(_watch->Last(PopupName::PopupModal));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->questionLabel, "Error!");
    EXPECT_EQ(StoredCount(), 0);
    EXPECT_EQ(_answers, 1) << "the opener still hears the end of the flow";
    EXPECT_GE(Find("notification", "name", Notifications::QEL_LOAD_GAME_DATA), 0) << "the map still reloads";
}

}  // namespace
