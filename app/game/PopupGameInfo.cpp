/*
 * Runs the dialog that offers a world's game, shows its result and leads on to the sweepstakes
 * entry. ExitStasis takes the progress snapshot from the request, resets what a pooled dialog kept
 * from its last opening, fills in dots, texts and images, and lets ChooseMode pick the panel. The
 * button handlers either change the mode or end in CloseGameInfoModal, which stores the answer in
 * the token before it is sent. The snapshot is shared by pointer, so changes made here are seen by
 * its other holders.
 */
#include "app/game/PopupGameInfo.h"

#include <algorithm>

#include "app/api/AuthDataManager.h"
#include "app/frame/Constants.h"
#include "app/frame/Mediator.h"
#include "app/frame/PopupLiteRegToken.h"
#include "app/frame/RDebug.h"
#include "app/frame/RegistrationAccess.h"
#include "app/game/GameProgressDot.h"
#include "app/model/PopupEntryFlowToken.h"
#include "app/game/PopupGameInfoMediator.h"
#include "app/model/GameInfoTokenBody.h"
#include "app/model/WorldProgressData.h"
#include "app/net/CachedImageManager.h"
#include "app/ui/WebViewHandler.h"
#include "engine/layout/FieldBinder.h"
#include "engine/layout/Template.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"

namespace Obrin::QELWorld {

bool PopupGameInfo::Configure(const Engine::Props& pProps, std::string*) {
    // Both lists are indexed by WorldIndex, so their entries must stay in world order. Clearing
    // them keeps a second configuration from appending.
    _gameLogos.clear();
    for (const Engine::Props& logo : pProps.Array("gameLogos")) _gameLogos.push_back(logo.AsString());
    _gameDetailText.clear();
    for (const Engine::Props& text : pProps.Array("gameDetailText")) _gameDetailText.push_back(text.AsString());
    _dotTemplate = pProps.Child("dotTemplate");
    return true;
}

void PopupGameInfo::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_rulesButton", _rulesButton);
    pBinder.Bind("_factsButton", _factsButton);
    pBinder.Bind("_closeButton", _closeButton);
    pBinder.Bind("_playNowButton", _playNowButton);
    pBinder.Bind("_playNowPracticeButton", _playNowPracticeButton);
    pBinder.Bind("_sweepEntryButton", _sweepEntryButton);
    pBinder.Bind("_continueButton", _continueButton);
    pBinder.Bind("_continueToMenuButton", _continueToMenuButton);
    pBinder.Bind("_completeButton", _completeButton);
    pBinder.Bind("_signUpButton", _signUpButton);
    pBinder.Bind("_practiceButton", _practiceButton);
    pBinder.Bind("_progressContainer", _progressContainer);
    pBinder.Bind("_tokenText", _tokenText);
    pBinder.Bind("_detailText", _detailText);
    pBinder.Bind("_completeDetailText", _completeDetailText);
    pBinder.Bind("_practiceHeaderText", _practiceHeaderText);
    pBinder.Bind("_practiceDetailsText", _practiceDetailsText);
    pBinder.Bind("_headerImage", _headerImage);
    pBinder.Bind("_tileImage", _tileImage);
    pBinder.Bind("_gameLogo", _gameLogo);
    pBinder.Bind("_nodeMode", _nodeMode);
    pBinder.Bind("_gameOverMode", _gameOverMode);
    pBinder.Bind("_sweepstakeMode", _sweepstakeMode);
    pBinder.Bind("_practiceMode", _practiceMode);
    pBinder.Bind("_practiceCompleteMode", _practiceCompleteMode);
}

