// The destination dialog built from its shipped template: the mode its request chooses, the
// progress dots of the world, the buttons each mode shows, and the answers its buttons give.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/AnalyticsToken.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupLiteRegToken.h"
#include "app/frame/PopupToken.h"
#include "app/game/GameLibrary.h"
#include "app/game/GameProgressDot.h"
#include "app/game/PopupGameInfo.h"
#include "app/model/PopupEntryFlowToken.h"
#include "app/model/GameInfoTokenBody.h"
#include "app/model/WorldProgressData.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/layout/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "mvc/Facade.h"
#include "mvc/Mediator.h"

namespace Obrin::QELWorld {
namespace {

using N = Notifications;

// The notifications the dialog sends: analytics, popup requests, close requests, reloads.
class Recorder : public Mvc::Mediator {
public:
    Recorder() : Mvc::Mediator("PopupGameInfoTest.Recorder") {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {N::TRACK_EVENT, N::POPUP_MANAGER_REQUEST_LOAD_POPUP, N::POPUP_MANAGER_REQUEST_CLOSE_POPUP,
                N::QEL_LOAD_GAME_DATA};
    }
    void HandleNotification(Mvc::Notification& pNotification) override {
        const std::string& name = pNotification.GetName();
        if (name == N::TRACK_EVENT) {
            // A body of another type is left out of the list, so a test that counts events would
            // notice it as missing.
            if (auto event = pNotification.GetBody().As<AnalyticsToken>()) events.push_back(event);
        } else if (name == N::POPUP_MANAGER_REQUEST_LOAD_POPUP) {
            if (auto token = pNotification.GetBody().As<PopupToken>()) opened.push_back(token);
        } else if (name == N::POPUP_MANAGER_REQUEST_CLOSE_POPUP) {
            ++closes;
        } else {
            // Takes whatever is not named above, which is now just QEL_LOAD_GAME_DATA. A name
            // added to the interests needs its own branch, or it will be counted as a reload.
            ++reloads;
        }
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& event : events) names.push_back(event->Name);
        return names;
    }
    std::vector<std::shared_ptr<AnalyticsToken>> events;
    std::vector<std::shared_ptr<PopupToken>> opened;
    int closes = 0;
    int reloads = 0;
};

// A world of five destinations and the chest, seen from destination pNode.
std::shared_ptr<WorldProgressData> Snapshot(int pWorld, int pNode, int pLevel, int pTokens, bool pEntered) {
    auto data = std::make_shared<WorldProgressData>();
    data->WorldIndex = pWorld;
    data->NodeIndex = pNode;
    // Slots 0 to 4 are the destinations and slot 5 is the chest. The three lists need the same
    // length, since the dialog's dots are checked against them by index.
    data->IsComplete.assign(6, false);
    data->IsCleared.assign(6, false);
    data->IsChecked.assign(6, false);
    // Marks the slots before pNode as done in all three lists and leaves pNode itself open: 2
    // marks slots 0 and 1. pNode must not go above 6, the length of the lists.
    for (int i = 0; i < pNode; ++i) data->IsComplete[i] = data->IsCleared[i] = data->IsChecked[i] = true;
    data->CompletionLevel = pLevel;
    // In these tests -1 means that no game was played, -2 a lost tutorial, and zero or more the
    // tokens won in the game just finished.
    data->TokensEarned = pTokens;
    data->EntrySubmitted = pEntered;
    QelAction game;
    // Numbered from 1, so node 1 is "Forest Game 2".
    game.name = "Forest Game " + std::to_string(pNode + 1);
    data->NodeData = game;
    // Has a rules address but no facts address; the test of the links sets both itself.
    QelAction sweep;
    sweep.rulesUrl = "https://rules.example/1";
    data->SweepData = sweep;
    return data;
}

// Builds the dialog from its real template and records what it sends. Open hands it a request,
// Press clicks its buttons, and the answers arrive through the token's callback. One dialog is
// opened several times in some tests, with EnterStasis between two openings, as a pooled popup
// would be.
class PopupGameInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Resources::SetDataFolder(std::string(QEL_SOURCE_DIR) + "/data");
        Engine::RegisterUiComponents(Engine::ComponentRegistry::Instance());
        // Component types have to be registered before the template that uses them is
        // instantiated.
        GameLibrary().registerComponents();
        _recorder = std::make_shared<Recorder>();
        // Registered before anything is opened, because opening can already send events.
        Mvc::Facade::Instance().RegisterMediator(_recorder);
        std::string error;
        Engine::GameObject* object = Engine::Template::Instantiate("UI/Popups/PopupGameInfo", nullptr, &error);
        ASSERT_NE(object, nullptr) << error;
        _popup = object->GetComponent<PopupGameInfo>();
        ASSERT_NE(_popup, nullptr);
    }
    void TearDown() override {
        // Null when SetUp stopped early, since TearDown runs even then. Tests that end with
        // EnterStasis get a second call here, so the dialog has to accept being put away twice.
        if (_popup) _popup->EnterStasis();
        Mvc::Facade::Instance().RemoveMediator(_recorder->GetName());
        Engine::World::Instance().Reset();
        // The template cache outlives the world and is emptied separately, so the next test loads
        // its template anew.
        Engine::Template::ClearCache();
    }

    // Opens the dialog as the popup manager does, up to its input being on.
    void Open(std::shared_ptr<WorldProgressData> pData, bool pIncremented = false) {
        // Called when the dialog answers. An answer is stored as null if its body is not a
        // PopupGameInfoToken, which is why tests check the pointer as well as the count.
        _token = std::make_shared<PopupToken>(PopupName::PopupGameInfo, [this](std::shared_ptr<PopupToken> pToken) {
            answers.push_back(pToken->ResponseBody.As<PopupGameInfoToken>());
        });
        auto body = std::make_shared<GameInfoTokenBody>();
        body->ProgressData = std::move(pData);
        body->AlreadyIncremented = pIncremented;
        _token->RequestBody = Mvc::Body(body);
        // The request has to be complete by now, since the dialog takes its mode and data from the
        // token. A dialog that closes itself has already answered when AnimateIn returns.
        _popup->ExitStasis(_token, nullptr);
        _popup->AnimateIn();
    }
    bool Shown(const std::string& pPath) const {
        Engine::GameObject* node = _popup->gameObject()->Find("Panel/" + pPath);
        EXPECT_NE(node, nullptr) << pPath;
        // Asks for the whole chain of parents, so a button that is active inside a hidden panel
        // counts as not shown. A wrong path fails the test and gives false.
        return node && node->activeInHierarchy();
    }
    std::string TextOf(const std::string& pPath) const {
        Engine::GameObject* node = _popup->gameObject()->Find("Panel/" + pPath);
        auto* text = node ? node->GetComponent<Engine::Text>() : nullptr;
        // A missing node or component gives a marker instead of a crash, so the comparison in the
        // test fails and prints it.
        return text ? text->text() : "<none>";
    }
    void Press(const std::string& pPath) {
        Engine::GameObject* node = _popup->gameObject()->Find("Panel/" + pPath);
        ASSERT_NE(node, nullptr) << pPath;
        // Runs the button's click handlers directly, without pointer input. The check above leaves
        // only this function when it fails; the test itself goes on.
        node->GetComponent<Engine::Button>()->onClick().Invoke();
    }

    std::shared_ptr<Recorder> _recorder;
    PopupGameInfo* _popup = nullptr;
    std::shared_ptr<PopupToken> _token;
    // Grows over the whole test; Open does not clear it. After a second opening the new answer is
    // at index 1.
    std::vector<std::shared_ptr<PopupGameInfoToken>> answers;
};

