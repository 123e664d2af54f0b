// The world map in the booted app against the real service: the game data it opens with, the
// worlds a member's progress reveals, the newest destination's daily unlock animation across the
// map's midnight, the how-it-works card and the answers to taps.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/api/AuthDataManager.h"
#include "app/config/ForcedUpdateTokenBody.h"
#include "app/frame/Constants.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupLiteRegToken.h"
#include "app/frame/PopupToken.h"
#include "app/promo/PromoManager.h"
#include "app/views/ViewManager.h"
#include "app/world/DestinationNode.h"
#include "app/world/LockAnimationController.h"
#include "app/world/PageScroll.h"
#include "app/world/ViewWorldMap.h"
#include "app/world/ViewWorldMapMediator.h"
#include "app/world/WorldContainer.h"
#include "engine/anim/Animator.h"
#include "engine/core/AppFocus.h"
#include "engine/core/RectLayout.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTree.h"
#include "mvc/Facade.h"
#include "tests/flows/support/AppFlow.h"
#include "tests/support/MapQueries.h"
#include "tests/support/Pointer.h"

using namespace Obrin::QELWorld;
using namespace QelFlowTest;

namespace {

// Runs the world map in the app against the service and judges it by its nodes, the trace and the
// popup tokens a mediator collects. A test first prepares the account, the service's progress and
// _utcStart, because the launch reads them; LaunchMap then starts a run with a new popup recorder,
// and RunToMap waits until the first node is open. After that the tests click nodes, send
// notifications or let the clock run, and compare counts with those from before. Later fixtures
// reuse this for user attributes and for update popups.
const std::string GAME_LOAD = "/v8/game/load";
const std::string LOCKED_TITLE = "Destination Locked";
const std::string LOCKED_TEXT = "Complete the Token Trek game on each previous level to gain access.";
const std::string CHEST_TITLE = "Treasure Chest Locked!";
const std::string CHEST_TEXT =
    "To access, complete at least 1 Token Trek game and the sweeps opportunity in each previous destination.";

// Every popup request of a launch with its token (the trace names only the popup), but the
// waiting overlay's.
class PopupRequests : public Mvc::Mediator {
public:
    PopupRequests() : Mediator("WorldMapFlowTest.PopupRequests") {}
    std::vector<std::string> ListNotificationInterests() const override {
        // Listens to the request, not to the popup opening, so a token is recorded even if its
        // popup is still waiting to be shown.
        return {Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP};
    }
    void HandleNotification(Mvc::Notification& pNotification) override {
        // A body of another type gives null and is skipped. Leaving out the waiting overlay lets
        // tests compare exact sizes, such as one token after one tap.
        if (auto token = pNotification.GetBody().As<PopupToken>())
            if (token->GetPopupName() != PopupName::PopupLoading) tokens.push_back(token);
    }
    int Count(PopupName pName) const {
        int count = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& token : tokens) count += token->GetPopupName() == pName;
        return count;
    }
    // Kept in the order of the requests, which tests rely on when they read the first or the last
    // one. The shared pointers keep a token readable after its popup has closed.
    std::vector<std::shared_ptr<PopupToken>> tokens;
};

class WorldMapFlowTest : public AppFlow {
protected:
    std::vector<std::string> LaunchSettings() const override {
        std::vector<std::string> sets{"scaffold.viewAfterSplash=WorldMap"};
        // Left empty, _utcStart adds no clock setting. A test that needs a fixed time has to set
        // it before LaunchMap.
        if (!_utcStart.empty()) sets.push_back("clock.utcStart=" + _utcStart);
        return sets;
    }

    // Each launch is a new run: ending the last one made the map's run-wide state start over.
    void LaunchMap(bool pHowItWorksSeen = false) {
        // Registering inside the launch callback lets the recorder catch the popups the map
        // requests on opening. Each launch gets a new recorder, so tokens of an earlier run do not
        // count in the next.
        Launch([&] {
            _requests = std::make_shared<PopupRequests>();
            Mvc::Facade::Instance().RegisterMediator(_requests);
            if (pHowItWorksSeen) Engine::PlayerPrefs::SetInt(ViewWorldMap::HIW_SEEN, 1);
        });
    }

    static ViewWorldMap* Map() { return QelTest::CurrentMap(); }
    static DestinationNode* Node(int pWorld, int pIndex) { return QelTest::MapNode(pWorld, pIndex); }
    static DestinationNode* Chest(int pWorld) { return QelTest::MapChest(pWorld); }