void PopupGameInfo::Awake() {
    Popup::Awake();
    // The layout's text is the format; kept aside so that a pooled dialog opened again still has
    // its placeholder after the first formatting replaced the text.
    if (Engine::Text* text = _detailText.Get()) _detailFormat = text->text();
    // Each entry pairs the address of a button field with its handler; BindButtons and
    // UnbindButtons both work from this one table. A new button needs an entry here as well as in
    // DeclareFields.
    _bindings = {{&_rulesButton, &PopupGameInfo::OnRulesButton},
                 {&_factsButton, &PopupGameInfo::OnFactsButton},
                 {&_closeButton, &PopupGameInfo::OnCloseButtonSelected},
                 {&_completeButton, &PopupGameInfo::OnContinueToExit},
                 {&_playNowButton, &PopupGameInfo::OnPlayButtonSelected},
                 {&_sweepEntryButton, &PopupGameInfo::OnEntryButtonSelected},
                 {&_continueButton, &PopupGameInfo::OnContinueSelected},
                 {&_continueToMenuButton, &PopupGameInfo::OnContinueToExit},
                 {&_signUpButton, &PopupGameInfo::OnSignUpSelected},
                 {&_practiceButton, &PopupGameInfo::OnPracticeSelected},
                 {&_playNowPracticeButton, &PopupGameInfo::OnPlayButtonSelected}};
}

std::shared_ptr<PopupMediator> PopupGameInfo::CreateMediator() {
    return Mediator::Create<PopupGameInfoMediator>(CreateMediatorName(), this);
}

PopupGameInfoMediator* PopupGameInfo::GetGameInfoMediator() const {
    // Gives null when there is no mediator or it has another type, so callers test the result
    // before using it.
    return dynamic_cast<PopupGameInfoMediator*>(_mediator.get());
}

namespace {

void ShowObject(Engine::GameObject* pObject, bool pShow) {
    if (pObject) pObject->SetActive(pShow);
}
template <class T>
void ShowObject(const Engine::Weak<T>& pComponent, bool pShow) {
    if (T* component = pComponent.Get()) component->gameObject()->SetActive(pShow);
}
void SetText(const Engine::Weak<Engine::Text>& pText, std::string pValue) {
    if (Engine::Text* text = pText.Get()) text->SetText(std::move(pValue));
}

}  // namespace

void PopupGameInfo::ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) {
    // The token is moved into the base call, so from here on it is read through Token() and not
    // through pToken.
    Popup::ExitStasis(std::move(pToken), pBlackout);
    // A pooled dialog still carries these flags from its last opening; a leftover _closing would
    // make CloseGameInfoModal return at once.
    _shown = _closeWhenShown = _closing = false;
    SetText(_tokenText, "");
    std::shared_ptr<PopupToken> token = Token();
    auto body = token ? token->RequestBody.As<GameInfoTokenBody>() : nullptr;
    _progressData = body ? body->ProgressData : nullptr;
    _sweepsCallback = body ? body->SweepsCallback : nullptr;
    _incremented = body && body->AlreadyIncremented;
    if (!_progressData) {
        // Without a snapshot there is nothing to show or play: the dialog offers only its close.
        RDebug::LogWarning("PopupGameInfo: no progress data in the request", RDebug::GRAY, RDebug::GRAY);
        // The empty snapshot lets the code below dereference _progressData without testing it
        // again.
        _progressData = std::make_shared<WorldProgressData>();
    }
    BindButtons();

    ShowObject(_continueButton, false);
    ShowObject(_completeButton, false);
    BuildProgressDots();
    // A routine from an earlier opening could otherwise put its images into this one.
    StopImageRoutine();
    const auto& sweep = _progressData->SweepData;
    // Both paths are required: if either is empty, neither image is loaded.
    if (sweep && !sweep->qel_world_header_image_fixed.empty() && !sweep->qel_world_tile_image_fixed.empty())
        _imageRoutine = Engine::RoutineRunner::Default().Start(
            this, LoadAssets(sweep->qel_world_header_image_fixed, sweep->qel_world_tile_image_fixed));

    ShowObject(_continueButton, !_progressData->EntrySubmitted);

    const int world = _progressData->WorldIndex;
    // An index outside the list leaves the logo's current sprite in place, whereas the detail text
    // below is formatted with an empty string.
    if (world >= 0 && world < static_cast<int>(_gameLogos.size()))
        if (Engine::Image* logo = _gameLogo.Get()) logo->SetSprite(_gameLogos[world]);
    std::string detail = world >= 0 && world < static_cast<int>(_gameDetailText.size()) ? _gameDetailText[world] : "";
    SetText(_detailText, RDebug::Format(_detailFormat, {detail}));

    ChooseMode();
    SetupLinkouts();
}

