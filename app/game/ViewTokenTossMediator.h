#pragma once
// The token toss view's presenter: starts the destination's game at the service, turns the
// round's result into a score (times the service's multiplier), submits it with up to three
// attempts, reports the game complete, opens the game-complete dialog once both it and the
// view's end-of-round animation are done, and acts on the dialog's answer (the map or a replay).
// A player without a member token plays without the service.
#include <memory>
#include <optional>
#include <string>

#include "app/api/RequestCallbackDelegate.h"
#include "app/api/ServiceErrorPopup.h"
#include "app/frame/PopupToken.h"
#include "app/messages/GameMessages.h"
#include "app/views/ViewMediator.h"

namespace Obrin::QELWorld {

class ViewTokenToss;
class WorldProgressData;

class ViewTokenTossMediator : public ViewMediator {
public:
    static constexpr int MAX_SUBMIT_ATTEMPTS = 3;
    static constexpr const char* DEVICE_TYPE = "mobile";
    static constexpr const char* ERROR_TITLE = ServiceError::TITLE;
    static constexpr const char* ERROR_TEXT = ServiceError::CONNECTION_TEXT;

    ViewTokenTossMediator(std::string pName, ViewTokenToss* pView);

    // The destination's snapshot; the mediator writes the tokens earned and the entry into it.
    void SetProgressData(std::shared_ptr<WorldProgressData> pData) { _progressData = std::move(pData); }
    const std::shared_ptr<WorldProgressData>& ProgressData() const { return _progressData; }

    void InitializeGame(int pGameId);
    // The round's earned tokens (-1: a failed tutorial); pGameId is not used.
    void CompleteGame(int pGameId, int pScore);
    void OpenGameOverModal();
    void SubmitScore();
    void CompleteGame();
    // pData: the failed answer, or none.
    void GenericErrorPopup(const ApiData& pData, PopupToken::OnResponse pCallback);

    void OnGameDataLoaded(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails);
    void OnScoreSubmitted(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails);
    void OnGameCompleteSubmitted(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails);
    void OnSweepsClosed(std::shared_ptr<PopupToken> pToken);
    void OnCompletePopupResponse(std::shared_ptr<PopupToken> pToken);

    const std::optional<QelData>& LoadResponseData() const { return _loadResponseData; }
    const std::optional<SubmitScoreResponse>& PreviousSubmission() const { return _prevSSR; }
    int Score() const { return _score; }
    int ScoreSubmitAttempts() const { return _scoreSubmitAttempts; }

    // The server part of the game's end is done.
    bool GameCompleteReady = false;

private:
    ViewTokenToss* Round() const;
    static bool SignedIn();
    // The view's game is started (on the service or without it): the round may end.
    void MarkInitialized();
    void RequestGameComplete(RequestCallbackDelegate pCallback);
    void LoadWorldMap(std::shared_ptr<WorldProgressData> pBody);
    // A popup answer that reaches this mediator while it is still registered.
    PopupToken::OnResponse Answer(void (ViewTokenTossMediator::*pHandler)(std::shared_ptr<PopupToken>));
    void OpenGameInfo(bool pAlreadyIncremented);

    std::shared_ptr<WorldProgressData> _progressData;
    std::optional<QelData> _loadResponseData;
    int _score = 0;
    int _scoreSubmitAttempts = 0;
    std::optional<SubmitScoreResponse> _prevSSR;
};

}  // namespace Obrin::QELWorld