    // The map is current and settled, and the first walk has unlocked world 1's first node.
    bool RunToMap(double pSeconds = 60) {
        return RunUntil(
            [] {
                // The node is null until the map has been built, so it is tested before Locked is
                // asked.
                DestinationNode* first = Node(0, 0);
                return ViewManager::CurrentViewName() == ViewName::WorldMap &&
                       !ViewManager::CurrentlyTransitioning() && first && !first->Locked();
            },
            pSeconds);
    }
    void Frames(int pCount) {
        for (int i = 0; i < pCount; ++i) _app->StepFrame();
    }

    // A press and release at the centre of the node's button, routed by the event system.
    void Tap(DestinationNode* pNode) {
        ASSERT_NE(pNode, nullptr);
        // Goes through the event system, so a node that is off the screen or covered does not get
        // this tap. Use Click for those.
        QelTest::TapObject(pNode->gameObject()->Find("Button"));
        Frames(2);
    }
    // The node's button clicked wherever the node is (on or off the screen, under a popup).
    void Click(DestinationNode* pNode) {
        ASSERT_NE(pNode, nullptr);
        Engine::GameObject* button = pNode->gameObject()->Find("Button");
        ASSERT_NE(button, nullptr);
        // Calls the button's listeners without any raycast. Nothing lying over the node can stop
        // it, so when such a click has no effect, the map's own handling has ignored it.
        button->GetComponent<Engine::Button>()->onClick().Invoke();
        Frames(2);
    }
    void CloseAllPopups() {
        // The frames that follow give the popups time to close before the next step of the test.
        Mvc::Facade::Instance().SendNotification(Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL);
        Frames(60);
    }

    // Trace lines of a kind whose members all hold the given texts.
    int Count(const std::string& pKind, const std::vector<std::pair<std::string, std::string>>& pFields) const {
        // A member that is absent or not text counts as a mismatch, and the && chain stops before
        // reading it. With no fields given, each line of the kind counts.
        int count = 0;
        for (const Json& line : Trace()) {
            if (line.value("kind", "") != pKind) continue;
            bool all = true;
            for (const auto& [key, value] : pFields)
                all = all && line.contains(key) && line[key].is_string() && line[key].get<std::string>() == value;
            count += all;
        }
        return count;
    }
    // Index of the first notification pName whose value mentions pText; -1 when none.
    int FindNotification(const std::string& pName, const std::string& pText, int pFrom = 0) const {
        // The index refers to the order of Trace(), so it can be compared with the position of
        // another line to tell which came first.
        auto lines = Trace();
        for (int i = pFrom; i < static_cast<int>(lines.size()); ++i) {
            const Json& line = lines[i];
            if (line.value("kind", "") == "notification" && line.value("name", "") == pName &&
                line.contains("value") && line["value"].is_string() &&
                line["value"].get<std::string>().find(pText) != std::string::npos)
                return i;
        }
        return -1;
    }

    int CountNotifications(const std::string& pName, const std::string& pText) const {
        int count = 0;
        // Each search starts one past the last hit, so no line is counted twice. With hits at 4
        // and 9 the searches start at 0, 5 and 10, and the count is 2.
        for (int at = FindNotification(pName, pText); at >= 0; at = FindNotification(pName, pText, at + 1)) ++count;
        return count;
    }
    // The door's animator sits on the node's own object, the padlock's on a child. Both helpers
    // return null for a null node, so they can be polled while the map is still loading.
    static Engine::Animator* DoorOf(DestinationNode* pNode) {
        return pNode ? pNode->gameObject()->GetComponent<Engine::Animator>() : nullptr;
    }
    static Engine::Animator* PadlockOf(DestinationNode* pNode) {
        Engine::GameObject* padlock = pNode ? pNode->gameObject()->Find("Padlock") : nullptr;
        return padlock ? padlock->GetComponent<Engine::Animator>() : nullptr;
    }

    std::string _utcStart;
    std::shared_ptr<PopupRequests> _requests;
};