void PopupGameInfo::ChooseMode() {
    if (_progressData->CompletionLevel == MAX_LEVEL) {
        SetMode(PopupGameInfoMode::Sweepstakes);
        // Must follow SetMode, which sets the flag to true. If the entry is already in, SetMode
        // has by then saved true for the deferred close, so that close still asks for a reload
        // while a manual one does not.
        _refreshOnClose = false;
        return;
    }
    PopupGameInfoMode mode =
        _progressData->TokensEarned == NO_GAME_PLAYED ? PopupGameInfoMode::NodeStart : PopupGameInfoMode::NodeComplete;
    // Without an auth manager both answers below are false, and the player is treated as a guest.
    AuthDataManager* auth = AuthDataManager::Existing();
    const bool member = auth && auth->GetMemberDetails();
    const bool autoLoggedIn = auth && auth->AutoLoggedIn();
    // Replaces the result panel with the practice panel for a guest who has played. Members,
    // automatically logged in players and anyone who has not played yet keep the mode chosen
    // above.
    if (!member && _progressData->TokensEarned != NO_GAME_PLAYED && !autoLoggedIn) mode = PopupGameInfoMode::Practice;
    SetMode(mode);
}

void PopupGameInfo::BindButtons() {
    // The qualifier is required: inside the class the member of the same name hides the free
    // function.
    QELWorld::BindButtons(this, _bindings);
}

void PopupGameInfo::UnbindButtons() {
    QELWorld::UnbindButtons(_bindings);
}

void PopupGameInfo::EnterStasis() {
    // Handlers and image routine are stopped before the base class puts the dialog away. The dots
    // stay until the next BuildProgressDots or OnDestroy removes them.
    UnbindButtons();
    StopImageRoutine();
    Popup::EnterStasis();
}

void PopupGameInfo::OnDestroy() {
    UnbindButtons();
    StopImageRoutine();
    ClearDots();
    Popup::OnDestroy();
}

void PopupGameInfo::OnAnimateInComplete() {
    _shown = true;
    Popup::OnAnimateInComplete();
    // Carries out the close that SetMode postponed, with the refresh choice saved at that time. If
    // a button has already closed the dialog during the animation, nothing more is done.
    if (_closeWhenShown && !_closing) {
        _refreshOnClose = _closeWhenShownRefresh;
        OnCloseButtonSelected();
    }
}

// ---- progress dots ----

void PopupGameInfo::ClearDots() {
    for (auto& dot : _dots)
        if (GameProgressDot* component = dot.Get()) {
            // Out of the layout at once; the object itself goes at the end of the frame.
            component->gameObject()->SetActive(false);
            Engine::Destroy(component->gameObject());
        }
    _dots.clear();
}

void PopupGameInfo::BuildProgressDots() {
    // Runs even when there is no container, so that dots of an earlier opening do not linger.
    ClearDots();
    Engine::GameObject* container = _progressContainer.Get();
    if (!container) return;
    const auto& data = *_progressData;
    // IsChecked decides the length of the row and its last entry is the chest: four entries give
    // Dot1 to Dot3 as dots and Dot4 as the chest.
    const int count = static_cast<int>(data.IsChecked.size());
    for (int i = 0; i < count; ++i) {
        std::string error;
        Engine::GameObject* object =
            Engine::Template::InstantiateProps(_dotTemplate, container, "PopupGameInfo dotTemplate", &error);
        GameProgressDot* dot = object ? object->GetComponent<GameProgressDot>() : nullptr;
        // The first failure ends the row: dots already built stay, and the rebuild at the end is
        // skipped. An object without the component is destroyed because nothing would track it.
        if (!dot) {
            RDebug::LogError(object ? "PopupGameInfo: the dot template has no GameProgressDot" : error);
            if (object) Engine::Destroy(object);
            return;
        }
        object->SetName("Dot" + std::to_string(i + 1));
        dot->IsChest(i == count - 1);
        // IsComplete may be shorter than IsChecked; a missing entry counts as not complete.
        const bool complete = i < static_cast<int>(data.IsComplete.size()) && data.IsComplete[i];
        dot->SetComplete(complete, data.IsChecked[i]);
        _dots.emplace_back(dot);
    }
    Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(container);
}

// ---- modes ----

