/*
 * Runs a token toss round as a view: it opens for a world, sets out the cauldrons, passes drags
 * and throws from the power meter to the token, answers the token's landing checks and turns its
 * result into tokens. Opening subscribes to the meter and the token; once the view has animated
 * in, the cauldrons are created at once or after the tutorial popup. A landing is scored first,
 * then the rings are shown, and a delayed call either opens the game over modal or readies the
 * token for another throw. Closing undoes the subscriptions, the pending call and the cauldrons.
 */
#include "app/game/ViewTokenToss.h"

#include "app/api/AuthDataManager.h"
#include "app/assets/AssetManager.h"
#include "app/frame/AnalyticsToken.h"
#include "app/frame/ConstantsAudio.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/frame/RDebug.h"
#include "app/frame/Timing.h"
#include "app/game/Cauldron.h"
#include "app/game/PopupTokenFtux.h"
#include "app/game/PowerMeter.h"
#include "app/game/Token.h"
#include "app/game/ViewTokenTossMediator.h"
#include "app/model/WorldProgressData.h"
#include "engine/app/Trace.h"
#include "engine/core/Props.h"
#include "engine/core/RectLayout.h"
#include "engine/layout/FieldBinder.h"
#include "engine/layout/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "mvc/Facade.h"

namespace Obrin::QELWorld {
namespace {

// Keeps the order of the array, since the position of a name is the world index it is later looked
// up by.
std::vector<std::string> Names(const Engine::Props& pProps, const std::string& pKey) {
    std::vector<std::string> names;
    for (const Engine::Props& entry : pProps.Array(pKey)) names.push_back(entry.AsString());
    return names;
}

}  // namespace

// ---- set-up ----

bool ViewTokenToss::Configure(const Engine::Props& pProps, std::string*) {
    _worldBgs = Names(pProps, "worldBgs");
    _worldMasks = Names(pProps, "worldMasks");
    _cauldronTemplate = pProps.Child("cauldron");
    return true;
}

void ViewTokenToss::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_bg", _bg);
    pBinder.Bind("_meter", _meter);
    pBinder.Bind("_qelToken", _qelToken);
    pBinder.Bind("_exitButton", _exitButton);
    pBinder.Bind("_ringsContainer", _ringsContainer);
    pBinder.Bind("_cauldronContainer", _cauldronContainer);
    pBinder.Bind("_gameElementsContainer", _gameElementsContainer);
    pBinder.Bind("_ftuxThrowInstructions", _ftuxThrowInstructions);
}

void ViewTokenToss::BuildInterface() { SetInteractionsEnabled(false); }

std::shared_ptr<ViewMediator> ViewTokenToss::CreateMediator() {
    return Mediator::Create<ViewTokenTossMediator>(CreateMediatorName(), this);
}

ViewTokenTossMediator* ViewTokenToss::GetMediator() const {
    return dynamic_cast<ViewTokenTossMediator*>(_mediator.get());
}

QELWorld::Token* ViewTokenToss::GetToken() const { return _qelToken.Get(); }
PowerMeter* ViewTokenToss::Meter() const { return _meter.Get(); }

// Null for an index out of range, such as the -1 a token reports without cauldrons, and for a slot
// whose cauldron was not built; callers check for it.
Cauldron* ViewTokenToss::GetCauldron(int pIndex) const {
    return pIndex >= 0 && pIndex < CauldronCount() ? _cauldrons[pIndex].Get() : nullptr;
}

Engine::Vec2 ViewTokenToss::Frame() const {
    Engine::Image* bg = _bg.Get();
    return Engine::RectLayout::Size(bg ? bg->gameObject() : gameObject());
}

// Token and cauldron positions are measured inside the game elements area, while the hazard map is
// asked in the frame's space, so callers add this to y. With the area at y = -100, a token at y =
// 300 is checked at 200.
float ViewTokenToss::GroundOffset() const {
    Engine::GameObject* area = _gameElementsContainer.Get();
    return area ? area->rect().anchoredPosition.y : 0;
}