TEST_F(WorldMapFlowTest, AFreshInstallLoadsTheGameDataBeforeTheMapIsReadyWithOnlyTheFirstDestinationOpen) {
    LaunchMap();
    ASSERT_TRUE(RunToMap());

    // The answer to the game-data load comes before the map reports itself ready.
    int ready = FindNotification(Notifications::VIEW_MANAGER_VIEW_READY, "'WorldMap'");
    // The loop below runs up to this index, so a missing ready notification has to stop the test
    // here.
    ASSERT_GE(ready, 0);
    auto lines = Trace();
    int load = -1;
    // Bounded by the ready line: a load answered later does not satisfy the check. A line without
    // a status reads as -1 and cannot match 200.
    for (int i = 0; i < ready && load < 0; ++i)
        if (lines[i].value("kind", "") == "http" && lines[i].value("path", "") == GAME_LOAD &&
            lines[i].value("method", "") == "POST" && lines[i].value("status", -1) == 200)
            load = i;
    EXPECT_GE(load, 0) << "no game data answered 200 before the map was ready";

    ViewWorldMap* map = Map();
    ASSERT_EQ(map->WorldCount(), 6);
    for (int w = 0; w < map->WorldCount(); ++w) {
        WorldContainer* world = map->World(w);
        ASSERT_NE(world, nullptr);
        ASSERT_EQ(world->GetNodeCount(), 6) << "five destinations and the chest in world " << w + 1;
        // Of the 36 nodes just world 1's first is expected open: for w 0 and i 0 the expected
        // Locked value is false, for the rest it is true.
        for (int i = 0; i < world->GetNodeCount(); ++i)
            EXPECT_EQ(world->GetNode(i)->Locked(), !(w == 0 && i == 0)) << "world " << w + 1 << " node " << i + 1;
    }
    EXPECT_EQ(map->World(0)->GetNewestNode(), Node(0, 0));
    EXPECT_EQ(map->WorldLocked(), (std::vector<bool>{false, true, true, true, true, true}));
    EXPECT_EQ(map->MusicName(), "world01-map-music");
    // The page addresses of the game data reach the header and the menus.
    int urls = Find("notification", "name", "QelUrlsLoaded");
    // A negative index means the notification was not found, and the trace is indexed with it
    // next.
    ASSERT_GE(urls, 0);
    EXPECT_EQ(Trace()[urls]["body"], "PersistentHUDUrlToken");
    EXPECT_EQ(Constants::PRIVACY_URL(), _service->Url() + "privacy");
    ASSERT_NE(PromoManager::Instance(), nullptr);
    ASSERT_TRUE(PromoManager::Instance()->BonusPaths()) << "the bonus sweepstakes go to the promotions manager";
    EXPECT_EQ(PromoManager::Instance()->BonusPaths()->type, "bonus");

    // The how-it-works card opens on the install's first map, and not on the next.
    EXPECT_EQ(_requests->Count(PopupName::PopupFirstTime), 1);
    // The request is recorded at once, but the popup opens some frames later, so its open event is
    // waited for.
    ASSERT_TRUE(RunUntil([&] { return Count("popup", {{"name", "PopupFirstTime"}, {"event", "open"}}) > 0; }, 5));

    // The seen flag is not preset here, so the card can stay away only because the first run
    // stored that it was shown.
    LaunchMap();
    ASSERT_TRUE(RunToMap());
    EXPECT_EQ(_requests->Count(PopupName::PopupFirstTime), 0);
    // The same fact checked in the trace, which covers the current launch: the first run's request
    // is not in it.
    EXPECT_EQ(Count("notification", {{"name", Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP},
                                     {"value", "PopupFirstTime"}}),
              0);
}