bool PopupGameInfo::HasCurrentGame() const {
    // Guards the tracking calls, which send the current game's name with each event.
    return _progressData && _progressData->CurrentGame().has_value();
}

std::string PopupGameInfo::WorldLabel() const {
    // The index counts from 0 and the label from 1, so index 0 reads "World 1".
    return "World " + std::to_string(_progressData->WorldIndex + 1);
}

void PopupGameInfo::Track(const std::string& pEvent, const std::string& pWorld) {
    if (PopupGameInfoMediator* mediator = GetGameInfoMediator())
        mediator->TrackEvent(pEvent, {{"Name", _progressData->CurrentGameName()}, {"World", pWorld}});
}

void PopupGameInfo::TapSound() {
    if (PopupGameInfoMediator* mediator = GetGameInfoMediator())
        mediator->PlaySound(Constants::Audio::BUTTON_TAP, BundleType::Audio, 1, 1, false);
}

void PopupGameInfo::SetMode(PopupGameInfoMode pMode) {
    _mode = pMode;
    // All five panels are hidden first, so that changing the mode of an open dialog never leaves
    // two showing.
    for (auto* panel : {&_nodeMode, &_gameOverMode, &_sweepstakeMode, &_practiceMode, &_practiceCompleteMode})
        ShowObject(panel->Get(), false);
    // Set before the switch because the Sweepstakes case may use it at once, either to close or to
    // save it for later. NodeStart turns it off again, as no game was played and there is nothing
    // new to load.
    _refreshOnClose = true;
    switch (pMode) {
        case PopupGameInfoMode::NodeStart:
            if (HasCurrentGame()) Track("Location_Start", WorldLabel());
            ShowObject(_nodeMode.Get(), true);
            _refreshOnClose = false;
            break;
        case PopupGameInfoMode::NodeComplete:
            ShowObject(_gameOverMode.Get(), true);
            SetupGameCompleteMode();
            break;
        case PopupGameInfoMode::Sweepstakes:
            ShowObject(_sweepstakeMode.Get(), true);
            // An entry already in leaves nothing to offer. Closing waits until the dialog has
            // come in, so that the manager is not asked to close a popup it is still opening.
            if (_progressData->EntrySubmitted) {
                // True when the player came here through the continue button; during ExitStasis it
                // is still false and the close is postponed.
                if (_shown) OnCloseButtonSelected();
                else {
                    _closeWhenShown = true;
                    _closeWhenShownRefresh = _refreshOnClose;
                }
            }
            break;
        case PopupGameInfoMode::Practice: {
            ShowObject(_practiceMode.Get(), true);
            // Only the two texts depend on the tutorial's outcome; the panel and its buttons are
            // the same.
            const bool failed = _progressData->TokensEarned == TUTORIAL_FAILED;
            SetText(_practiceHeaderText, failed ? "NICE WORK!" : "GREAT JOB!");
            SetText(_practiceDetailsText, failed ? "You should have the hang of it!" : "Why not get rewarded for it?");
            break;
        }
        case PopupGameInfoMode::PracticeComplete:
            ShowObject(_practiceCompleteMode.Get(), true);
            break;
        case PopupGameInfoMode::None:
            break;
    }
}

void PopupGameInfo::SetupGameCompleteMode() {
    WorldProgressData& data = *_progressData;
    // Applies the finished game to the shared snapshot unless the request says it is already
    // counted. It has to run first, as the buttons and events below read these values. A node
    // outside a list is skipped, and repeating the step gives the same result.
    if (!_incremented) {
        data.CompletionLevel = MAX_LEVEL;
        const int node = data.NodeIndex;
        if (node >= 0 && node < static_cast<int>(data.IsComplete.size())) data.IsComplete[node] = true;
        if (node >= 0 && node < static_cast<int>(data.IsCleared.size())) data.IsCleared[node] = true;
    }
    SetText(_tokenText, std::to_string(data.TokensEarned));
    ShowObject(_continueButton, !data.EntrySubmitted);
    if (HasCurrentGame()) {
        if (data.CompletionLevel >= MAX_LEVEL && data.EntrySubmitted) ShowObject(_completeButton, true);
        if (data.CompletionLevel == MAX_LEVEL) Track("TokenGame_LocationComplete", WorldLabel());
        // all_of is true for an empty list, so empty lists count as fully entered and fully
        // cleared.
        const bool allEntered = std::all_of(data.IsChecked.begin(), data.IsChecked.end(), [](bool b) { return b; });
        const bool allCleared = std::all_of(data.IsCleared.begin(), data.IsCleared.end(), [](bool b) { return b; });
        // At most one of these two events is sent. With IsCleared {true, true} and IsChecked
        // {true, false} it is the second, because the entries are not all in.
        if (allEntered && allCleared) Track("AllComplete_AllLocations", WorldLabel());
        else if (allCleared) Track("TokenGame_AllLocations_Complete", WorldLabel());
    }
    if (data.CompletionLevel >= MAX_LEVEL) {
        if (data.EntrySubmitted) ShowObject(_continueToMenuButton, true);
        ShowObject(_completeDetailText, false);
    }
}

