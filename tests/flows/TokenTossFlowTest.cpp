// The token toss round in the booted app against the real service: a member's game is started,
// its score (the round's tokens times the service's multiplier) submitted and the game completed
// before the game-complete dialog opens, in whichever order the start and the result come; a
// replay starts anew; a failed start and three failed submissions show the error, whose OK leads
// back to the map; an unrecognised player practises with the tutorial and makes no game request,
// and a member meets the tutorial card at the second world's first game before a normal round.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/frame/ViewToken.h"
#include "app/game/Cauldron.h"
#include "app/game/PopupGameInfo.h"
#include "app/game/PopupTokenFtux.h"
#include "app/game/PowerMeter.h"
#include "app/game/Token.h"
#include "app/game/ViewTokenToss.h"
#include "app/game/ViewTokenTossMediator.h"
#include "app/model/GameInfoTokenBody.h"
#include "app/model/WorldProgressData.h"
#include "app/popups/PopupManager.h"
#include "app/views/ViewManager.h"
#include "app/world/DestinationNode.h"
#include "app/world/ViewWorldMap.h"
#include "app/world/ViewWorldMapMediator.h"
#include "app/world/WorldContainer.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTree.h"
#include "mvc/Facade.h"
#include "tests/flows/support/AppFlow.h"
#include "tests/support/MapQueries.h"
#include "tests/support/Pointer.h"

using namespace Obrin::QELWorld;
using namespace QelFlowTest;

namespace {

// The popup requests of a launch and the balances the map received.
class RoundWatch : public Mvc::Mediator {
public:
    RoundWatch() : Mediator("TokenTossFlowTest.RoundWatch") {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP, Notifications::QEL_PLAYER_TOKEN_BALANCE};
    }
    // Sorts by the type of the body, not by the notification's name, and ignores other bodies.
    // Loading popups are left out because they come with requests and carry no answer the tests
    // need.
    void HandleNotification(Mvc::Notification& pNotification) override {
        if (auto token = pNotification.GetBody().As<PopupToken>()) {
            if (token->GetPopupName() != PopupName::PopupLoading) popups.push_back(token);
        } else if (auto balance = pNotification.GetBody().As<TokenBalanceBody>()) {
            balances.push_back(balance->Response.balance);
        }
    }
    // Searches from the newest entry backwards, so a popup shown twice gives its latest token.
    // Null means it has not been requested yet, which is what the waiting loops test for.
    std::shared_ptr<PopupToken> Last(PopupName pName) const {
        for (auto it = popups.rbegin(); it != popups.rend(); ++it)
            if ((*it)->GetPopupName() == pName) return *it;
        return nullptr;
    }
    // Holding the tokens by shared pointer keeps them usable for an answer later in the test, as
    // with the error dialog that is answered after another popup has come.
    std::vector<std::shared_ptr<PopupToken>> popups;
    // In order of arrival, so back() is the latest balance. It is empty until the first one comes,
    // and tests that read back() wait for that first.
    std::vector<int> balances;
};

class TokenTossFlowTest : public AppFlow {
protected:
    std::vector<std::string> LaunchSettings() const override { return {"scaffold.viewAfterSplash=WorldMap"}; }

    static ViewWorldMap* Map() { return QelTest::CurrentMap(); }
    // Null while no view manager is active or another view is in front, so callers can poll it
    // during the change from the map to the round.
    static ViewTokenToss* Round() {
        ViewManager* views = ViewManager::Active();
        return views ? dynamic_cast<ViewTokenToss*>(views->CurrentView()) : nullptr;
    }
    int CountRequests(const std::string& pPath) const {
        int count = 0;
        // The comparison adds 0 or 1 per trace line. The status is not looked at, so failed
        // attempts count as well, and the total runs over the whole trace, so a replay adds to the
        // first game's numbers.
        for (const Json& line : Trace())
            count += line.value("kind", "") == "http" && line.value("path", "") == pPath;
        return count;
    }