TEST_F(WorldMapFlowTest, AnUnrecognisedPlayerTapsThroughTheFirstVisitOverlayThenMeetsTheLocks) {
    // With the card marked as seen no popup is requested on opening, which the checks for an empty
    // token list depend on.
    LaunchMap(/*pHowItWorksSeen=*/true);
    // Waits just for the node to exist. RunToMap would wait longer and could miss the overlay's
    // fade-in, which the next steps need.
    ASSERT_TRUE(RunUntil([] { return Map() && Node(0, 0); }));
    ViewWorldMap* map = Map();
    ASSERT_TRUE(map->ShowingFtux());
    Engine::CanvasGroup* overlay = map->gameObject()->Find("Scroll/Content/FtuxOverlay")->GetComponent<Engine::CanvasGroup>();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->gameObject()->activeSelf());
    EXPECT_FALSE(map->Scroll()->DragEnabled) << "the page stays still under the overlay";

    // While it fades in, even the first destination's tap is ignored.
    ASSERT_LT(overlay->alpha(), 1.0f);
    Click(Node(0, 0));
    // Click steps two frames, so the fade has to be checked again afterwards; otherwise the
    // ignored tap would prove nothing about the fade-in.
    ASSERT_LT(overlay->alpha(), 1.0f) << "the fade-in ended before the tap was tried";
    EXPECT_TRUE(_requests->tokens.empty());
    EXPECT_TRUE(overlay->gameObject()->activeSelf());

    // Once fully in, a tap elsewhere is ignored and the first destination's tap goes through the
    // overlay's hole: the overlay fades out, then the tap opens that destination.
    ASSERT_TRUE(RunToMap());
    // Both the fade-in and the node's own unlock animation have to end before the taps are tried.
    ASSERT_TRUE(RunUntil([&] { return overlay->alpha() >= 1.0f && !Node(0, 0)->IsUnlocking(); }, 5));
    Click(Node(0, 1));
    EXPECT_TRUE(_requests->tokens.empty());
    // A routed tap, unlike the direct clicks above: it reaches the node only if the overlay lets
    // it through at that spot.
    Tap(Node(0, 0));
    ASSERT_TRUE(RunUntil([&] { return !overlay->gameObject()->activeSelf(); }, 1));
    Frames(2);
    // Exactly one token also shows that the two ignored clicks were not kept and carried out
    // later.
    ASSERT_EQ(_requests->tokens.size(), 1u);
    EXPECT_EQ(_requests->tokens[0]->GetPopupName(), PopupName::PopupGameInfo);
    EXPECT_TRUE(ViewWorldMap::FtuxOverlaySeen);
    EXPECT_TRUE(map->Scroll()->DragEnabled);
    // The overlay is remembered twice: in a flag of the run, checked above, and in the stored
    // preferences.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(ViewWorldMap::SEEN_FTUX_KEY), 1);
    CloseAllPopups();

    // Locked nodes answer with their messages, in front of the map.
    struct Case {
        const char* what;
        DestinationNode* node;
        std::string title, text;
    } cases[] = {
        {"world 1's second destination", Node(0, 1), LOCKED_TITLE, LOCKED_TEXT},
        {"world 2's first destination", Node(1, 0), LOCKED_TITLE, LOCKED_TEXT},
        {"world 1's chest", Chest(0), CHEST_TITLE, CHEST_TEXT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first two cases share their title and text, so presence alone would let the second
        // pass on the first one's popup. The count has to grow: from 0 to 1 for the first case,
        // from 1 to 2 for the second.
        int before = Count("popup", {{"name", "PopupModal"}, {"event", "open"}, {"title", c.title}, {"text", c.text}});
        Click(c.node);
        EXPECT_TRUE(RunUntil(
            [&] {
                return Count("popup", {{"name", "PopupModal"}, {"event", "open"}, {"title", c.title}, {"text", c.text}}) >
                       before;
            },
            3));
        // Clears the message before the next case opens its own.
        CloseAllPopups();
    }
    EXPECT_EQ(_requests->Count(PopupName::PopupLiteReg), 0) << "unrecognised players may play";
}

