// The world map in the booted app against the real service: the game data it opens with, the
// worlds a member's progress reveals, the newest destination's daily unlock animation across the
// map's midnight, the how-it-works card and the answers to taps.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/Notifications.h"
#include "app/frame/PopupLiteRegToken.h"
#include "app/frame/PopupToken.h"
#include "app/views/ViewManager.h"
#include "app/world/DestinationNode.h"
#include "app/world/LockAnimationController.h"
#include "app/world/PageScroll.h"
#include "app/world/ViewWorldMap.h"
#include "app/world/WorldContainer.h"
#include "engine/core/RectLayout.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTree.h"
#include "mvc/Facade.h"
#include "tests/flows/support/AppFlow.h"

using namespace Obrin::QELWorld;
using namespace QelFlowTest;

namespace {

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
        return {Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP};
    }
    void HandleNotification(Mvc::Notification& pNotification) override {
        if (auto token = pNotification.GetBody().As<PopupToken>())
            if (token->GetPopupName() != PopupName::PopupLoading) tokens.push_back(token);
    }
    int Count(PopupName pName) const {
        int count = 0;
        for (const auto& token : tokens) count += token->GetPopupName() == pName;
        return count;
    }
    std::vector<std::shared_ptr<PopupToken>> tokens;
};

class WorldMapFlowTest : public AppFlow {
protected:
    std::vector<std::string> LaunchSettings() const override {
        std::vector<std::string> sets{"scaffold.viewAfterSplash=WorldMap"};
        if (!_utcStart.empty()) sets.push_back("clock.utcStart=" + _utcStart);
        return sets;
    }

    // A launch as a new process of the app: the map's run-wide state starts over.
    void LaunchMap(bool pHowItWorksSeen = false) {
        ViewWorldMap::LatestUnlockedWorldIndex = -1;
        ViewWorldMap::FtuxOverlaySeen = false;
        PageScroll::Clear();
        Launch([&] {
            _requests = std::make_shared<PopupRequests>();
            Mvc::Facade::Instance().RegisterMediator(_requests);
            if (pHowItWorksSeen) Engine::PlayerPrefs::SetInt(ViewWorldMap::HIW_SEEN, 1);
        });
    }

    static ViewWorldMap* Map() {
        ViewManager* views = ViewManager::Active();
        return views ? dynamic_cast<ViewWorldMap*>(views->CurrentView()) : nullptr;
    }
    static DestinationNode* Node(int pWorld, int pIndex) {
        ViewWorldMap* map = Map();
        WorldContainer* world = map ? map->World(pWorld) : nullptr;
        return world ? world->GetNode(pIndex) : nullptr;
    }
    static DestinationNode* Chest(int pWorld) {
        ViewWorldMap* map = Map();
        WorldContainer* world = map ? map->World(pWorld) : nullptr;
        return world ? world->GetNode(world->GetNodeCount() - 1) : nullptr;
    }

