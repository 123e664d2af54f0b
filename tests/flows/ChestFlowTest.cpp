// The treasure chest in the booted app against the real service: a member whose first world is
// cleared and entered taps its chest on the map, opens it, sees the tokens and entries counted,
// is credited the tokens times the service's multiplier and entered into the sweepstakes, and is
// back on the map; with the service gone after the map loaded, the chest still opens and counts,
// then the error dialog says the tokens could not be credited.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/api/ServiceErrorPopup.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/popups/PopupManager.h"
#include "app/sweeps/PopupChestUnlock.h"
#include "app/views/ViewManager.h"
#include "app/world/DestinationNode.h"
#include "app/world/ViewWorldMap.h"
#include "app/world/ViewWorldMapMediator.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "mvc/Facade.h"
#include "tests/flows/support/AppFlow.h"
#include "tests/support/MapQueries.h"

using namespace Obrin::QELWorld;
using namespace QelFlowTest;

namespace {

// The popups requested in a launch, with their tokens.
class ChestPopupRequests : public Mvc::Mediator {
public:
    ChestPopupRequests() : Mediator("ChestFlowTest.PopupRequests") {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP, Notifications::QEL_PLAYER_TOKEN_BALANCE};
    }
    void HandleNotification(Mvc::Notification& pNotification) override {
        if (auto token = pNotification.GetBody().As<PopupToken>()) {
            if (token->GetPopupName() != PopupName::PopupLoading) tokens.push_back(token);
        } else if (auto balance = pNotification.GetBody().As<TokenBalanceBody>()) {
            balances.push_back(balance->Response.balance);
        }
    }
    std::shared_ptr<PopupToken> Last(PopupName pName) const {
        for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
            if ((*it)->GetPopupName() == pName) return *it;
        return nullptr;
    }
    // The last error dialog of a failed service call ("Error!").
    std::shared_ptr<PopupModalToken> LastServiceError() const {
        for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
            if (auto modal = std::dynamic_pointer_cast<PopupModalToken>(*it); modal && modal->questionLabel == ServiceError::TITLE)
                return modal;
        return nullptr;
    }
    std::vector<std::shared_ptr<PopupToken>> tokens;
    std::vector<int> balances;
};

class ChestFlowTest : public AppFlow {
protected:
    std::vector<std::string> LaunchSettings() const override { return {"scaffold.viewAfterSplash=WorldMap"}; }

    // The seeded fully registered member (sweepstakes entries need full registration) with world
    // 1's five destinations cleared and entered, its chest not yet opened, signed in on the map.
    void OpenMapBeforeTheChest() {
        QelApiTest::Member member;
        member.Email = "player@qelworld.test";
        member.Password = "Explorer#2024";
        std::vector<QelApiTest::NodeProgress> nodes;
        for (int destination = 1; destination <= 5; ++destination) nodes.push_back({1, destination, true, true});
        std::string out;
        ASSERT_TRUE(_service->SetProgress(member.Email, nodes, &out)) << out;
        ASSERT_EQ(Account({"login", "--email", member.Email, "--password", member.Password, "--remember"}, &out), 0)
            << out;
        Launch([&] {
            _requests = std::make_shared<ChestPopupRequests>();
            Mvc::Facade::Instance().RegisterMediator(_requests);
            Engine::PlayerPrefs::SetInt(ViewWorldMap::HIW_SEEN, 1);
        });
        ASSERT_TRUE(RunUntil([&] {
            DestinationNode* chest = QelTest::MapChest(0);
            return ViewManager::CurrentViewName() == ViewName::WorldMap && !ViewManager::CurrentlyTransitioning() &&
                   chest && !chest->Locked() && !_requests->balances.empty();
        }));
        _balanceBefore = _requests->balances.back();
    }

    static PopupChestUnlock* OpenChest() {
        if (!PopupManager::Active()) return nullptr;
        for (IPopup* popup : PopupManager::Active()->OpenPopups())
            if (auto* chest = dynamic_cast<PopupChestUnlock*>(popup)) return chest;
        return nullptr;
    }
    static std::string TextAt(PopupChestUnlock* pChest, const std::string& pPath) {
        Engine::GameObject* node = pChest->gameObject()->Find(pPath);
        auto* text = node ? node->GetComponent<Engine::Text>() : nullptr;
        return text ? text->text() : "<none>";
    }