TEST_F(WorldMapFlowTest, AMemberWhoseFirstWorldIsClearedSeesTheSecondRevealedWithItsMusic) {
    QelApiTest::Member member = _service->SignUp(QelApiTest::UniqueEmail("reveal"));
    std::string out;
    // Signing in before the launch is what makes the app start as this member, who gets no
    // first-visit overlay.
    ASSERT_EQ(Account({"login", "--email", member.Email, "--password", member.Password, "--remember"}, &out), 0)
        << out;
    LaunchMap(/*pHowItWorksSeen=*/true);
    ASSERT_TRUE(RunToMap());
    ViewWorldMap* map = Map();
    EXPECT_FALSE(map->ShowingFtux());
    EXPECT_EQ(map->MusicName(), "world01-map-music");
    EXPECT_TRUE(Node(1, 0)->Locked());
    EXPECT_TRUE(map->WorldLocked()[1]);

    // Coming back to the front asks for the balance again.
    auto balances = [&] {
        auto requests = Requests();
        return std::count(requests.begin(), requests.end(), "POST /v8/tokenbank/balance 200");
    };
    // Taken just before the focus change, so that the request made on opening is not mistaken for
    // the new one.
    auto balancesBefore = balances();
    // Focus has to be lost first, so that setting it to true is a real return to the front.
    Engine::AppFocus::Set(false);
    Engine::AppFocus::Set(true);
    ASSERT_TRUE(RunUntil([&] { return balances() == balancesBefore + 1; }, 5)) << "no balance request on focus";

    Engine::GameObject* left = map->gameObject()->Find("Scroll/Content/Clouds/Clouds2/Left");
    Engine::GameObject* right = map->gameObject()->Find("Scroll/Content/Clouds/Clouds2/Right");
    ASSERT_TRUE(left && right);
    // The width is also the distance each half has to slide to uncover the world, so a zero width
    // would make the later check meaningless.
    const float width = Engine::RectLayout::Size(left).x;
    ASSERT_GT(width, 0);
    EXPECT_EQ(left->rect().anchoredPosition.x, 0) << "world 2 starts under its clouds";
    PageScroll* scroll = map->Scroll();
    // The opening scroll and unlock have to be over before the page position is noted, or their
    // movement would be counted as the reveal's.
    ASSERT_TRUE(RunUntil([&] { return !Node(0, 0)->IsUnlocking() && !scroll->exteriorMovement; }, 5));
    const float before = scroll->ContentY();

    // This changes the progress on the service alone. The app learns of it from the load requested
    // two lines further on.
    ASSERT_TRUE(_service->CompleteWorlds(member.Email, 1, &out)) << out;
    int loads = Count("http", {{"path", GAME_LOAD}});
    Mvc::Facade::Instance().SendNotification(Notifications::QEL_LOAD_GAME_DATA);
    ASSERT_TRUE(RunUntil([&] { return !Node(1, 0)->Locked(); }, 10));
    // One notification leads to one load, not to repeated ones.
    EXPECT_EQ(Count("http", {{"path", GAME_LOAD}}), loads + 1);
    EXPECT_FALSE(map->WorldLocked()[1]);
    EXPECT_EQ(map->World(1)->GetNewestNode(), Node(1, 0));
    // Starts at 1 because node 0 has just opened; the rest of world 2, its chest included, stays
    // locked.
    for (int i = 1; i < map->World(1)->GetNodeCount(); ++i) EXPECT_TRUE(map->World(1)->GetNode(i)->Locked()) << i;
    EXPECT_TRUE(Node(2, 0)->Locked());
    EXPECT_TRUE(map->WorldLocked()[2]);

    // The clouds slide out to the sides and the page comes to rest on world 2's newest node.
    ASSERT_TRUE(RunUntil(
        [&] {
            // Half a unit of tolerance absorbs rounding at the end of the slide: for a width of
            // 400 the left half has to reach -399.5 or less and the right half 399.5 or more.
            return left->rect().anchoredPosition.x <= -width + 0.5f && right->rect().anchoredPosition.x >= width - 0.5f &&
                   !scroll->exteriorMovement && !Node(1, 0)->IsUnlocking();
        },
        5));
    // Moving up to a later world makes ContentY smaller. The margin of 100 rules out a mere
    // settling of the page.
    EXPECT_LT(scroll->ContentY(), before - 100) << "the page moves up to the next world";
    Engine::Vec2 newest = Engine::UiTree::ScreenCenter(Node(1, 0)->gameObject());
    // The page scrolls vertically, so the height is what decides whether the node can be seen.
    EXPECT_GE(newest.y, 0);
    EXPECT_LE(newest.y, _app->Options().height) << "world 2's newest node is on the screen";

    EXPECT_EQ(map->MusicName(), "world02-map-music");
    EXPECT_GE(Count("audio", {{"action", "play"}, {"clip", "world02-map-music"}}), 1);
}