    // A fresh member (with pCompleteWorlds worlds done at the service) signed in and on the map,
    // the first destination of world pWorld open; the how-it-works card seen before.
    void OpenMapAsMember(const std::string& pName, int pCompleteWorlds = 0, int pWorld = 0) {
        QelApiTest::Member member = _service->SignUp(QelApiTest::UniqueEmail(pName));
        std::string out;
        // The progress is set at the service before the launch, so that the game data the map
        // loads already has those worlds done and the wanted destination open.
        if (pCompleteWorlds > 0) {
            ASSERT_TRUE(_service->CompleteWorlds(member.Email, pCompleteWorlds, &out)) << out;
        }
        ASSERT_EQ(Account({"login", "--email", member.Email, "--password", member.Password, "--remember"}, &out), 0)
            << out;
        // The watch is registered in the launch callback so that it hears the popup requests and
        // balances of the start. Registering it after the launch could miss the first balance.
        Launch([&] {
            _watch = std::make_shared<RoundWatch>();
            Mvc::Facade::Instance().RegisterMediator(_watch);
            Engine::PlayerPrefs::SetInt(ViewWorldMap::HIW_SEEN, 1);
        });
        // The node exists before it is open, so being unlocked is waited for too, and a view
        // change still running must end before the test loads another view.
        ASSERT_TRUE(RunUntil([pWorld] {
            DestinationNode* first = QelTest::MapNode(pWorld, 0);
            return first && !first->Locked() && !ViewManager::CurrentlyTransitioning();
        }));
    }

    // A member signed in on the map; the round is loaded for world 1's first destination and its
    // game started at the service.
    void StartRound() {
        // An ASSERT inside a helper returns from that helper only. Wrapping the call stops the
        // caller as well, instead of letting it go on with a null map or round.
        ASSERT_NO_FATAL_FAILURE(OpenMapAsMember("toss"));
        // Guarantees at least one entry for tests that take balances.back() as the balance before
        // the round.
        ASSERT_TRUE(RunUntil([&] { return !_watch->balances.empty(); }, 10));
        ASSERT_NO_FATAL_FAILURE(LoadRound());
        // GameInitialized alone is not enough, since the view may still be in transition when the
        // start has answered.
        ASSERT_TRUE(RunUntil([] { return Round() && Round()->GameInitialized && !ViewManager::CurrentlyTransitioning(); }, 20));
        ASSERT_EQ(Round()->CauldronCount(), 1) << "a member's round places its cauldron at once";
    ASSERT_FALSE(Round()->HazardMap().Empty()) << "the world's hazard map is read from its sprite";
        ASSERT_FALSE(Round()->IsFtux());
    }

    // Loads the round for the first destination of world pWorld from the map in front.
    void LoadRound(int pWorld = 0) {
        WorldContainer* world = Map()->World(pWorld);
        // The round works on this same object, not a copy, so the tests can read its TokensEarned
        // from _progress after the round and compare the pointer in the dialog's body.
        _progress = world->GetProgressData(world->GetNode(0));
        ASSERT_TRUE(_progress && _progress->NodeData);
        auto token = std::make_shared<ViewToken>(ViewName::TokenToss, ViewToken::Steps{});
        token->Body = Mvc::Body(_progress);
        Mvc::Facade::Instance().SendNotification(Notifications::VIEW_MANAGER_LOAD_VIEW, Mvc::Body(token));
    }
    // Answers the popup as its player would, with pBody as the answer.
    static void Answer(const std::shared_ptr<PopupToken>& pToken, Mvc::Body pBody = {}) {
        ASSERT_TRUE(pToken && pToken->ResponseCallback());
        // The answer has to be in the token before the callback runs, because the callback is
        // handed nothing but the token.
        pToken->ResponseBody = std::move(pBody);
        pToken->ResponseCallback()(pToken);
    }
    // Adds up start, submission and completion, so a sum of 0 shows that a round made none of the
    // three.
    int GameRequests() const {
        return CountRequests("/v8/game/init") + CountRequests("/v8/sbg/scoresubmit") + CountRequests("/v8/game/complete");
    }

    std::shared_ptr<RoundWatch> _watch;
    std::shared_ptr<WorldProgressData> _progress;
};

