/*
 * Carries a round's result through a chain of service calls, each step started by the answer to
 * the one before: start, score, completion report, dialog. The start's answer is kept because it
 * supplies both the multiplier and the security token for the score; without it the round ends
 * locally with no submission. Popup callbacks hold a weak reference to the mediator, since they
 * can be answered after it has gone. The dialog waits for two flags, one here and one on the view,
 * so the order in which they are set does not matter.
 */
#include "app/game/ViewTokenTossMediator.h"

#include "app/api/AuthDataManager.h"
#include "app/api/ServiceErrorPopup.h"
#include "app/frame/RDebug.h"
#include "app/frame/ViewToken.h"
#include "app/game/ViewTokenToss.h"
#include "app/messages/AccountMessages.h"
#include "app/model/GameInfoTokenBody.h"
#include "app/model/WorldProgressData.h"
#include "engine/app/Trace.h"
#include "mvc/Facade.h"

namespace Obrin::QELWorld {

ViewTokenTossMediator::ViewTokenTossMediator(std::string pName, ViewTokenToss* pView)
    : ViewMediator(std::move(pName), pView) {}

ViewTokenToss* ViewTokenTossMediator::Round() const { return GetViewComponentAs<ViewTokenToss>(); }

// Both values must be non-empty. With either one missing the player counts as signed out, and the
// round is played without service calls.
bool ViewTokenTossMediator::SignedIn() {
    AuthDataManager* api = AuthDataManager::Instance();
    return !api->EMH().empty() && !api->GMT().empty();
}

void ViewTokenTossMediator::MarkInitialized() {
    if (ViewTokenToss* round = Round()) {
        // The flag must be set before the call, because the view passes a result on only once its
        // game is started. A round that finished while the start was still pending gets through
        // here.
        round->GameInitialized = true;
        round->GameComplete();
    }
}

PopupToken::OnResponse ViewTokenTossMediator::Answer(
    void (ViewTokenTossMediator::*pHandler)(std::shared_ptr<PopupToken>)) {
    // The callback captures a weak pointer found by name instead of this. If the mediator has been
    // destroyed by the time the popup is answered, lock() gives null and the answer is dropped.
    std::weak_ptr<Mvc::Mediator> self = Mvc::Facade::Instance().RetrieveMediator(GetName());
    return [self, pHandler](std::shared_ptr<PopupToken> pToken) {
        if (auto mediator = std::dynamic_pointer_cast<ViewTokenTossMediator>(self.lock()))
            ((*mediator).*pHandler)(std::move(pToken));
    };
}

// ---- start ----

void ViewTokenTossMediator::InitializeGame(int pGameId) {
    // A replay's new start must never submit against the previous start's security token.
    _loadResponseData.reset();
    // Signed out there is nothing to wait for, so the round is marked as started at once. The
    // start data stays empty, which later sends CompleteGame down its local branch.
    if (!SignedIn()) {
        MarkInitialized();
        return;
    }
    // -1 is the view's value before it has a game id. Nothing is requested and the round is not
    // marked as started.
    if (pGameId == -1) return;
    AuthDataManager* api = AuthDataManager::Instance();
    GameInitRequest request;
    request.Emh = api->EMH();
    request.Gmt = api->GMT();
    request.GameId = pGameId;
    request.DeviceType = DEVICE_TYPE;
    api->GameInit(request, RequestCallbackDelegate::ForMediator(
                               *this, [this](const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
                                   OnGameDataLoaded(pData, pSuccess, pDetails);
                               }));
}

void ViewTokenTossMediator::OnGameDataLoaded(const ApiData& pData, bool pSuccess, const FailureDetailsPtr&) {
    const GameInitResponse* response = pData.As<GameInitResponse>();
    // A success flag alone is not enough: the body must also have the expected type and carry
    // data, because the multiplier and the security token are read from it later.
    if (pSuccess && response && response->data) {
        _loadResponseData = response->data;
    } else {
        RDebug::LogError(pData ? "the game could not be started" : "the game start got no answer");
        std::weak_ptr<Mvc::Mediator> self = Mvc::Facade::Instance().RetrieveMediator(GetName());
        GenericErrorPopup(pData, [self](std::shared_ptr<PopupToken>) {
            if (auto mediator = std::dynamic_pointer_cast<ViewTokenTossMediator>(self.lock()))
                mediator->LoadWorldMap(nullptr);
        });
    }
    // Runs after a failed start as well, so the view is not left waiting for an answer. The start
    // data is then empty and the round scores locally.
    MarkInitialized();
}

// ---- end of a round ----

void ViewTokenTossMediator::CompleteGame(int, int pScore) {
    if (_loadResponseData) {
        // With 3 tokens earned and a multiplier of 5, the score is 15. It is also written to the
        // snapshot, which SubmitScore reads first.
        _score = pScore * _loadResponseData->d;
        if (_progressData) _progressData->TokensEarned = _score;
        Engine::Trace::Write("game", {{"event", std::string("score")},
                                      {"earned", static_cast<double>(pScore)},
                                      {"d", static_cast<double>(_loadResponseData->d)},
                                      {"score", static_cast<double>(_score)}});
        // Holds the dialog back until the completion report is answered; an earlier round may have
        // left the flag true.
        GameCompleteReady = false;
        SubmitScore();
        return;
    }
    // Without start data nothing is credited: 4 earned tokens still give 0. A failed tutorial (-1)
    // becomes -2, which stays distinct from the -1 written into the snapshot before a replay.
    _score = pScore == -1 ? -2 : 0;
    if (_progressData) _progressData->TokensEarned = _score;
    // No server step follows on this branch, so its half of the gate opens at once.
    // OpenGameOverModal tests the flag, so it has to be set first.
    GameCompleteReady = true;
    OpenGameOverModal();
}

void ViewTokenTossMediator::SubmitScore() {
    ++_scoreSubmitAttempts;
    if (!SignedIn() || !_loadResponseData) return;
    AuthDataManager* api = AuthDataManager::Instance();
    SubmitScoreRequest request;
    request.Emh = api->EMH();
    request.Gmt = api->GMT();
    request.OnlineAccountToken = api->GMT();
    request.GameId = _loadResponseData->game ? _loadResponseData->game->id : 0;
    request.SecurityToken = _loadResponseData->securityToken;
    // A retry comes through here again and sends the same score, since a failed attempt does not
    // change the snapshot.
    request.Score = _progressData ? _progressData->TokensEarned : _score;
    request.DeviceType = DEVICE_TYPE;
    api->SubmitScore(request,
                     RequestCallbackDelegate::ForMediator(
                         *this, [this](const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
                             OnScoreSubmitted(pData, pSuccess, pDetails);
                         }),
                     false);
}

void ViewTokenTossMediator::OnScoreSubmitted(const ApiData& pData, bool pSuccess, const FailureDetailsPtr&) {
    if (!SignedIn()) return;
    const SubmitScoreResponse* response = pData.As<SubmitScoreResponse>();
    if (pSuccess && response) {
        // Must be stored before CompleteGame(), which reads the credited tokens from it and stops
        // if it is empty.
        _prevSSR = *response;
        Engine::Trace::Write("game", {{"event", std::string("credited")},
                                      {"tokens", static_cast<double>(response->data ? response->data->tokens : 0)},
                                      {"balance", static_cast<double>(response->balance)}});
        CompleteGame();
        return;
    }
    _prevSSR.reset();
    // The counter was raised before sending, so failures at 1 and 2 send again and a failure at 3
    // gives up: three submissions in all.
    if (_scoreSubmitAttempts < MAX_SUBMIT_ATTEMPTS) {
        SubmitScore();
        return;
    }
    RDebug::LogError("the score could not be submitted");
    // The completion is still reported, but with no callback, so its answer opens no dialog. This
    // has to come before the snapshot is released, because the game id is read from it and would
    // otherwise be 0.
    RequestGameComplete(nullptr);
    _progressData.reset();
    // OpenGameOverModal normally clears the counter, but this path never reaches it, so the next
    // round's attempts are freed here.
    _scoreSubmitAttempts = 0;
    // The round is over and no dialog follows on this path: tell the player and go back to the map.
    std::weak_ptr<Mvc::Mediator> self = Mvc::Facade::Instance().RetrieveMediator(GetName());
    GenericErrorPopup({}, [self](std::shared_ptr<PopupToken>) {
        if (auto mediator = std::dynamic_pointer_cast<ViewTokenTossMediator>(self.lock()))
            mediator->LoadWorldMap(nullptr);
    });
}

void ViewTokenTossMediator::CompleteGame() {
    if (!SignedIn()) return;
    if (!_prevSSR) {
        RDebug::LogError("[PopupGameInfo] SSR is null, we should never get here");
        return;
    }
    // The service's figure replaces the local one: if 15 was submitted and 10 credited, the dialog
    // gets 10. An answer without data counts as 0.
    if (_progressData) _progressData->TokensEarned = _prevSSR->data ? _prevSSR->data->tokens : 0;
    RequestGameComplete(RequestCallbackDelegate::ForMediator(
        *this, [this](const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
            OnGameCompleteSubmitted(pData, pSuccess, pDetails);
        }));
}

void ViewTokenTossMediator::RequestGameComplete(RequestCallbackDelegate pCallback) {
    AuthDataManager* api = AuthDataManager::Instance();
    GameCompleteRequest request;
    request.Emh = api->EMH();
    request.Gmt = api->GMT();
    request.GameId = _progressData && _progressData->CurrentGame() ? _progressData->CurrentGame()->id : 0;
    api->GameComplete(request, std::move(pCallback));
}

void ViewTokenTossMediator::OnGameCompleteSubmitted(const ApiData&, bool, const FailureDetailsPtr&) {
    // Whatever the answer: the score is in, so the dialog may open.
    GameCompleteReady = true;
    OpenGameOverModal();
}

// ---- the game-complete dialog ----

void ViewTokenTossMediator::OpenGameOverModal() {
    ViewTokenToss* round = Round();
    // Returns silently while either half is unfinished, so it has to be called again after the
    // second flag is set.
    if (!GameCompleteReady || !round || !round->GameCompleteReady) return;
    OpenGameInfo(false);
    _scoreSubmitAttempts = 0;
}

void ViewTokenTossMediator::OpenGameInfo(bool pAlreadyIncremented) {
    auto body = std::make_shared<GameInfoTokenBody>();
    body->ProgressData = _progressData;
    body->SSR = _prevSSR;
    body->AlreadyIncremented = pAlreadyIncremented;
    // Only the first opening carries this callback. Closing the sweeps reopens the dialog with the
    // flag true and no callback, so the sequence cannot repeat itself.
    if (!pAlreadyIncremented) body->SweepsCallback = Answer(&ViewTokenTossMediator::OnSweepsClosed);
    auto token = std::make_shared<PopupToken>(PopupName::PopupGameInfo,
                                              Answer(&ViewTokenTossMediator::OnCompletePopupResponse));
    token->RequestBody = Mvc::Body(body);
    RequestPopup(token);
}

void ViewTokenTossMediator::OnSweepsClosed(std::shared_ptr<PopupToken>) {
    if (_progressData) _progressData->EntrySubmitted = true;
    OpenGameInfo(true);
}

void ViewTokenTossMediator::OnCompletePopupResponse(std::shared_ptr<PopupToken> pToken) {
    auto answer = pToken ? pToken->ResponseBody.As<PopupGameInfoToken>() : nullptr;
    // A missing or differently typed answer leaves everything as it is. Below, the map is tested
    // first, so it wins over a replay if both are asked for.
    if (!answer) return;
    if (answer->FinalView == ViewName::WorldMap) {
        LoadWorldMap(answer->ProgressData);
    } else if (answer->LoadGame) {
        // Clears the finished round's answer before the view restarts, so the replay cannot reach
        // its dialog with the old credit.
        _prevSSR.reset();
        if (_progressData) _progressData->TokensEarned = -1;
        if (ViewTokenToss* round = Round()) round->LoadGame();
    }
}

void ViewTokenTossMediator::LoadWorldMap(std::shared_ptr<WorldProgressData> pBody) {
    auto token = std::make_shared<ViewToken>(ViewName::WorldMap, ViewToken::Steps{});
    // The error paths pass null, and the map is then requested without a body.
    if (pBody) token->Body = Mvc::Body(std::move(pBody));
    RequestLoadView(token);
}

// ---- errors ----

void ViewTokenTossMediator::GenericErrorPopup(const ApiData& pData, PopupToken::OnResponse pCallback) {
    RequestPopup(ServiceErrorToken(pData, std::move(pCallback)));
}

}  // namespace Obrin::QELWorld