void ViewTokenToss::OnDestroy() {
    Unsubscribe();
    KillById(RESULT_DELAY_ID);
    View::OnDestroy();
}

// ---- opening and closing ----

void ViewTokenToss::ExitStasis(std::shared_ptr<ViewToken> pToken) {
    AssetManager::Instance().SkinAll(gameObject(), BundleType::None);
    _gameData = pToken ? pToken->Body.As<WorldProgressData>() : nullptr;
    View::ExitStasis(std::move(pToken));
    ViewTokenTossMediator* mediator = GetMediator();
    if (mediator && _gameData) mediator->SetProgressData(_gameData);

    if (_gameData && _gameData->NodeData) {
        _world = _gameData->WorldIndex;
        _gameId = _gameData->NodeData->id;
    } else {
        _world = 0;
        _gameId = 0;
    }
    _cauldronCount = 1;
    if (Engine::Image* bg = _bg.Get(); bg && _world >= 0 && _world < static_cast<int>(_worldBgs.size()))
        bg->SetSprite(_worldBgs[_world]);
    _hazard = _world >= 0 && _world < static_cast<int>(_worldMasks.size()) ? RoundHazardMap::FromSprite(_worldMasks[_world])
                                                                           : RoundHazardMap();
    // Starts as a non-tutorial round; OnAnimateInComplete sets the real flag once it has asked for
    // the login state.
    _round = TossRound(false);

    Subscribe();
    if (QELWorld::Token* token = GetToken()) token->SetType(_world);
    AllowThrowing();
    ShowThrowHint(false);
    SetInteractionsEnabled(true);

    if (mediator) {
        mediator->InitializeGame(_gameId);
        if (_gameData) mediator->TrackEvent("CatchAll_TokenGamePlay", {{"Name", _gameData->CurrentGameName()}});
        Mvc::Facade::Instance().SendNotification(Notifications::TRACK_ATTRIBUTION_EVENT,
                                                 Mvc::Body(std::make_shared<AnalyticsToken>(ATTR_TOKEN_GAME)));
        // World indices count from 0 but the music is numbered from 1, so world 0 passes 1. The
        // track is kept for the fade out in EnterStasis.
        _musicTrack = mediator->PlayMusic(ConstantsAudio::GameMusic(_world + 1), BundleType::Audio);
    }
    GameCompleteReady = false;
    GameInitialized = false;
    PointsScored = false;
    NotifyViewReady();
}

void ViewTokenToss::OnAnimateInComplete() {
    View::OnAnimateInComplete();
    AuthDataManager* api = AuthDataManager::Instance();
    // The tutorial needs both member details and an automatic login to be absent; either one makes
    // this a single-throw round.
    bool ftux = !api->GetMemberDetails() && !api->AutoLoggedIn();
    _round.SetFtux(ftux);
    if (QELWorld::Token* token = GetToken()) token->IsFtux(ftux);
    std::optional<QelAction> game = _gameData ? _gameData->CurrentGame() : std::nullopt;
    // The popup also opens for game 1 of destination 1 in world 2, but the round keeps its normal
    // scoring unless ftux is true as well.
    bool secondWorldStart = game && game->world == 2 && game->destination == 1 && game->game == 1;
    // Satisfies half of GameComplete's condition in advance, so a tutorial result is reported as
    // soon as it is scored.
    if (ftux) GameInitialized = true;
    if (ftux || secondWorldStart) {
        ViewTokenTossMediator* mediator = GetMediator();
        Engine::Weak<ViewTokenToss> self(this);
        auto popup = std::make_shared<PopupToken>(PopupName::PopupTokenFtux, [self](std::shared_ptr<PopupToken> pToken) {
            if (ViewTokenToss* view = self.Get()) view->FtuxModalComplete(std::move(pToken));
        });
        popup->RequestBody = Mvc::Body(std::make_shared<PopupFtuxToken>(_world));
        if (mediator) mediator->RequestPopup(popup);
    } else {
        CreateCauldrons();
    }
}