TEST_F(TokenTossFlowTest, AMembersRoundIsCreditedTimesTheMultiplierBeforeTheGameCompleteDialog) {
    ASSERT_NO_FATAL_FAILURE(StartRound());
    ViewTokenToss* round = Round();
    ViewTokenTossMediator* mediator = round->GetMediator();
    ASSERT_TRUE(mediator->LoadResponseData());
    // The multiplier comes from the service and may differ, so expected values are computed from
    // it. With a multiplier of 2, ring 2 gives 3 * 2 = 6 tokens, and a balance of 100 becomes 106.
    const int d = mediator->LoadResponseData()->d;
    ASSERT_GE(d, 1);
    const int before = _watch->balances.back();

    // Reports the landing directly, without a throw. Across these tests ring 0 earns 5, ring 1
    // earns 4, ring 2 earns 3 and ring 6 earns nothing.
    round->OnPointsEarned(2, 0);  // ring 2: 3 tokens before the multiplier
    EXPECT_EQ(round->EarnedTokens(), 3);
    ASSERT_TRUE(RunUntil([&] { return _watch->Last(PopupName::PopupGameInfo) != nullptr; }, 20));

    auto requests = Requests();
    // A line that is not found gives requests.size(). The check that complete is below that size,
    // followed by init < score < complete, therefore proves all three present and in order.
    auto at = [&](const std::string& pLine) {
        return std::find(requests.begin(), requests.end(), pLine) - requests.begin();
    };
    auto init = at("POST /v8/game/init 200"), score = at("POST /v8/sbg/scoresubmit 200"),
         complete = at("POST /v8/game/complete 200");
    ASSERT_LT(complete, static_cast<long>(requests.size()));
    EXPECT_LT(init, score);
    EXPECT_LT(score, complete);
    EXPECT_EQ(CountRequests("/v8/sbg/scoresubmit"), 1);

    EXPECT_EQ(mediator->Score(), 3 * d);
    const auto& ssr = mediator->PreviousSubmission();
    ASSERT_TRUE(ssr && ssr->data);
    EXPECT_EQ(ssr->data->tokens, 3 * d);
    EXPECT_EQ(ssr->balance, before + 3 * d) << "the member's balance grew by the credited tokens";
    // The progress holds the credited amount after the multiplier, not the 3 tokens the round
    // itself counted.
    EXPECT_EQ(_progress->TokensEarned, ssr->data->tokens);
    auto body = _watch->Last(PopupName::PopupGameInfo)->RequestBody.As<GameInfoTokenBody>();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->ProgressData, _progress);
    EXPECT_TRUE(body->SSR);
}

// A real throw into the cauldron: the cauldron is moved onto the point a straight pull lands on,
// and the landing drops the token in (ring 0: 5 tokens before the multiplier, the goal sound).
TEST_F(TokenTossFlowTest, AThrowIntoTheCauldronScoresFiveBeforeTheMultiplierAndPlaysTheGoalSound) {
    ASSERT_NO_FATAL_FAILURE(StartRound());
    ViewTokenToss* round = Round();
    Obrin::QELWorld::Token* token = round->GetToken();
    Cauldron* cauldron = round->GetCauldron(0);
    ASSERT_TRUE(token && cauldron);
    Engine::Vec2 rest = token->InitialAnchor();
    // The pull goes 120 units straight down from the token's rest, keeping x, so the throw has no
    // sideways part.
    Engine::Vec2 pull{rest.x, rest.y - 120};
    // This first update is only there to learn where such a pull would land. The cauldron is then
    // moved to that point and the same pull is applied again, now with the cauldron in its new
    // place.
    round->OnUpdateTokenPosition(0.7f, pull);
    Engine::Vec2 target = token->ThrowTarget();
    cauldron->gameObject()->rect().anchoredPosition = {target.x, target.y, 0};
    // The position was written straight into the rect, so the change has to be announced before
    // anything relies on the new layout.
    Engine::GameObject::MarkChanged();
    round->OnUpdateTokenPosition(0.7f, pull);
    // Confirms the set-up before the throw: if the target lay outside the rim, a missing score
    // would say nothing about scoring.
    ASSERT_TRUE(Obrin::QELWorld::Token::PointWithinEllipse(cauldron->GetRimSize(), token->ThrowTarget()));

    round->OnTokenThrown();
    // OnTokenThrown() only starts the flight; PointsScored turns true when the landing has been
    // counted, some frames later.
    ASSERT_TRUE(RunUntil([&] { return round->PointsScored; }, 10));
    EXPECT_EQ(round->EarnedTokens(), 5);
    bool goalSound = false;
    for (const Json& line : Trace())
        goalSound |= line.value("kind", "") == "audio" && line.value("action", "") == "play" &&
                     line.value("clip", "") == "token-hits-goal";
    EXPECT_TRUE(goalSound) << "a cauldron hit plays the goal sound";
    // The score is compared after the completion request, when the submission before it has been
    // made.
    ASSERT_TRUE(RunUntil([&] { return CountRequests("/v8/game/complete") == 1; }, 20));
    EXPECT_EQ(round->GetMediator()->Score(), 5 * round->GetMediator()->LoadResponseData()->d);
}