    // The map is current and settled, and the first walk has unlocked world 1's first node.
    bool RunToMap(double pSeconds = 60) {
        return RunUntil(
            [] {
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
        Engine::Vec2 at = Engine::UiTree::ScreenCenter(pNode->gameObject()->Find("Button"));
        Engine::PointerEvent down;
        down.action = Engine::PointerAction::Down;
        down.position = at;
        Engine::PointerEvent up = down;
        up.action = Engine::PointerAction::Up;
        Engine::EventSystem::Instance().InjectPointer(down);
        Engine::EventSystem::Instance().InjectPointer(up);
        Frames(2);
    }
    // The node's button clicked wherever the node is (on or off the screen, under a popup).
    void Click(DestinationNode* pNode) {
        ASSERT_NE(pNode, nullptr);
        Engine::GameObject* button = pNode->gameObject()->Find("Button");
        ASSERT_NE(button, nullptr);
        button->GetComponent<Engine::Button>()->onClick().Invoke();
        Frames(2);
    }
    void CloseAllPopups() {
        Mvc::Facade::Instance().SendNotification(Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL);
        Frames(60);
    }

    // Trace lines of a kind whose members all hold the given texts.
    int Count(const std::string& pKind, const std::vector<std::pair<std::string, std::string>>& pFields) const {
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

    std::string _utcStart;
    std::shared_ptr<PopupRequests> _requests;
};

TEST_F(WorldMapFlowTest, AFreshInstallLoadsTheGameDataBeforeTheMapIsReadyWithOnlyTheFirstDestinationOpen) {
    LaunchMap();
    ASSERT_TRUE(RunToMap());

    // The answer to the game-data load comes before the map reports itself ready.
    int ready = FindNotification(Notifications::VIEW_MANAGER_VIEW_READY, "'WorldMap'");
    ASSERT_GE(ready, 0);
    auto lines = Trace();
    int load = -1;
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
        for (int i = 0; i < world->GetNodeCount(); ++i)
            EXPECT_EQ(world->GetNode(i)->Locked(), !(w == 0 && i == 0)) << "world " << w + 1 << " node " << i + 1;
    }
    EXPECT_EQ(map->World(0)->GetNewestNode(), Node(0, 0));
    EXPECT_EQ(map->WorldLocked(), (std::vector<bool>{false, true, true, true, true, true}));
    EXPECT_EQ(map->MusicName(), "world01-map-music");

    // The how-it-works card opens on the install's first map, and not on the next.
    EXPECT_EQ(_requests->Count(PopupName::PopupFirstTime), 1);
    ASSERT_TRUE(RunUntil([&] { return Count("popup", {{"name", "PopupFirstTime"}, {"event", "open"}}) > 0; }, 5));

    LaunchMap();
    ASSERT_TRUE(RunToMap());
    EXPECT_EQ(_requests->Count(PopupName::PopupFirstTime), 0);
    EXPECT_EQ(Count("notification", {{"name", Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP},
                                     {"value", "PopupFirstTime"}}),
              0);
}

TEST_F(WorldMapFlowTest, AnUnrecognisedPlayerTapsThroughTheFirstVisitOverlayThenMeetsTheLocks) {
    LaunchMap(/*pHowItWorksSeen=*/true);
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
    ASSERT_LT(overlay->alpha(), 1.0f) << "the fade-in ended before the tap was tried";
    EXPECT_TRUE(_requests->tokens.empty());
    EXPECT_TRUE(overlay->gameObject()->activeSelf());

    // Once fully in, a tap elsewhere is ignored and the first destination's tap goes through the
    // overlay's hole: the overlay fades out, then the tap opens that destination.
    ASSERT_TRUE(RunToMap());
    ASSERT_TRUE(RunUntil([&] { return overlay->alpha() >= 1.0f && !Node(0, 0)->IsUnlocking(); }, 5));
    Click(Node(0, 1));
    EXPECT_TRUE(_requests->tokens.empty());
    Tap(Node(0, 0));
    ASSERT_TRUE(RunUntil([&] { return !overlay->gameObject()->activeSelf(); }, 1));
    Frames(2);
    ASSERT_EQ(_requests->tokens.size(), 1u);
    EXPECT_EQ(_requests->tokens[0]->GetPopupName(), PopupName::PopupGameInfo);
    EXPECT_TRUE(ViewWorldMap::FtuxOverlaySeen);
    EXPECT_TRUE(map->Scroll()->DragEnabled);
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
        int before = Count("popup", {{"name", "PopupModal"}, {"event", "open"}, {"title", c.title}, {"text", c.text}});
        Click(c.node);
        EXPECT_TRUE(RunUntil(
            [&] {
                return Count("popup", {{"name", "PopupModal"}, {"event", "open"}, {"title", c.title}, {"text", c.text}}) >
                       before;
            },
            3));
        CloseAllPopups();
    }
    EXPECT_EQ(_requests->Count(PopupName::PopupLiteReg), 0) << "unrecognised players may play";
}

}  // namespace