// The cauldrons wait for the popup's callback. The hint follows the tutorial flag, so the world 2
// popup for a member leaves it hidden.
void ViewTokenToss::FtuxModalComplete(std::shared_ptr<PopupToken>) {
    CreateCauldrons();
    ShowThrowHint(_round.Ftux());
}

// Listeners and the pending result go first, so that neither can score a throw or open the modal
// while the token is stopped and the cauldrons are destroyed.
void ViewTokenToss::EnterStasis() {
    Unsubscribe();
    KillById(RESULT_DELAY_ID);
    if (QELWorld::Token* token = GetToken()) token->CancelTweens();
    DestroyCauldrons();
    if (ViewTokenTossMediator* mediator = GetMediator()) mediator->StopMusic(_musicTrack, MUSIC_FADE_OUT);
    _musicTrack = nullptr;
    View::EnterStasis();
}

void ViewTokenToss::AnimateOut() {
    SetInteractionsEnabled(false);
    View::AnimateOut();
}

void ViewTokenToss::Subscribe() {
    // Drops earlier listeners first; otherwise reopening would register a second set and score a
    // landing twice.
    Unsubscribe();
    // There is no leaving a round before its result: the exit button does nothing.
    if (Engine::Button* exit = _exitButton.Get()) _listeners.exit = exit->onClick().AddListener([] {});
    if (PowerMeter* meter = Meter()) {
        _listeners.position = meter->UpdateTokenPosition.AddListener(
            [this](float pPower, Engine::Vec2 pPosition) { OnUpdateTokenPosition(pPower, pPosition); });
        _listeners.thrown = meter->TokenThrown.AddListener([this] { OnTokenThrown(); });
        _listeners.reset = meter->ResetCoinPosition.AddListener([this] { OnResetCoinPos(); });
    }
    if (QELWorld::Token* token = GetToken()) {
        _listeners.points = token->PointsEarned.AddListener([this](int pRing, int pCauldron) { OnPointsEarned(pRing, pCauldron); });
        _listeners.landing = token->LandingCheck.AddListener(
            [this](Engine::Vec2 pPos, const QELWorld::Token::LandingAnswer& pAnswer) { OnLandingCheck(pPos, pAnswer); });
        _listeners.sound = token->PlaySound.AddListener([this](const std::string& pSound) { OnPlaySound(pSound); });
    }
}

void ViewTokenToss::Unsubscribe() {
    if (Engine::Button* exit = _exitButton.Get(); exit && _listeners.exit) exit->onClick().RemoveListener(_listeners.exit);
    if (PowerMeter* meter = Meter()) {
        if (_listeners.position) meter->UpdateTokenPosition.RemoveListener(_listeners.position);
        if (_listeners.thrown) meter->TokenThrown.RemoveListener(_listeners.thrown);
        if (_listeners.reset) meter->ResetCoinPosition.RemoveListener(_listeners.reset);
    }
    if (QELWorld::Token* token = GetToken()) {
        if (_listeners.points) token->PointsEarned.RemoveListener(_listeners.points);
        if (_listeners.landing) token->LandingCheck.RemoveListener(_listeners.landing);
        if (_listeners.sound) token->PlaySound.RemoveListener(_listeners.sound);
    }
    _listeners = {};
}

// ---- cauldrons ----