TEST_F(TokenTossFlowTest, WithTheServiceGoneThreeFailedSubmissionsEndInTheErrorDialogThatLeadsToTheMap) {
    ASSERT_NO_FATAL_FAILURE(StartRound());
    // Stopped only after StartRound(), so the game has a valid start and it is the submissions
    // that fail. A service stopped earlier would take the path of the failed start.
    _service->Stop();
    Round()->OnPointsEarned(0, 0);
    ASSERT_TRUE(RunUntil(
        [&] {
            // The cast gives null both when no such popup has come and when the token is of
            // another type, so the condition can be polled from the first frame. The long limit
            // leaves room for all the attempts.
            auto modal = std::dynamic_pointer_cast<PopupModalToken>(_watch->Last(PopupName::PopupModal));
            return modal && modal->questionLabel == "Error!";
        },
        60));
    // Failed requests are in the trace too, so this counts attempts: the third failure ends them
    // and brings the dialog.
    EXPECT_EQ(CountRequests("/v8/sbg/scoresubmit"), 3);
    EXPECT_EQ(_watch->Last(PopupName::PopupGameInfo), nullptr) << "no game-complete dialog on this path";
    auto modal = std::dynamic_pointer_cast<PopupModalToken>(_watch->Last(PopupName::PopupModal));
    EXPECT_EQ(modal->detailsLabel, ViewTokenTossMediator::ERROR_TEXT);
    EXPECT_EQ(modal->buttonLabelPositive, "OK");

    ASSERT_TRUE(modal->ResponseCallback());
    // The token is handed back without a response body; pressing OK needs no further answer to
    // lead to the map.
    modal->ResponseCallback()(modal);
    EXPECT_TRUE(RunUntil([] { return ViewManager::CurrentViewName() == ViewName::WorldMap; }, 20));
}

TEST_F(TokenTossFlowTest, AReplayStartsANewGameAtTheServiceWithANewCauldron) {
    ASSERT_NO_FATAL_FAILURE(StartRound());
    ViewTokenToss* round = Round();
    // Kept only to compare addresses after the replay; it must not be used once the round has
    // placed a new cauldron.
    Cauldron* first = round->GetCauldron(0);
    round->OnPointsEarned(6, 0);  // beyond every ring: nothing earned, the game still ends
    EXPECT_EQ(round->EarnedTokens(), 0);
    ASSERT_TRUE(RunUntil([&] { return _watch->Last(PopupName::PopupGameInfo) != nullptr; }, 20));
    ASSERT_EQ(CountRequests("/v8/game/init"), 1);

    // The answer that asks for a replay: the same progress object with LoadGame set.
    auto again = std::make_shared<PopupGameInfoToken>();
    again->ProgressData = _progress;
    again->LoadGame = true;
    Answer(_watch->Last(PopupName::PopupGameInfo), Mvc::Body(again));
    // No frame is stepped between the answer and these checks, so the reset happens inside the
    // callback: TokensEarned goes back to -1, start and submission are cleared and one new
    // cauldron stands there. A leftover start would let a new result be submitted against the
    // finished game.
    EXPECT_EQ(_progress->TokensEarned, -1);
    EXPECT_FALSE(round->GetMediator()->LoadResponseData()) << "the used start is forgotten before the new one answers";
    EXPECT_FALSE(round->GetMediator()->PreviousSubmission());
    ASSERT_EQ(round->CauldronCount(), 1);
    EXPECT_NE(round->GetCauldron(0), first);
    // True again only when the second start has been dealt with, which is why the count of start
    // requests is read after this wait.
    ASSERT_TRUE(RunUntil([&] { return round->GameInitialized; }, 10));
    EXPECT_EQ(CountRequests("/v8/game/init"), 2);
    EXPECT_TRUE(round->GetMediator()->LoadResponseData());
    EXPECT_EQ(Round(), round) << "the replay stays in the view";

    // The replay's throw for real: pulled straight down from the token's rest and let go.
    Obrin::QELWorld::Token* token = round->GetToken();
    ASSERT_NE(token, nullptr);
    Engine::Vec2 rest = token->InitialAnchor();
    round->OnUpdateTokenPosition(0.7f, {rest.x, rest.y - 120});
    round->OnTokenThrown();
    EXPECT_TRUE(token->IsThrowing());
    ASSERT_TRUE(RunUntil([&] { return round->PointsScored; }, 10));
    // Counts include the first game, so 2 here means one completion for each of the two rounds.
    ASSERT_TRUE(RunUntil([&] { return CountRequests("/v8/game/complete") == 2; }, 20));
    EXPECT_EQ(CountRequests("/v8/sbg/scoresubmit"), 2);
}