void PopupGameInfo::SetupLinkouts() {
    // Hidden first so that a request without sweep data does not show the links of an earlier one.
    ShowObject(_rulesButton, false);
    ShowObject(_factsButton, false);
    const auto& sweep = _progressData->SweepData;
    if (!sweep) return;
    ShowObject(_rulesButton, !sweep->rulesUrl.empty());
    ShowObject(_factsButton, !sweep->factsUrl.empty());
}

// ---- buttons ----

void PopupGameInfo::OnPlayButtonSelected() {
    if (HasCurrentGame()) Track("TokenGame_Start", WorldLabel());
    TapSound();
    // The true flag is LoadGame in the answer; no reload is requested when leaving for the game.
    CloseGameInfoModal(ViewName::TokenToss, true, false);
}

void PopupGameInfo::OnPlayAgainButtonSelected() {
    OnPlayButtonSelected();
}

void PopupGameInfo::OnPracticeSelected() {
    // Gives the same answer as the play button, but sends no start event and plays no tap sound.
    CloseGameInfoModal(ViewName::TokenToss, true, false);
}

void PopupGameInfo::OnContinueSelected() {
    TapSound();
    // Swaps the panel in place; the dialog stays open and no answer is sent yet.
    SetMode(PopupGameInfoMode::Sweepstakes);
}

void PopupGameInfo::OnEntryButtonSelected() {
    if (PopupGameInfoMediator* mediator = GetGameInfoMediator()) {
        // The entry popup inherits the sweeps callback and the same snapshot pointer, so it works
        // on this dialog's data and not on a copy.
        auto token = std::make_shared<PopupToken>(PopupName::PopupEntryFlow, _sweepsCallback);
        auto body = std::make_shared<PopupEntryFlowToken>();
        body->bonusPath = false;
        body->progressData = _progressData;
        token->RequestBody = Mvc::Body(body);
        mediator->RequestPopup(token);
    }
    TapSound();
    // Runs even when no mediator was there to request the entry popup. NONE names no view to go to
    // in the answer.
    CloseGameInfoModal(ViewName::NONE, false, false);
}

void PopupGameInfo::OnSignUpSelected() {
    TapSound();
    // Both access paths are set before the registration popup is requested, so that they already
    // hold the sign-up value when it opens.
    LiteRegAccessPath = SIGN_UP_ACCESS_PATH;
    RegistrationAccess::LiteRegPath = SIGN_UP_ACCESS_PATH;
    if (PopupGameInfoMediator* mediator = GetGameInfoMediator())
        mediator->RequestPopup(std::make_shared<PopupLiteRegToken>(PopupName::PopupLiteReg, nullptr, LiteRegState::SignUp));
    CloseGameInfoModal(ViewName::NONE, false, false);
}

void PopupGameInfo::OnContinueToExit() {
    TapSound();
    // Ends like the close button but never reports a declined sweepstakes.
    CloseGameInfoModal(ViewName::WorldMap, false, _refreshOnClose);
}

void PopupGameInfo::OnCloseButtonSelected() {
    // Leaving the sweepstakes panel counts as declining it. The world is sent as a bare number
    // here: index 0 gives "1" and not "World 1".
    if (_mode == PopupGameInfoMode::Sweepstakes && HasCurrentGame())
        Track("Sweep_Decline", std::to_string(_progressData->WorldIndex + 1));
    TapSound();
    CloseGameInfoModal(ViewName::WorldMap, false, _refreshOnClose);
}