void ViewTokenToss::CreateCauldrons() {
    DestroyCauldrons();
    // Slots are sized up front and start empty, so a template that fails leaves a null slot and
    // does not shift the indices of the others.
    _cauldrons.assign(static_cast<size_t>(_cauldronCount), {});
    Engine::Vec2 frame = Frame();
    for (int i = _cauldronCount - 1; i >= 0; --i) {
        std::string error;
        Engine::GameObject* object = Engine::Template::InstantiateProps(_cauldronTemplate, _cauldronContainer.Get(),
                                                                         "ViewTokenToss cauldron", &error);
        Cauldron* cauldron = object ? object->GetComponent<Cauldron>() : nullptr;
        if (!cauldron) {
            RDebug::LogError("no cauldron from the template" + (error.empty() ? "" : " (" + error + ")"));
            if (object) Engine::Destroy(object);
            continue;
        }
        _cauldrons[i] = cauldron;
        cauldron->SetWorld(_world);
        cauldron->SetRingContainer(_ringsContainer.Get());
        // Place gets this test to check a location against the hazard map. The probe is copied
        // because it arrives const and its y must move into the frame's space.
        cauldron->Place(_world, [this, frame](const Engine::Rect& pProbe) {
            Engine::Rect probe = pProbe;
            probe.y += GroundOffset();
            return _hazard.CheckCauldronLocation(probe, frame.x, frame.y);
        });
        cauldron->Spawn(static_cast<float>(i) * SPAWN_STAGGER);
    }
}

void ViewTokenToss::DestroyCauldrons() {
    for (auto& weak : _cauldrons)
        if (Cauldron* cauldron = weak.Get()) Engine::Destroy(cauldron->gameObject());
    _cauldrons.clear();
}

// ---- throwing ----

void ViewTokenToss::AllowThrowing() {
    if (PowerMeter* meter = Meter()) meter->CanThrow = true;
}

void ViewTokenToss::ShowThrowHint(bool pShow) {
    if (Engine::GameObject* hint = _ftuxThrowInstructions.Get()) hint->SetActive(pShow);
}

void ViewTokenToss::OnUpdateTokenPosition(float pPower, Engine::Vec2 pPosition) {
    // The pull sound plays on the first update of a drag; later updates stay silent until
    // ResetToken arms the flag again.
    if (_firstUpdatePull) {
        _firstUpdatePull = false;
        OnPlaySound(ConstantsAudio::TOKEN_PULL);
    }
    // Filled in step, so one index means the same cauldron in all three lists. Empty slots are
    // skipped; with the single cauldron gone the lists are empty.
    std::vector<Vec4> rims;
    std::vector<Engine::Rect> bases;
    std::vector<float> scales;
    for (auto& weak : _cauldrons)
        if (Cauldron* cauldron = weak.Get()) {
            rims.push_back(cauldron->GetRimSize());
            bases.push_back(cauldron->GetBaseSize());
            scales.push_back(cauldron->Scale());
        }
    ShowThrowHint(false);
    if (QELWorld::Token* token = GetToken()) token->UpdatePositionAndArrow(pPower, pPosition, rims, bases, scales, _world);
}

void ViewTokenToss::OnTokenThrown() {
    ViewTokenTossMediator* mediator = GetMediator();
    // Sounds stop before the release sound starts, since the other order would cut that one off as
    // well.
    if (mediator) mediator->StopAllSound();
    OnPlaySound(ConstantsAudio::TOKEN_RELASE);
    _gameComplete = false;
    if (QELWorld::Token* token = GetToken()) token->Throw();
}

void ViewTokenToss::OnResetCoinPos() {
    if (QELWorld::Token* token = GetToken()) token->ResetPosition();
}

void ViewTokenToss::OnPlaySound(const std::string& pSound) {
    if (ViewTokenTossMediator* mediator = GetMediator()) mediator->PlaySound(pSound, BundleType::Audio, 1, 1, false);
}

// The callback runs before this returns, which lets the token use the answer on the spot. The
// point's y is shifted as in the cauldron probe, so both read the map in the same space.
void ViewTokenToss::OnLandingCheck(Engine::Vec2 pPos, const std::function<void(TokenHazard)>& pCallback) {
    Engine::Vec2 frame = Frame();
    TokenHazard hazard = _hazard.LandingCheck({pPos.x, pPos.y + GroundOffset()}, frame.x, frame.y);
    if (pCallback) pCallback(hazard);
}