TEST_F(TokenTossFlowTest, AnUnrecognisedPlayerPractisesWithTheTutorialAndNoGameRequests) {
    // No account command runs before this launch, so nobody is signed in and the round becomes a
    // practice round.
    Launch([&] {
        _watch = std::make_shared<RoundWatch>();
        Mvc::Facade::Instance().RegisterMediator(_watch);
        Engine::PlayerPrefs::SetInt(ViewWorldMap::HIW_SEEN, 1);
    });
    // Only the existence of the first node is waited for, not its being open as in
    // OpenMapAsMember(), because there is no member's game data here.
    ASSERT_TRUE(RunUntil([] {
        ViewWorldMap* map = Map();
        return map && map->World(0) && map->World(0)->GetNode(0) && !ViewManager::CurrentlyTransitioning();
    }));
    ASSERT_NO_FATAL_FAILURE(LoadRound());
    ASSERT_TRUE(RunUntil(
        [&] { return Round() && !ViewManager::CurrentlyTransitioning() && _watch->Last(PopupName::PopupTokenFtux); }, 20));
    ViewTokenToss* round = Round();
    ASSERT_NE(round, nullptr);
    EXPECT_TRUE(round->IsFtux());
    EXPECT_TRUE(round->GameInitialized) << "no server game is needed";
    EXPECT_EQ(round->CauldronCount(), 0) << "the cauldron waits for the card";
    auto card = _watch->Last(PopupName::PopupTokenFtux)->RequestBody.As<PopupFtuxToken>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->World, 0);
    // The card needs no answer body; calling its callback is enough, and the cauldron is there
    // straight afterwards without a frame in between.
    Answer(_watch->Last(PopupName::PopupTokenFtux));
    ASSERT_EQ(round->CauldronCount(), 1);

    // Two throws near the cauldron give the next throw; the third without a ring 0 ends the game.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        // Ring 1 is a near miss in the tutorial. On attempts 1 and 2 PointsScored stays false and
        // the next landing may be reported only after the meter allows a throw again; attempt 3
        // ends the game.
        round->OnPointsEarned(1, 0);
        if (attempt < 3) {
            EXPECT_FALSE(round->PointsScored);
            ASSERT_TRUE(RunUntil([&] { return round->Meter()->CanThrow; }, 10)) << "the token is reset after the rings";
        }
    }
    EXPECT_TRUE(round->PointsScored);
    ASSERT_TRUE(RunUntil([&] { return _watch->Last(PopupName::PopupGameInfo) != nullptr; }, 20));
    // Negative values are states, not amounts: -1 is what a replay resets to and -2 marks the
    // failed tutorial, while 0 and above are tokens.
    EXPECT_EQ(_progress->TokensEarned, -2) << "a failed tutorial";
    EXPECT_EQ(GameRequests(), 0);
}