void PopupGameInfo::OnRulesButton() {
    if (_progressData->SweepData && !_progressData->SweepData->rulesUrl.empty())
        if (WebViewHandler* pages = WebViewHandler::Instance())
            pages->OpenURL(_progressData->SweepData->rulesUrl);
}

void PopupGameInfo::OnFactsButton() {
    if (_progressData->SweepData && !_progressData->SweepData->factsUrl.empty())
        if (WebViewHandler* pages = WebViewHandler::Instance())
            pages->OpenURL(_progressData->SweepData->factsUrl);
}

// ---- closing ----

void PopupGameInfo::CloseGameInfoModal(ViewName pFinalView, bool pLoadGame, bool pRefreshNodes) {
    // One answer per opening: a second tap while the dialog goes out changes nothing.
    if (_closing) return;
    _closing = true;
    std::shared_ptr<PopupToken> token = Token();
    // Without a token no answer is built, but the reload, the response call and the close still
    // follow. The answer has to be in the token before SendResponse.
    if (token) {
        auto answer = std::make_shared<PopupGameInfoToken>();
        answer->ProgressData = _progressData;
        answer->FinalView = pFinalView;
        answer->LoadGame = pLoadGame;
        token->ResponseBody = Mvc::Body(answer);
    }
    // Asked for before RequestClose, while the dialog still has its mediator to pass the request
    // on.
    if (pRefreshNodes)
        if (PopupGameInfoMediator* mediator = GetGameInfoMediator()) mediator->RequestGameDataReload();
    SendResponse();
    RequestClose();
}

void PopupGameInfo::RequestClose() {
    // Unbound before the base class starts closing, so that taps on a dialog going out no longer
    // reach the handlers.
    UnbindButtons();
    Popup::RequestClose();
}

Engine::Button* PopupGameInfo::CloseControl() const {
    return _closeButton.Get();
}

Engine::Button* PopupGameInfo::PositiveControl() const {
    // Follows the current mode, so the result changes with SetMode. Modes without a case,
    // NodeComplete among them, return null.
    switch (_mode) {
        case PopupGameInfoMode::NodeStart: return _playNowButton.Get();
        case PopupGameInfoMode::Sweepstakes: return _sweepEntryButton.Get();
        case PopupGameInfoMode::Practice: return _signUpButton.Get();
        default: return nullptr;
    }
}

// ---- remote images ----

void PopupGameInfo::StopImageRoutine() {
    if (_imageRoutine.IsValid()) Engine::RoutineRunner::Default().Stop(_imageRoutine);
    // Clearing the handle makes a second call do nothing, which matters as ExitStasis, EnterStasis
    // and OnDestroy all come here.
    _imageRoutine = {};
}

bool PopupGameInfo::ImageRoutineRunning() const {
    return _imageRoutine.IsValid() && Engine::RoutineRunner::Default().IsRunning(_imageRoutine);
}

Engine::Routine PopupGameInfo::LoadAssets(std::string pHeader, std::string pTile) {
    // The strings are parameters by value, so the coroutine owns them across its waits. The array
    // points at this dialog's fields, which is why OnDestroy has to stop the routine.
    const std::pair<std::string, Engine::Weak<Engine::Image>*> images[] = {{pHeader, &_headerImage},
                                                                            {pTile, &_tileImage}};
    // The images are handled in turn: the tile is not looked up until the header has arrived.
    for (const auto& [path, target] : images) {
        std::shared_ptr<const CachedImage> image;
        // Has no retry limit; it ends when the image is found or StopImageRoutine stops the
        // routine. A missing cache manager counts as not ready yet and is looked up again on each
        // pass.
        while (true) {
            CachedImageManager* cache = CachedImageManager::Instance();
            image = cache ? cache->GetCachedImage(path) : nullptr;
            if (image) break;
            co_await Engine::WaitSeconds(IMAGE_RETRY_SECONDS);
        }
        // Fetched after the wait, since the image component may have gone in the meantime.
        if (Engine::Image* view = target->Get()) {
            view->SetSprite(image->Sprite());
            view->gameObject()->SetActive(true);
        }
    }
}

}  // namespace Obrin::QELWorld