// The mode test expects one of these to be visible and the other four hidden, so a new panel has
// to be added here to be covered.
const std::vector<std::string> PANELS = {"NodeMode", "GameOverMode", "SweepstakeMode", "PracticeMode",
                                         "PracticeCompleteMode"};

TEST_F(PopupGameInfoTest, TheRequestChoosesTheModeAndItsPanel) {
    struct Case {
        const char* what;
        int level, tokens;
        bool entered;
        PopupGameInfoMode mode;
        const char* panel;
        std::vector<std::string> events;
        bool refresh;  // closing asks the map to reload its game data
    };
    // Without member details a played game is practice (no account, not signed in automatically).
    // Opened from the map, closing needs no reload; after a game it does.
    const Case cases[] = {
        {"before a game", 0, -1, false, PopupGameInfoMode::NodeStart, "NodeMode", {"Location_Start"}, false},
        {"a cleared destination", 3, -1, false, PopupGameInfoMode::Sweepstakes, "SweepstakeMode", {}, false},
        {"after a guest's game", 0, 40, false, PopupGameInfoMode::Practice, "PracticeMode", {}, true},
        {"after a lost tutorial", 0, -2, false, PopupGameInfoMode::Practice, "PracticeMode", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before opening, because Location_Start is sent while the dialog opens.
        _recorder->events.clear();
        Open(Snapshot(0, 0, c.level, c.tokens, c.entered));
        EXPECT_EQ(_popup->Mode(), c.mode);
        for (const std::string& panel : PANELS) EXPECT_EQ(Shown(panel), panel == c.panel) << panel;
        EXPECT_EQ(_popup->RefreshOnClose(), c.refresh);
        EXPECT_EQ(_recorder->EventNames(), c.events);
        _popup->EnterStasis();
    }
}

TEST_F(PopupGameInfoTest, TheDestinationStartNamesItsGameAndWorldAndFormatsTheWorldsDetail) {
    // World index 2 and node 1 appear as "World 3" and "Forest Game 2", and the logo's number is
    // also the index plus one.
    Open(Snapshot(2, 1, 0, -1, false));
    ASSERT_EQ(_recorder->events.size(), 1u);
    EXPECT_EQ(_recorder->events[0]->Name, "Location_Start");
    EXPECT_EQ(*_recorder->events[0]->Parameters, (AnalyticsParams{{"Name", "Forest Game 2"}, {"World", "World 3"}}));
    EXPECT_EQ(TextOf("DetailText"),
              "Pull back, aim and toss your token into the cauldron between the dunes of Sunspire. "
              "The closer it lands, the more tokens you earn!");
    EXPECT_EQ(_popup->gameObject()->Find("Panel/Logo")->GetComponent<Engine::Image>()->sprite(), "Common/gameinfo_logo_3");

    // A pooled dialog opened again for another world still has its format.
    _popup->EnterStasis();
    // The detail text is a format filled in with the world's own words. If the dialog read the
    // format back from the text it had already filled, the dunes of Sunspire would still stand
    // here.
    Open(Snapshot(5, 0, 0, -1, false));
    EXPECT_EQ(TextOf("DetailText"),
              "Pull back, aim and toss your token into the cauldron high above the clouds of the Starfall Isles. "
              "The closer it lands, the more tokens you earn!");
}

TEST_F(PopupGameInfoTest, TheDotsShowTheWorldsProgressWithTheChestLast) {
    // Slots 0 and 1 come out done. The two lines below then set one list each, so a dot that reads
    // the wrong list shows up as a difference.
    auto data = Snapshot(0, 2, 0, -1, false);
    data->IsComplete[3] = true;  // played, not cleared, not entered
    data->IsChecked[5] = true;   // the chest's entry is in
    Open(data);
    const auto& dots = _popup->Dots();
    ASSERT_EQ(dots.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("dot " + std::to_string(i + 1));
        GameProgressDot* dot = dots[i].Get();
        ASSERT_NE(dot, nullptr);
        Engine::GameObject* object = dot->gameObject();
        EXPECT_EQ(object->parent(), _popup->gameObject()->Find("Panel/Progress"));
        // The layout follows the sibling order, so old dots or a wrong order of creation would
        // show here even with the right count.
        EXPECT_EQ(object->SiblingIndex(), i);
        const bool chest = i == 5;
        EXPECT_EQ(object->Find("DotShape")->activeSelf(), !chest);
        EXPECT_EQ(object->Find("ChestShape")->activeSelf(), chest);
        // Both shapes are set on every dot, though one of them is hidden, so these checks use
        // activeSelf. Slot 3 is complete but not checked: its DotShape/On is active, and so is
        // ChestShape/Off inside the hidden chest.
        EXPECT_EQ(object->Find("DotShape/On")->activeSelf(), data->IsComplete[i]);
        EXPECT_EQ(object->Find("DotShape/Off")->activeSelf(), !data->IsComplete[i]);
        EXPECT_EQ(object->Find("ChestShape/On")->activeSelf(), data->IsChecked[i]);
        EXPECT_EQ(object->Find("ChestShape/Check")->activeSelf(), data->IsChecked[i]);
        EXPECT_EQ(object->Find("ChestShape/Off")->activeSelf(), !data->IsChecked[i]);
    }

    // Opened again for a smaller world, the old dots are gone.
    _popup->EnterStasis();
    // Three slots make two destinations and a chest. The chest must be found as the last slot of
    // the list, here index 2, and not at a fixed place.
    auto small = Snapshot(1, 0, 0, -1, false);
    small->IsComplete.assign(3, false);
    small->IsCleared.assign(3, false);
    small->IsChecked.assign(3, false);
    Open(small);
    ASSERT_EQ(_popup->Dots().size(), 3u);
    EXPECT_TRUE(_popup->Dots()[2].Get()->ShowsChest());
    EXPECT_FALSE(_popup->Dots()[1].Get()->ShowsChest());
}

TEST_F(PopupGameInfoTest, EachModeShowsItsButtons) {
    struct Case {
        const char* what;
        PopupGameInfoMode mode;
        bool entered;
        std::vector<std::string> shown;
    };
    // Everything that a mode may show or hide, including CompleteDetail, which is no button. A
    // case names what it shows, and the rest of this list must be hidden.
    const std::vector<std::string> buttons = {
        "NodeMode/ButtonPlay",          "GameOverMode/ButtonContinue",      "GameOverMode/ButtonComplete",
        "GameOverMode/ButtonContinueToMenu", "GameOverMode/CompleteDetail", "SweepstakeMode/ButtonEnter",
        "PracticeMode/ButtonSignUp",    "PracticeMode/ButtonPractice",      "PracticeCompleteMode/ButtonPlayPractice",
        "ButtonClose"};
    const Case cases[] = {
        {"start", PopupGameInfoMode::NodeStart, false, {"NodeMode/ButtonPlay", "ButtonClose"}},
        // A cleared game without its entry: on to the sweepstakes; the completion text hides.
        {"complete, entry open", PopupGameInfoMode::NodeComplete, false, {"GameOverMode/ButtonContinue", "ButtonClose"}},
        // Entered already: only the way back.
        {"complete, entered", PopupGameInfoMode::NodeComplete, true,
         {"GameOverMode/ButtonComplete", "GameOverMode/ButtonContinueToMenu", "ButtonClose"}},
        {"sweepstakes", PopupGameInfoMode::Sweepstakes, false, {"SweepstakeMode/ButtonEnter", "ButtonClose"}},
        {"practice", PopupGameInfoMode::Practice, false,
         {"PracticeMode/ButtonSignUp", "PracticeMode/ButtonPractice", "ButtonClose"}},
        {"practice complete", PopupGameInfoMode::PracticeComplete, false,
         {"PracticeCompleteMode/ButtonPlayPractice", "ButtonClose"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(Snapshot(0, 0, 0, -1, c.entered));
        // Open has already chosen a mode from the snapshot, so this is a change of mode on an open
        // dialog. It has to hide what the first mode showed as well as show its own controls.
        _popup->SetMode(c.mode);
        for (const std::string& button : buttons) {
            bool expected = std::find(c.shown.begin(), c.shown.end(), button) != c.shown.end();
            EXPECT_EQ(Shown(button), expected) << button;
        }
        _popup->EnterStasis();
    }
}

TEST_F(PopupGameInfoTest, TheLinksFollowTheSweepstakesAddresses) {
    struct Case {
        const char* rules;
        const char* facts;
        bool sweep;
    };
    // The two links are independent: one address alone shows one link. The last case has both
    // addresses but loses its SweepData, and both links must hide.
    const Case cases[] = {{"r", "f", true}, {"r", "", true}, {"", "f", true}, {"", "", true}, {"r", "f", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("rules '") + c.rules + "' facts '" + c.facts + "'" + (c.sweep ? "" : " no sweepstakes"));
        auto data = Snapshot(0, 0, 0, -1, false);
        // The addresses are written before SweepData may be reset below; writing through it
        // afterwards would use an empty value.
        data->SweepData->rulesUrl = c.rules;
        data->SweepData->factsUrl = c.facts;
        if (!c.sweep) data->SweepData.reset();
        Open(data);
        // The first character of the address serves as the test for an empty one, as it is the
        // closing zero there.
        EXPECT_EQ(Shown("Links/ButtonRules"), c.sweep && *c.rules);
        EXPECT_EQ(Shown("Links/ButtonFacts"), c.sweep && *c.facts);
        _popup->EnterStasis();
    }
}

TEST_F(PopupGameInfoTest, PlayAnswersTheTokenTossOnce) {
    auto data = Snapshot(0, 0, 0, -1, false);
    Open(data);
    // Drops the Location_Start sent on opening, so that the list below holds just what the button
    // causes.
    _recorder->events.clear();
    Press("NodeMode/ButtonPlay");
    Press("NodeMode/ButtonPlay");
    ASSERT_EQ(answers.size(), 1u) << "the second tap finds the buttons unbound";
    ASSERT_NE(answers[0], nullptr);
    EXPECT_EQ(answers[0]->FinalView, ViewName::TokenToss);
    EXPECT_TRUE(answers[0]->LoadGame);
    // Compares pointers, not contents. A copy would fail, and changes made by the next view would
    // not reach the map's data.
    EXPECT_EQ(answers[0]->ProgressData, data) << "the very snapshot the map handed in";
    EXPECT_EQ(_recorder->EventNames(), std::vector<std::string>{"TokenGame_Start"});
    EXPECT_EQ(*_recorder->events[0]->Parameters, (AnalyticsParams{{"Name", "Forest Game 1"}, {"World", "World 1"}}));
    EXPECT_EQ(_recorder->closes, 1);
    // Opened before a game, so closing asks for no reload. The close request above is sent once
    // despite two taps.
    EXPECT_EQ(_recorder->reloads, 0);
}

TEST_F(PopupGameInfoTest, AMembersClearedGameIsRecordedAndLeadsOnToTheSweepstakes) {
    // Node 4 is the last destination before the chest in slot 5. It is open, at level 0, with 35
    // tokens from the game just played.
    auto data = Snapshot(0, 4, 0, 35, false);
    Open(data);
    _recorder->events.clear();
    // Set by hand, because without member details a played game opens in practice mode.
    _popup->SetMode(PopupGameInfoMode::NodeComplete);
    // The dialog writes the result into the snapshot it was given: the level goes from 0 to 3 and
    // slot 4 becomes complete and cleared. Whoever shares this snapshot sees the change.
    EXPECT_EQ(data->CompletionLevel, 3);
    EXPECT_TRUE(data->IsComplete[4]);
    EXPECT_TRUE(data->IsCleared[4]);
    EXPECT_EQ(TextOf("GameOverMode/Tokens/TokenText"), "35");
    // The chest is not cleared, so only the destination's completion is reported.
    EXPECT_EQ(_recorder->EventNames(), std::vector<std::string>{"TokenGame_LocationComplete"});
    EXPECT_TRUE(_popup->RefreshOnClose());

    // Moves on inside the same dialog. No answer is given yet, so the one counted after closing is
    // the first.
    Press("GameOverMode/ButtonContinue");
    EXPECT_EQ(_popup->Mode(), PopupGameInfoMode::Sweepstakes);
    EXPECT_TRUE(Shown("SweepstakeMode"));
    EXPECT_FALSE(Shown("GameOverMode"));

    // Closing here declines the sweepstakes and asks the map for its game data again.
    _recorder->events.clear();
    Press("ButtonClose");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->FinalView, ViewName::WorldMap);
    EXPECT_FALSE(answers[0]->LoadGame);
    EXPECT_EQ(_recorder->EventNames(), std::vector<std::string>{"Sweep_Decline"});
    // This event carries the bare number "1", while the start events carry "World 1". Reports that
    // match on the text depend on the difference.
    EXPECT_EQ(_recorder->events[0]->Parameters->at("World"), "1");
    EXPECT_EQ(_recorder->reloads, 1);
}

TEST_F(PopupGameInfoTest, AnAlreadyRecordedCompletionIsNotRecordedAgain) {
    auto data = Snapshot(0, 1, 0, 20, false);
    // The flag says that the result is already in the data. Level 0 and the open slot 1 must then
    // stay as they are, or one game would be counted twice.
    Open(data, /*pIncremented=*/true);
    _popup->SetMode(PopupGameInfoMode::NodeComplete);
    EXPECT_EQ(data->CompletionLevel, 0);
    EXPECT_FALSE(data->IsCleared[1]);
}

TEST_F(PopupGameInfoTest, TheLastNodeClearedAndEnteredReportsTheWholeWorld) {
    struct Case {
        bool allEntered;
        const char* event;
    };
    for (const Case& c : {Case{true, "AllComplete_AllLocations"}, Case{false, "TokenGame_AllLocations_Complete"}}) {
        SCOPED_TRACE(c.event);
        // Node 5 is the chest's slot, so slots 0 to 4 are done in all three lists. The next two
        // lines finish slot 5 and let its entry decide between the two events.
        auto data = Snapshot(0, 5, 0, 10, true);
        data->IsComplete[5] = data->IsCleared[5] = true;
        data->IsChecked[5] = c.allEntered;
        // Passed as already counted, so the level stays at 0 and no completion of a single
        // location is added to the event list.
        Open(data, true);
        _recorder->events.clear();
        _popup->SetMode(PopupGameInfoMode::NodeComplete);
        EXPECT_EQ(_recorder->EventNames(), (std::vector<std::string>{c.event})) << "level 0: no location complete";
        _popup->EnterStasis();
    }
}

TEST_F(PopupGameInfoTest, AClearedAndEnteredDestinationClosesItselfOnceShownAskingForAReload) {
    // Level 3 with the entry submitted leaves nothing to choose, so the answer comes during Open
    // without a button being pressed.
    Open(Snapshot(0, 0, 3, -1, true));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->FinalView, ViewName::WorldMap);
    // The events were not cleared after opening, so this also shows that no Location_Start was
    // sent. The answer, event and reload match those of pressing the close button in sweepstakes
    // mode.
    EXPECT_EQ(_recorder->EventNames(), std::vector<std::string>{"Sweep_Decline"});
    EXPECT_EQ(_recorder->reloads, 1);
    EXPECT_EQ(_recorder->closes, 1);
}

TEST_F(PopupGameInfoTest, TheEntryAndSignUpHandOverToTheirPopups) {
    // Level 3 without an entry opens in sweepstakes mode, the one that has the enter button.
    auto data = Snapshot(0, 0, 3, -1, false);
    Open(data);
    Press("SweepstakeMode/ButtonEnter");
    ASSERT_EQ(_recorder->opened.size(), 1u);
    EXPECT_EQ(_recorder->opened[0]->GetPopupName(), PopupName::PopupEntryFlow);
    auto entry = _recorder->opened[0]->RequestBody.As<PopupEntryFlowToken>();
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->bonusPath);
    // The entry popup gets the same snapshot object, so what it changes there is visible to the
    // other holders.
    EXPECT_EQ(entry->progressData, data);
    ASSERT_EQ(answers.size(), 1u);
    // The dialog answers for itself as well, with no view to go to, because the popup it has just
    // requested comes next.
    EXPECT_EQ(answers[0]->FinalView, ViewName::NONE);

    _popup->EnterStasis();
    // A static member that outlives dialogs and tests. Emptying it makes sure that the value read
    // below was set by this press.
    PopupGameInfo::LiteRegAccessPath.clear();
    Open(Snapshot(0, 0, 0, 12, false));
    ASSERT_EQ(_popup->Mode(), PopupGameInfoMode::Practice);
    EXPECT_EQ(TextOf("PracticeMode/Header"), "GREAT JOB!");
    EXPECT_EQ(TextOf("PracticeMode/Details"), "Why not get rewarded for it?");
    Press("PracticeMode/ButtonSignUp");
    // The recorder's list is not cleared between the two openings, so the sign-up request is the
    // second entry, as is its answer further down.
    ASSERT_EQ(_recorder->opened.size(), 2u);
    // The sign-up state sits in a token class of its own, not in the request body, so the recorded
    // base pointer has to be cast to reach it.
    auto signUp = std::dynamic_pointer_cast<PopupLiteRegToken>(_recorder->opened[1]);
    ASSERT_NE(signUp, nullptr);
    EXPECT_EQ(signUp->state, LiteRegState::SignUp);
    EXPECT_EQ(PopupGameInfo::LiteRegAccessPath, "LocationSelect");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1]->FinalView, ViewName::NONE);
}

TEST_F(PopupGameInfoTest, ALostTutorialIsPraisedAndPractisedAgain) {
    // The value -2 marks the lost tutorial. It opens the same practice panel as the 12 tokens in
    // the test above, but with its own header and details.
    Open(Snapshot(0, 0, 0, -2, false));
    EXPECT_EQ(TextOf("PracticeMode/Header"), "NICE WORK!");
    EXPECT_EQ(TextOf("PracticeMode/Details"), "You should have the hang of it!");
    // Emptied after opening, so that the check at the end covers the button press alone.
    _recorder->events.clear();
    Press("PracticeMode/ButtonPractice");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->FinalView, ViewName::TokenToss);
    EXPECT_TRUE(answers[0]->LoadGame);
    EXPECT_TRUE(_recorder->events.empty()) << "practice again sends no event";
}

}  // namespace
}  // namespace Obrin::QELWorld