TEST_F(TokenTossFlowTest, AResultBeforeTheStartAnswersIsSubmittedOnceTheStartIsIn) {
    ASSERT_NO_FATAL_FAILURE(OpenMapAsMember("early"));
    ASSERT_NO_FATAL_FAILURE(LoadRound());
    // StartRound() cannot be used here because it waits for the start's answer. The wait ends as
    // soon as the view has settled with its cauldron, which does not depend on that answer.
    ASSERT_TRUE(RunUntil([] { return Round() && !ViewManager::CurrentlyTransitioning() && Round()->CauldronCount() == 1; }, 20));
    ViewTokenToss* round = Round();
    // Guards the premise: if the start had already answered, the rest would only repeat the
    // ordinary order.
    ASSERT_FALSE(round->GameInitialized) << "the start is still on its way";
    round->OnPointsEarned(1, 0);
    // The round takes the result at once, but the submission is held back until the start's data
    // is in, as the count of 0 on the next line shows.
    EXPECT_TRUE(round->PointsScored);
    EXPECT_EQ(CountRequests("/v8/sbg/scoresubmit"), 0) << "nothing to submit against yet";
    ASSERT_TRUE(RunUntil([&] { return _watch->Last(PopupName::PopupGameInfo) != nullptr; }, 20));
    EXPECT_EQ(CountRequests("/v8/sbg/scoresubmit"), 1);
    // Ring 1 is worth 4 tokens, so the early result is multiplied like any other once the
    // multiplier is known; with a multiplier of 3 the score would be 12.
    EXPECT_EQ(round->GetMediator()->Score(), 4 * round->GetMediator()->LoadResponseData()->d);
}

TEST_F(TokenTossFlowTest, AFailedStartShowsTheErrorAndTheRoundEndsWithoutTheService) {
    ASSERT_NO_FATAL_FAILURE(OpenMapAsMember("nostart"));
    // The first balance is awaited before the stop, so the map already has its data and the
    // failure hits the start of the round.
    ASSERT_TRUE(RunUntil([&] { return !_watch->balances.empty(); }, 10));
    _service->Stop();
    ASSERT_NO_FATAL_FAILURE(LoadRound());
    // GameInitialized turns true after a failed start as well. Code that needs the service's game
    // must look at LoadResponseData(), which stays empty in that case.
    ASSERT_TRUE(RunUntil([] { return Round() && Round()->GameInitialized; }, 30));
    auto modal = std::dynamic_pointer_cast<PopupModalToken>(_watch->Last(PopupName::PopupModal));
    ASSERT_TRUE(modal);
    EXPECT_EQ(modal->questionLabel, "Error!");
    EXPECT_FALSE(Round()->GetMediator()->LoadResponseData());

    // The round can still be finished: its result takes the path without the service.
    Round()->OnPointsEarned(0, 0);
    ASSERT_TRUE(RunUntil([&] { return _watch->Last(PopupName::PopupGameInfo) != nullptr; }, 20));
    // Ring 0 would be worth 5 tokens, but nothing is credited without the service, so the progress
    // ends at 0.
    EXPECT_EQ(_progress->TokensEarned, 0);
    EXPECT_EQ(CountRequests("/v8/sbg/scoresubmit"), 0);
    // The error dialog is answered last, after the round has finished behind it, and its OK must
    // still lead to the map.
    Answer(modal);
    EXPECT_TRUE(RunUntil([] { return ViewManager::CurrentViewName() == ViewName::WorldMap; }, 20));
}

TEST_F(TokenTossFlowTest, TheSecondWorldsFirstGameShowsAMemberTheCardThenANormalRound) {
    ASSERT_NO_FATAL_FAILURE(OpenMapAsMember("world2", /*pCompleteWorlds=*/1, /*pWorld=*/1));
    ASSERT_NO_FATAL_FAILURE(LoadRound(1));
    // The map's indices start at 0 while NodeData counts from 1: World(1) with node 0 is world 2,
    // destination 1.
    ASSERT_EQ(_progress->NodeData->world, 2);
    ASSERT_EQ(_progress->NodeData->destination, 1);
    ASSERT_TRUE(RunUntil(
        [&] { return Round() && !ViewManager::CurrentlyTransitioning() && _watch->Last(PopupName::PopupTokenFtux); }, 20));
    ViewTokenToss* round = Round();
    // The card does not make this a practice round. IsFtux() stays false, so the game is started
    // at the service and its result submitted.
    EXPECT_FALSE(round->IsFtux()) << "a member's round";
    EXPECT_EQ(round->WorldIndex(), 1);
    EXPECT_EQ(_watch->Last(PopupName::PopupTokenFtux)->RequestBody.As<PopupFtuxToken>()->World, 1);
    Answer(_watch->Last(PopupName::PopupTokenFtux));
    // As in practice, the cauldron is placed by the answer to the card, whereas in a member's
    // round without a card it is there at once.
    ASSERT_EQ(round->CauldronCount(), 1);
    ASSERT_TRUE(RunUntil([&] { return round->GameInitialized; }, 10));
    // Even a landing on ring 4 finishes the round, unlike in practice, where a near miss gives
    // another throw.
    round->OnPointsEarned(4, 0);  // one throw ends a member's game
    ASSERT_TRUE(RunUntil([&] { return _watch->Last(PopupName::PopupGameInfo) != nullptr; }, 20));
    EXPECT_EQ(CountRequests("/v8/sbg/scoresubmit"), 1);
}

