// The destination dialog over the booted map against the real service: a tap on world 1's first
// destination opens it before a game with the world's dots, and PLAY sends the map on to the
// token toss with the destination's snapshot.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/frame/Notifications.h"
#include "app/frame/ViewToken.h"
#include "app/game/GameProgressDot.h"
#include "app/game/PopupGameInfo.h"
#include "app/model/WorldProgressData.h"
#include "app/popups/PopupManager.h"
#include "app/views/ViewManager.h"
#include "app/world/DestinationNode.h"
#include "app/world/ViewWorldMap.h"
#include "app/world/WorldContainer.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTree.h"
#include "mvc/Facade.h"
#include "mvc/Mediator.h"
#include "tests/flows/support/AppFlow.h"
#include "tests/support/MapQueries.h"
#include "tests/support/Pointer.h"

using namespace Obrin::QELWorld;
using namespace QelFlowTest;

namespace {

// Every view the launch asks for, with its token.
class ViewRequests : public Mvc::Mediator {
public:
    ViewRequests() : Mediator("GameInfoFlowTest.ViewRequests") {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {Notifications::VIEW_MANAGER_LOAD_VIEW};
    }
    void HandleNotification(Mvc::Notification& pNotification) override {
        if (auto token = pNotification.GetBody().As<ViewToken>()) tokens.push_back(token);
    }
    std::vector<std::shared_ptr<ViewToken>> tokens;
};

class GameInfoFlowTest : public AppFlow {
protected:
    std::vector<std::string> LaunchSettings() const override { return {"scaffold.viewAfterSplash=WorldMap"}; }

    static ViewWorldMap* Map() { return QelTest::CurrentMap(); }
    static DestinationNode* Node(int pWorld, int pIndex) { return QelTest::MapNode(pWorld, pIndex); }
    static PopupGameInfo* Dialog() {
        PopupManager* popups = PopupManager::Active();
        if (!popups) return nullptr;
        for (IPopup* popup : popups->OpenPopups())
            if (auto* dialog = dynamic_cast<PopupGameInfo*>(popup)) return dialog;
        return nullptr;
    }
    // A press and release at the object's centre, routed by the event system.
    void Tap(Engine::GameObject* pObject) {
        ASSERT_NE(pObject, nullptr);
        QelTest::TapObject(pObject);
        _app->StepFrame();
        _app->StepFrame();
    }
};

TEST_F(GameInfoFlowTest, TheFirstDestinationsDialogOpensBeforeAGameAndPlayGoesOnToTheTokenToss) {
    auto views = std::make_shared<ViewRequests>();
    // The how-it-works card and the first-visit overlay have been seen on this device.
    Launch([&] {
        Mvc::Facade::Instance().RegisterMediator(views);
        Engine::PlayerPrefs::SetInt(ViewWorldMap::HIW_SEEN, 1);
        Engine::PlayerPrefs::SetInt(ViewWorldMap::SEEN_FTUX_KEY, 1);
    });
    ASSERT_TRUE(RunUntil([] {
        DestinationNode* first = Node(0, 0);
        return ViewManager::CurrentViewName() == ViewName::WorldMap && !ViewManager::CurrentlyTransitioning() && first &&
               !first->Locked() && !first->IsUnlocking();
    }));

    Tap(Node(0, 0)->gameObject()->Find("Button"));
    ASSERT_TRUE(RunUntil([] { return Dialog() && Dialog()->InteractionsEnabled(); }, 5));
    PopupGameInfo* dialog = Dialog();
    EXPECT_EQ(dialog->Mode(), PopupGameInfoMode::NodeStart);
    EXPECT_TRUE(dialog->gameObject()->Find("Panel/NodeMode")->activeInHierarchy());
    EXPECT_FALSE(dialog->gameObject()->Find("Panel/GameOverMode")->activeInHierarchy());
    // A fresh member of world 1: five dark destination dots and the closed chest.
    const auto& dots = dialog->Dots();
    ASSERT_EQ(static_cast<int>(dots.size()), Map()->World(0)->GetNodeCount());
    for (size_t i = 0; i < dots.size(); ++i) {
        SCOPED_TRACE("dot " + std::to_string(i + 1));
        Engine::GameObject* dot = dots[i].Get()->gameObject();
        EXPECT_EQ(dots[i].Get()->ShowsChest(), i + 1 == dots.size());
        EXPECT_FALSE(dot->Find("DotShape/On")->activeSelf());
        EXPECT_FALSE(dot->Find("ChestShape/On")->activeSelf());
    }
    ASSERT_NE(dialog->ProgressData(), nullptr);
    EXPECT_EQ(dialog->ProgressData()->WorldIndex, 0);
    EXPECT_EQ(dialog->ProgressData()->NodeIndex, 0);

    std::shared_ptr<WorldProgressData> snapshot = dialog->ProgressData();
    views->tokens.clear();
    Tap(dialog->gameObject()->Find("Panel/NodeMode/ButtonPlay"));
    ASSERT_TRUE(RunUntil([&] { return !views->tokens.empty(); }, 5));
    EXPECT_EQ(views->tokens[0]->GetViewName(), ViewName::TokenToss);
    EXPECT_EQ(views->tokens[0]->Body.As<WorldProgressData>(), snapshot) << "the dialog's snapshot goes with the view";
    EXPECT_TRUE(RunUntil([] { return Dialog() == nullptr; }, 5)) << "the dialog closes";
    Mvc::Facade::Instance().RemoveMediator(views->GetName());
}

}  // namespace