    // Taps the map's chest, waits for the popup to take its tap, taps it and runs until the
    // closing step; the chest popup.
    PopupChestUnlock* TapAndOpenTheChest() {
        DestinationNode* node = QelTest::MapChest(0);
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        node->gameObject()->Find("Button")->GetComponent<Engine::Button>()->onClick().Invoke();
        EXPECT_TRUE(RunUntil([] { return OpenChest() && OpenChest()->PositiveControl(); }, 10));
        PopupChestUnlock* chest = OpenChest();
        if (!chest) return nullptr;
        chest->PositiveControl()->onClick().Invoke();
        EXPECT_TRUE(RunUntil([] { return !OpenChest() || OpenChest()->CurrentStep() >= 3; }, 20));
        return OpenChest();
    }

    int CountRequests(const std::string& pLine) const {
        auto requests = Requests();
        return static_cast<int>(std::count(requests.begin(), requests.end(), pLine));
    }

    std::shared_ptr<ChestPopupRequests> _requests;
    int _balanceBefore = 0;
};

TEST_F(ChestFlowTest, OpeningTheChestCreditsItsTokensTimesTheMultiplierEntersTheSweepstakesAndReturnsToTheMap) {
    ASSERT_NO_FATAL_FAILURE(OpenMapBeforeTheChest());
    PopupChestUnlock* chest = TapAndOpenTheChest();
    ASSERT_NE(chest, nullptr);
    ASSERT_TRUE(chest->GameData());
    const int tokens = chest->AwardedTokens();
    const int d = chest->GameData()->d;
    EXPECT_GT(tokens, 0) << "world 1's chest awards tokens";
    EXPECT_EQ(TextAt(chest, "Counters/TokenCounter/Count"), PopupChestUnlock::CountText(tokens));
    EXPECT_EQ(TextAt(chest, "Counters/EntriesCounter/Count"), PopupChestUnlock::CountText(chest->AwardedEntries()));

    const int credited = Find("chest", "event", "credited");
    ASSERT_GE(credited, 0);
    const Json line = Trace()[static_cast<size_t>(credited)];
    EXPECT_EQ(line.value("tokens", 0.0), tokens * d);
    EXPECT_EQ(CountRequests("POST /v8/sbg/scoresubmit 200"), 1);
    EXPECT_EQ(CountRequests("POST /v8/game/start 200"), 1) << "the entry is sent";

    ASSERT_TRUE(RunUntil([] {
        return !OpenChest() && ViewManager::CurrentViewName() == ViewName::WorldMap && !ViewManager::CurrentlyTransitioning();
    }, 20));
    EXPECT_EQ(_requests->LastServiceError(), nullptr) << "no error dialog";
    EXPECT_TRUE(QelTest::MapChest(0) && QelTest::MapChest(0)->IsEntrySubmitted()) << "the map shows the chest entered";
    EXPECT_EQ(line.value("balance", 0.0), _balanceBefore + tokens * d) << "the member's balance grew by the credit";
}

TEST_F(ChestFlowTest, WithTheServiceGoneTheChestStillCountsThenSaysItsTokensWereNotCredited) {
    ASSERT_NO_FATAL_FAILURE(OpenMapBeforeTheChest());
    _service->Stop();
    PopupChestUnlock* chest = TapAndOpenTheChest();
    ASSERT_NE(chest, nullptr);
    EXPECT_FALSE(chest->GameData());
    EXPECT_EQ(TextAt(chest, "Counters/TokenCounter/Count"), PopupChestUnlock::CountText(chest->AwardedTokens()));
    EXPECT_EQ(TextAt(chest, "Counters/EntriesCounter/Count"), PopupChestUnlock::CountText(chest->AwardedEntries()));

    // (The connection manager says the servers are down on its own; the chest's dialog is its own.)
    ASSERT_TRUE(RunUntil([&] { return _requests->LastServiceError() != nullptr; }, 10));
    auto dialog = _requests->LastServiceError();
    EXPECT_EQ(dialog->detailsLabel, std::string(PopupChestUnlock::NOT_CREDITED_TEXT) + " " + ServiceError::CONNECTION_TEXT);
    EXPECT_EQ(CountRequests("POST /v8/game/start 200"), 0);

    // Its OK closes the chest and asks for the map.
    ASSERT_TRUE(dialog->ResponseCallback());
    dialog->ResponseCallback()(dialog);
    EXPECT_TRUE(RunUntil([] { return !OpenChest(); }, 10));
}

}  // namespace