// The whole way of a first game: a real throw ends the round, CONTINUE on the game-complete dialog
// leads on to its sweepstakes offer, whose close goes back to the map; the map reloads the game
// data and shows the destination cleared and the next one open.
TEST_F(TokenTossFlowTest, AFirstGamePlayedToItsEndClearsTheDestinationAndOpensTheNextOnTheMap) {
    ASSERT_NO_FATAL_FAILURE(StartRound());
    ViewTokenToss* round = Round();
    Obrin::QELWorld::Token* token = round->GetToken();
    ASSERT_NE(token, nullptr);
    Engine::Vec2 rest = token->InitialAnchor();
    round->OnUpdateTokenPosition(0.7f, {rest.x, rest.y - 120});
    round->OnTokenThrown();
    ASSERT_TRUE(token->IsThrowing());

    // Looks the dialog up afresh on each call and does not keep a pointer, since the popup may
    // close between frames. Null means it is not open, which the last check of the test relies on.
    auto dialog = [] {
        PopupManager* popups = PopupManager::Active();
        if (popups)
            for (IPopup* popup : popups->OpenPopups())
                if (auto* info = dynamic_cast<PopupGameInfo*>(popup)) return info;
        return static_cast<PopupGameInfo*>(nullptr);
    };
    // Requires the button to be active in the hierarchy, so a tap on a hidden control fails here
    // with its path. The ASSERT leaves only the lambda, hence the wrapped calls below.
    auto tap = [&](const char* pPath) {
        Engine::GameObject* button = dialog() ? dialog()->gameObject()->Find(pPath) : nullptr;
        ASSERT_TRUE(button && button->activeInHierarchy()) << pPath;
        QelTest::TapObject(button);
    };
    // The dialog exists before it accepts input, so a tap made as soon as it appears could be
    // lost.
    ASSERT_TRUE(RunUntil([&] { return dialog() && dialog()->InteractionsEnabled(); }, 30));
    EXPECT_EQ(dialog()->Mode(), PopupGameInfoMode::NodeComplete);
    EXPECT_EQ(CountRequests("/v8/game/complete"), 1) << "the game is complete at the service before the dialog";

    ASSERT_NO_FATAL_FAILURE(tap("Panel/GameOverMode/ButtonContinue"));
    ASSERT_TRUE(RunUntil([&] { return dialog() && dialog()->Mode() == PopupGameInfoMode::Sweepstakes; }, 5));
    // Taken just before the dialog is closed, so a higher count later proves a load made on the
    // return to the map and not one from the launch.
    const int loads = CountRequests("/v8/game/load");
    ASSERT_NO_FATAL_FAILURE(tap("Panel/ButtonClose"));

    auto node = [](int pIndex) { return QelTest::MapNode(0, pIndex); };
    // All conditions must hold in the same frame: the map in front and settled, a new load
    // requested and the second node open. The load count alone would be met when the request is
    // traced, before the nodes have changed.
    ASSERT_TRUE(RunUntil(
        [&] {
            return ViewManager::CurrentViewName() == ViewName::WorldMap && !ViewManager::CurrentlyTransitioning() &&
                   CountRequests("/v8/game/load") > loads && node(1) && !node(1)->Locked();
        },
        30))
        << "the map reloads the game data and opens the second destination";
    EXPECT_EQ(node(0)->IsComplete(), 3);
    EXPECT_FALSE(node(0)->Locked());
    EXPECT_EQ(dialog(), nullptr);
}

}  // namespace