// 04:59:30 UTC is 23:59:30 of the day before at UTC minus 5, so the map's midnight comes 30
// seconds into each run. The waits of 20 seconds therefore end on the same map day, and the later
// wait of 40 reaches past midnight.
TEST_F(WorldMapFlowTest, TheNewestDestinationUnlocksWithItsAnimationOncePerMapDay) {
    // Half a minute before midnight in UTC minus 5 hours; each launch starts there again.
    _utcStart = "2026-12-25T04:59:30Z";
    bool animated = false;
    // The animation is over by the time the map has settled, so it has to be sampled while
    // waiting. The flag stays true once set, until the test clears it.
    auto watch = [&] {
        DestinationNode* first = Node(0, 0);
        Engine::Animator* padlock = PadlockOf(first);
        if ((first && first->IsUnlocking()) || (padlock && padlock->CurrentState() == "Unlock")) animated = true;
    };
    // Samples first and then answers, so each poll of a wait also looks for the animation.
    auto settled = [&] {
        watch();
        DestinationNode* first = Node(0, 0);
        return ViewManager::CurrentViewName() == ViewName::WorldMap && !ViewManager::CurrentlyTransitioning() &&
               first && !first->Locked() && !first->IsUnlocking();
    };

    LaunchMap(/*pHowItWorksSeen=*/true);
    ASSERT_TRUE(RunUntil(settled, 20));
    Frames(2);  // the door takes its trigger on its next update
    EXPECT_TRUE(animated) << "the first opening of the day plays the padlock";
    EXPECT_EQ(DoorOf(Node(0, 0))->CurrentState(), DestinationNode::DOOR_REVEAL);
    EXPECT_EQ(Count("audio", {{"action", "play"}, {"clip", "level-dialogue-popup"}}), 1);

    // The same map day: the node is set idle.
    LaunchMap(/*pHowItWorksSeen=*/true);
    // Cleared after the launch and before the first poll, so that it speaks for the second run
    // alone.
    animated = false;
    ASSERT_TRUE(RunUntil(settled, 20));
    // Gives an animation that starts late the chance to show before the last sample.
    Frames(60);
    watch();
    EXPECT_FALSE(animated) << "the second opening of the day";
    EXPECT_EQ(DoorOf(Node(0, 0))->CurrentState(), DestinationNode::DOOR_IDLE);
    // The one load is the launch's own. The midnight reload is recognised below by this count
    // going to 2.
    ASSERT_EQ(CountNotifications(Notifications::VIEW_MANAGER_LOAD_VIEW, "'WorldMap'"), 1);
    EXPECT_EQ(Count("notification", {{"name", Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL}}), 0);

    // Past midnight the map closes the popups, loads itself again, and the day's first walk
    // plays the padlock again.
    ASSERT_TRUE(RunUntil(
        [&] {
            // Both conditions are needed: the padlock has to play and the view has to have been
            // requested a second time.
            watch();
            return animated && CountNotifications(Notifications::VIEW_MANAGER_LOAD_VIEW, "'WorldMap'") == 2;
        },
        40));
    EXPECT_EQ(Count("notification", {{"name", Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL}}), 1);
    ASSERT_TRUE(RunUntil(settled, 10));
    Frames(2);
    EXPECT_EQ(DoorOf(Node(0, 0))->CurrentState(), DestinationNode::DOOR_REVEAL);
    // Checked again once the map has settled, which would reveal a map that keeps reloading after
    // midnight.
    EXPECT_EQ(CountNotifications(Notifications::VIEW_MANAGER_LOAD_VIEW, "'WorldMap'"), 2) << "one reload a day";
}

TEST_F(WorldMapFlowTest, AMiniRegMemberTappingAnyNodeIsAskedToCompleteTheRegistration) {
    std::string out;
    ASSERT_EQ(Account({"login", "--email", "names@qelworld.test", "--password", "Explorer#2024", "--remember"}, &out),
              0)
        << out;
    LaunchMap(/*pHowItWorksSeen=*/true);
    ASSERT_TRUE(RunToMap());
    // Lets the unlock animation finish first, so that the open destination is clicked in its
    // resting state.
    ASSERT_TRUE(RunUntil([] { return !Node(0, 0)->IsUnlocking(); }, 5));
    // The whole test rests on this level, so it is confirmed before any node is clicked.
    ASSERT_EQ(AuthDataManager::Instance()->CheckRegLevel(), 1);

    const std::pair<const char*, DestinationNode*> nodes[] = {
        {"world 1's open destination", Node(0, 0)},
        {"a locked destination", Node(0, 1)},
        {"world 1's chest", Chest(0)},
        {"world 2's first destination", Node(1, 0)},
    };
    // The popups are not closed between the cases. Click bypasses whatever lies on top, so each
    // node still gets its click and adds one token.
    for (const auto& [what, node] : nodes) {
        SCOPED_TRACE(what);
        size_t before = _requests->tokens.size();
        Click(node);
        ASSERT_EQ(_requests->tokens.size(), before + 1);
        // The cast gives null for another kind of token, so it has to be checked before the state
        // is read.
        auto liteReg = std::dynamic_pointer_cast<PopupLiteRegToken>(_requests->tokens.back());
        ASSERT_NE(liteReg, nullptr);
        EXPECT_EQ(liteReg->GetPopupName(), PopupName::PopupLiteReg);
        EXPECT_EQ(liteReg->state, LiteRegState::MiniRegPatch);
    }
    // One request for each of the four nodes, so none was asked for twice.
    EXPECT_EQ(Count("notification", {{"name", Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP},
                                     {"body", "PopupLiteRegToken"}, {"value", "PopupLiteReg"}}),
              4);
    EXPECT_EQ(Count("popup", {{"name", "PopupModal"}}), 0) << "no lock message";
}

}  // namespace