// ---- scoring ----

void ViewTokenToss::OnPointsEarned(int pRing, int pCauldron) {
    // Scoring comes first because the trace and GameComplete read the updated tokens from the
    // round: ring 1 gives 4, ring 5 gives 0, and a third tutorial miss gives -1.
    TossRound::Throw result = _round.PointsEarned(pRing);
    Engine::Trace::Fields landed{{"event", std::string("landed")},
                                 {"ring", static_cast<double>(pRing)},
                                 {"tokens", static_cast<double>(_round.EarnedTokens())}};
    if (QELWorld::Token* token = GetToken()) {
        landed["x"] = static_cast<double>(token->gameObject()->rect().anchoredPosition.x);
        landed["y"] = static_cast<double>(token->gameObject()->rect().anchoredPosition.y);
    }
    if (Cauldron* target = GetCauldron(pCauldron)) {
        landed["cauldronX"] = static_cast<double>(target->GetRimSize().x);
        landed["cauldronY"] = static_cast<double>(target->GetRimSize().y);
    }
    Engine::Trace::Write("game", landed);
    _gameComplete = result.gameOver;
    Cauldron* cauldron = GetCauldron(pCauldron);
    float delay = cauldron ? cauldron->ShowRings(TossRound::RING_COUNT, pRing) : 0;
    if (result.hitGoal) {
        OnPlaySound(ConstantsAudio::TOKEN_HIT_GOAL);
        if (cauldron) cauldron->PlayCelebration();
    }
    if (result.gameOver) {
        // Must be set before the call, which returns early without it. The result can go out now,
        // while the modal waits for the delay below.
        PointsScored = true;
        GameComplete();
    }
    Engine::Weak<ViewTokenToss> self(this);
    bool over = result.gameOver;
    // Registered under RESULT_DELAY_ID so that EnterStasis and OnDestroy can cancel it. In the
    // tutorial, a first or second miss resets the token here, while a third miss or a hit opens
    // the modal.
    DelayedCall(
        delay, true, RESULT_DELAY_ID,
        [self, over] {
            if (ViewTokenToss* view = self.Get()) over ? view->AnimationComplete() : view->ResetToken();
        },
        this);
}

// Needs both an initialised game and a scored throw, in whichever order they come; a call made
// before both hold does nothing and reports no result.
void ViewTokenToss::GameComplete() {
    if (!GameInitialized || !PointsScored) return;
    _gameComplete = false;
    if (ViewTokenTossMediator* mediator = GetMediator()) mediator->CompleteGame(_gameId, _round.EarnedTokens());
}

void ViewTokenToss::AnimationComplete() {
    GameCompleteReady = true;
    if (ViewTokenTossMediator* mediator = GetMediator()) mediator->OpenGameOverModal();
}

// Prepares another throw in the same round: the attempt count and the cauldrons stay, and the
// rings are hidden. Throwing is allowed last, once the token has been reset.
void ViewTokenToss::ResetToken() {
    _firstUpdatePull = true;
    ShowThrowHint(_round.Ftux());
    for (auto& weak : _cauldrons)
        if (Cauldron* cauldron = weak.Get()) cauldron->HideRings();
    if (QELWorld::Token* token = GetToken()) token->Reset();
    AllowThrowing();
}

void ViewTokenToss::LoadGame() {
    // Restart keeps the tutorial flag, so a replay is scored by the same rules as the round before
    // it.
    _round.Restart();
    _gameComplete = false;
    _gameId = _gameData && _gameData->NodeData ? _gameData->NodeData->id : _gameId;
    AllowThrowing();
    ResetToken();
    DestroyCauldrons();
    GameCompleteReady = false;
    GameInitialized = false;
    PointsScored = false;
    if (ViewTokenTossMediator* mediator = GetMediator()) mediator->InitializeGame(_gameId);
    CreateCauldrons();
}

}  // namespace Obrin::QELWorld