namespace {

// The user attributes the map hands to the engagement service.
class AttributeRecorder : public Mvc::Mediator {
public:
    AttributeRecorder() : Mediator("WorldMapFlowTest.AttributeRecorder") {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {Notifications::ENGAGEMENT_ATTRIBUTES};
    }
    void HandleNotification(Mvc::Notification& pNotification) override {
        // Keeps just the latest set; a body of another type leaves it as it was.
        if (auto body = pNotification.GetBody().As<UserAttributes>()) last = body;
    }
    // Null until the first attributes arrive, which is what the test waits for.
    std::shared_ptr<UserAttributes> last;
};

// Turns both kinds of value into text so that one table can hold the expectations: the number 37
// becomes "37". An absent attribute gives "(none)", which lets a test check for absence too. A
// value that is neither text nor int64_t would make std::get throw.
std::string TextOf(const UserAttributes& pAttributes, const std::string& pName) {
    const UserAttributes::Value* value = pAttributes.Find(pName);
    if (!value) return "(none)";
    if (const auto* text = std::get_if<std::string>(value)) return *text;
    return std::to_string(std::get<int64_t>(*value));
}

TEST_F(WorldMapFlowTest, WithEveryWorldCompleteTheMapSaysSoOnOpeningAndOnEveryTap) {
    QelApiTest::Member member = _service->SignUp(QelApiTest::UniqueEmail("alldone"));
    // Done before the launch, so that the first game data the app loads already has the six worlds
    // complete.
    ASSERT_TRUE(_service->CompleteWorlds(member.Email, 6));
    std::string out;
    ASSERT_EQ(Account({"login", "--email", member.Email, "--password", member.Password, "--remember"}, &out), 0)
        << out;
    LaunchMap(/*pHowItWorksSeen=*/true);
    ASSERT_TRUE(RunToMap());
    // The name is empty until the map has chosen its music, so it is waited for before it is
    // compared.
    ASSERT_TRUE(RunUntil([&] { return !Map()->MusicName().empty(); }, 10));
    // With six worlds complete the number is one past the last world.
    EXPECT_EQ(Map()->MusicName(), "world07-map-music");

    // Counts a modal only when both its title and its text match; tokens of other types drop out
    // at the cast.
    auto allComplete = [&] {
        int count = 0;
        for (const auto& token : _requests->tokens)
            if (auto modal = std::dynamic_pointer_cast<PopupModalToken>(token))
                count += modal->questionLabel == "Way to Go!" &&
                         modal->detailsLabel == "All worlds are complete! Come back tomorrow to play again!";
        return count;
    };
    ASSERT_TRUE(RunUntil([&] { return allComplete() == 1; }, 10)) << "no message on opening";
    CloseAllPopups();
    // Zero-based pairs: world 1 node 1, world 4 node 3 and world 6 node 5, so the first, a middle
    // and the last world are tried.
    for (auto [world, node] : {std::pair{0, 0}, std::pair{3, 2}, std::pair{5, 4}}) {
        // Without this the message shown on opening would still be in the list, and the count
        // after a tap would be 2 instead of 1.
        _requests->tokens.clear();
        Click(Node(world, node));
        EXPECT_EQ(allComplete(), 1) << "tap on world " << world + 1 << " node " << node + 1;
        CloseAllPopups();
    }
}

TEST_F(WorldMapFlowTest, AFullyRegisteredMembersAttributesComeFromTheDetailsSegmentsAndGameData) {
    // The seeded member (server/content/worlds.json): Ms. Avery Quinn of Springfield, IL, born 1990-04-12.
    std::string out;
    ASSERT_EQ(Account({"login", "--email", "player@qelworld.test", "--password", "Explorer#2024", "--remember"}, &out),
              0)
        << out;
    // A fixed clock keeps the age and the registration date the same whenever the test runs. At
    // 18:00 UTC it is 13:00 at UTC minus 5, so the date is the 25th in both.
    _utcStart = "2026-12-25T18:00:00Z";
    LaunchMap(/*pHowItWorksSeen=*/true);
    auto recorder = std::make_shared<AttributeRecorder>();
    Mvc::Facade::Instance().RegisterMediator(recorder);
    ASSERT_TRUE(RunToMap());
    // The music name shows that the game data has been applied, and some of the attributes are
    // taken from that data.
    ASSERT_TRUE(RunUntil([&] { return Map()->MusicName() == "world01-map-music"; }, 10)) << "game data applied";

    Mvc::Facade::Instance().SendNotification(Notifications::QEL_REG_LEVEL_CHANGED);
    ASSERT_TRUE(RunUntil([&] { return recorder->last != nullptr; }, 10)) << "no attributes after the segments";
    // The reference stays valid because no frame is stepped from here on, so the recorder cannot
    // replace the set it points into.
    const UserAttributes& attributes = *recorder->last;
    const std::pair<const char*, const char*> expected[] = {
        {"UQELRegLevel", "FullReg"}, {"UFirstName", "Avery"},   {"ULastInitial", "Q."},
        {"UCity", "SPRINGFIELD"},    {"UState", "IL"},          {"UGender", "Ms."},
        {"UAge", "37"},  // 36.7 years, rounded              {"UBirthday", "12"},       {"UBirthmonth", "4"},
        {"USubscriptions", "QELCOM"}, {"UFullReg_Date", "2026-12-25T00:00:00"},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(TextOf(attributes, name), value) << name;
    // Absence is the expected result here, for a member whose level is FullReg.
    EXPECT_EQ(TextOf(attributes, "UMiniRegPlus_date"), "(none)") << "only for level 2";
    // These two are checked for presence alone; their values are not fixed by the test.
    EXPECT_NE(TextOf(attributes, "UCurrentTokens"), "(none)");
    EXPECT_NE(TextOf(attributes, "DaysReturned"), "(none)");
    // The expected value is read from the running session, and the same string is then searched
    // for in each trace line.
    EXPECT_EQ(TextOf(attributes, "UGMT"), AuthDataManager::Existing()->GMT());
    // The trace names the attributes, never the member token's value.
    for (const Json& line : Trace())
        EXPECT_EQ(line.dump().find(AuthDataManager::Existing()->GMT()), std::string::npos) << line.dump();
}

}  // namespace

namespace {

// The service names newer app versions than this build's 1.0.0.
struct UpdateCase {
    // Becomes part of the test's name, so it has to be unique among the cases and made of letters,
    // digits or underscores, as GoogleTest requires.
    const char* name;
    // Settings the service is started with; empty leaves it at its defaults.
    std::vector<std::string> service;
    const char* newVersion;  // "" for no update popup
    bool forced;
};

// Reuses the map fixture with a service configured per case. The parameter is available before the
// test body runs, so ServiceSettings can read it while the service is being set up.
class WorldMapVersionFlowTest : public WorldMapFlowTest, public ::testing::WithParamInterface<UpdateCase> {
protected:
    std::vector<std::string> ServiceSettings() const override { return GetParam().service; }
};

TEST_P(WorldMapVersionFlowTest, TheGameDataCanAskForAnUpdate) {
    const UpdateCase& c = GetParam();
    LaunchMap(/*pHowItWorksSeen=*/true);
    ASSERT_TRUE(RunToMap());
    Frames(10);
    // Builds the list anew from the recorder at each call, so it reflects the popups requested up
    // to that moment.
    auto updates = [&] {
        std::vector<std::shared_ptr<ForcedUpdateTokenBody>> bodies;
        for (const auto& token : _requests->tokens)
            if (token->GetPopupName() == PopupName::PopupForcedUpdate)
                if (auto body = token->RequestBody.As<ForcedUpdateTokenBody>()) bodies.push_back(body);
        return bodies;
    };
    // The cases without an update end here: None, and OlderMinimum, whose 0.9.5 is below the
    // build's 1.0.0.
    if (std::string(c.newVersion).empty()) {
        EXPECT_TRUE(updates().empty());
        return;
    }
    ASSERT_EQ(updates().size(), 1u);
    EXPECT_EQ(updates()[0]->newVersion, c.newVersion);
    EXPECT_EQ(updates()[0]->forceUpdate, c.forced);

    // A recommendation is made once a run; a forced update at every load.
    CloseAllPopups();
    // Loads the game data a second time within the same run, which is what tells a recommendation
    // from a forced update.
    Mvc::Facade::Instance().SendNotification(Notifications::QEL_LOAD_GAME_DATA);
    ASSERT_TRUE(RunUntil([&] { return Count("http", {{"path", GAME_LOAD}}) >= 2; }, 10));
    Frames(10);
    // The recorder is not cleared in between, so a forced update gives one popup per load, 2 in
    // total, while a recommendation stays at the 1 from the first load.
    EXPECT_EQ(updates().size(), c.forced ? 2u : 1u);
}

// In the Forced case both versions are newer than the build, and the popup is expected to name the
// minimum, 1.1, not the recommended 1.2. It also covers versions written with two parts against
// the build's three.
INSTANTIATE_TEST_SUITE_P(
    Versions, WorldMapVersionFlowTest,
    ::testing::Values(UpdateCase{"None", {}, "", false},
                      UpdateCase{"Recommended", {"app.androidVersionRecommended=1.2.0"}, "1.2.0", false},
                      UpdateCase{"Forced", {"app.androidVersionMinimum=1.1", "app.androidVersionRecommended=1.2"}, "1.1", true},
                      UpdateCase{"OlderMinimum", {"app.androidVersionMinimum=0.9.5"}, "", false}),
    [](const ::testing::TestParamInfo<UpdateCase>& pInfo) { return std::string(pInfo.param.name); });

}  // namespace
