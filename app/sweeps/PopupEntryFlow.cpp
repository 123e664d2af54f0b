/*
 * Runs a sweepstakes entry as a chain of timed stages with an interstitial between them, then
 * submits the entry and reports it. Opening reads the sweepstake and its ad list from the token
 * and asks for full registration if the account's level is below 3; a positive answer starts stage
 * 0. Each stage's timer either requests the ad of that index or moves to the final stage, and the
 * ad events or a timeout carry the flow onward. The final stage shows the close button and ends by
 * a tap or its own timer, both of which lead to the submission. _currentStage, _maxStages and
 * _adsData tie timers and ad events together, and TWEEN_ID groups the timers and icon tweens so
 * that one call cancels them.
 */
#include "app/sweeps/PopupEntryFlow.h"

#include "app/api/AuthDataManager.h"
#include "app/api/KeyHash.h"
#include "app/api/ServiceErrorPopup.h"
#include "app/frame/Constants.h"
#include "app/frame/Mediator.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/frame/RDebug.h"
#include "app/frame/RegistrationAccess.h"
#include "app/frame/Timing.h"
#include "app/messages/AccountMessages.h"
#include "app/model/PopupEntryFlowToken.h"
#include "app/sweeps/PopupEntryFlowMediator.h"
#include "app/world/WorldCompletion.h"
#include "engine/anim/TweenHelpers.h"
#include "engine/app/Trace.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/layout/FieldBinder.h"
#include "engine/platform/AdMediation.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "mvc/Facade.h"

namespace Obrin::QELWorld {

namespace {

// The full registration popup answers with a modal response value.
bool EntryFlowAnsweredYes(const std::shared_ptr<PopupToken>& pToken) {
    // A missing token and a response that is not an int both count as "no", so a registration
    // popup closed without an answer never starts or submits anything.
    const int* value = pToken ? pToken->ResponseBody.AsInt() : nullptr;
    return value && *value == static_cast<int>(PopupModalToken::Response::Positive);
}

}  // namespace

// Builds the preference key under which entries are counted, one per sweepstake and account.
// Callers pass the SHA-256 of the account's EMH, so the raw value does not appear in the key.
std::string PopupEntryFlow::SweepsKey(int pSweepId, const std::string& pEmailHash) {
    return RDebug::Format(SWEEPS_KEY, {std::to_string(pSweepId), pEmailHash});
}

void PopupEntryFlow::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_closeButton", _closeButton);
    pBinder.Bind("_header", _header);
    pBinder.Bind("_subHeader", _subHeader);
    pBinder.Bind("_entryIconA", _entryIconA);
    pBinder.Bind("_entryIconB", _entryIconB);
    pBinder.Bind("_spinner", _spinner);
}

std::shared_ptr<PopupMediator> PopupEntryFlow::CreateMediator() {
    return Mediator::Create<PopupEntryFlowMediator>(CreateMediatorName(), this);
}

// ---- opening and closing ----

void PopupEntryFlow::ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) {
    // pToken is moved away here, so the body below has to be read through Token() and not through
    // the parameter.
    Popup::ExitStasis(std::move(pToken), pBlackout);
    std::shared_ptr<PopupToken> token = Token();
    _body = token ? token->RequestBody.As<PopupEntryFlowToken>() : nullptr;
    _submitted = false;
    // Listening starts before the first stage can request an ad, so no load event is missed.
    SubscribeAds();
    AuthDataManager* api = AuthDataManager::Instance();
    const MemberDetailResponse* details = api ? api->GetMemberDetails() : nullptr;
    if (Engine::GameObject* icon = _entryIconA.Get()) icon->SetActive(false);
    if (Engine::GameObject* icon = _entryIconB.Get()) icon->SetActive(false);
    if (Engine::GameObject* spinner = _spinner.Get()) spinner->SetActive(true);
    UnbindClose();
    if (Engine::Button* close = _closeButton.Get()) {
        // The button stays hidden until SetStage reaches the final stage; its listener is attached
        // now and removed by UnbindClose.
        close->gameObject()->SetActive(false);
        _closeListener = close->onClick().AddListener([this] { EntryComplete(); });
    }
    _regLevel = details ? details->RegLevel : std::string();
    // Must come before the Sweep_Start event, which reports the name and world label that ReadBody
    // fills in.
    ReadBody();
    TrackEvent("Sweep_Start", {{"Name", _sweepName}, {"World", WorldLabel()}});
    // Testing details first also covers a missing api, since details is null whenever api is.
    // Level 3 and above skips the registration popup.
    if (details && api->CheckRegLevel() > 2) {
        SetStage(0);
        return;
    }
    RegistrationAccess::FullRegPath = FULL_REG_ACCESS_PATH;
    // The answer can arrive after this popup is gone, so the callback holds a weak reference and
    // does nothing once it is empty.
    Engine::Weak<PopupEntryFlow> self(this);
    if (_mediator)
        _mediator->RequestPopup(std::make_shared<PopupToken>(PopupName::PopupFullReg, [self](std::shared_ptr<PopupToken> pAnswer) {
            if (PopupEntryFlow* flow = self.Get()) flow->OnFullRegComplete(std::move(pAnswer));
        }));
}

// Resets every field before reading, so a reopened popup keeps nothing of its previous sweepstake.
// With no usable body the result is id 0, no ads and one stage. _maxStages is one more than the
// number of ads: two ads give stages 0, 1 and 2 plus the final stage 3, and no ads give stage 0
// followed by the final stage 1.
void PopupEntryFlow::ReadBody() {
    _sweepId = 0;
    _sweepName.clear();
    _worldIndex = -1;
    _adsData.clear();
    _maxStages = 1;
    if (!_body) return;
    if (_body->bonusPath) {
        _sweepId = _body->id;
        _sweepName = _body->name;
        _adsData = _body->adsData;
        _maxStages = static_cast<int>(_adsData.size()) + 1;
    } else if (_body->progressData && _body->progressData->SweepData) {
        const WorldProgressData& progress = *_body->progressData;
        _sweepId = progress.SweepData->id;
        _sweepName = progress.SweepData->name;
        // Stored counting from one for the label, so world index 0 reports as "World 1". The bonus
        // path leaves the field at -1.
        _worldIndex = progress.WorldIndex + 1;
        _adsData = progress.AdsData;
        _maxStages = static_cast<int>(_adsData.size()) + 1;
    }
}

void PopupEntryFlow::OnFullRegComplete(std::shared_ptr<PopupToken> pToken) {
    if (EntryFlowAnsweredYes(pToken)) {
        SetStage(0);
        return;
    }
    RequestClose();
}

// Cancels everything that could still move the flow on by itself (close tap, stage timer, ad
// timeout) before the base class begins to close.
void PopupEntryFlow::RequestClose() {
    UnbindClose();
    KillById(TWEEN_ID);
    StopAdWait();
    Popup::RequestClose();
}

void PopupEntryFlow::EnterStasis() {
    UnbindClose();
    UnsubscribeAds();
    StopAdWait();
    KillById(TWEEN_ID);
    _body.reset();
    Popup::EnterStasis();
}

// The ad listeners capture a raw this, so they have to be removed before the object goes away.
void PopupEntryFlow::OnDestroy() {
    UnbindClose();
    UnsubscribeAds();
    StopAdWait();
    Popup::OnDestroy();
}

// A listener id of 0 means none is attached, which makes repeated calls harmless; the closing
// paths each call this without checking whether another already did.
void PopupEntryFlow::UnbindClose() {
    if (Engine::Button* close = _closeButton.Get(); close && _closeListener) close->onClick().RemoveListener(_closeListener);
    _closeListener = 0;
}

// Offers the close button only while it is active, so nothing can press it through this accessor
// before the final stage.
Engine::Button* PopupEntryFlow::CloseControl() const {
    Engine::Button* close = _closeButton.Get();
    return close && close->gameObject()->activeSelf() ? close : nullptr;
}
Engine::Button* PopupEntryFlow::PositiveControl() const { return CloseControl(); }

// ---- stages ----

void PopupEntryFlow::SetStage(int pStage) {
    // Drops the previous stage's pending timer, which would otherwise fire in the new stage and
    // advance the flow twice.
    KillById(TWEEN_ID);
    const int drawn = Engine::Random::Range(0, 2);
    const bool final = pStage == _maxStages;
    if (pStage == 0)
        ShowTexts(INITIAL_HEADER, INITIAL_SUB);
    else if (final)
        ShowTexts(FINAL_HEADER, FINAL_SUB);
    else
        ShowTexts(HEADER_TEXTS[drawn], "");
    _currentStage = pStage;
    Engine::Trace::Write("entry", {{"stage", static_cast<double>(pStage)}, {"header", HeaderText()}});
    // Changing the texts and hiding an empty one alters the space they need, so the parent is laid
    // out again at once.
    if (Engine::Text* header = _header.Get(); header && header->gameObject()->parent())
        Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(header->gameObject()->parent());
    if (Engine::Button* close = _closeButton.Get()) close->gameObject()->SetActive(final);
    if (Engine::GameObject* spinner = _spinner.Get()) spinner->SetActive(!final);

    Engine::Weak<PopupEntryFlow> self(this);
    if (final) {
        float delay = 0;
        for (Engine::GameObject* icon : {_entryIconA.Get(), _entryIconB.Get()}) {
            if (icon) {
                icon->SetActive(true);
                // The icons grow from nothing, so the scale is zeroed before the tween starts;
                // otherwise the second icon would show at full size during its delay.
                icon->rect().localScale = {0, 0, 0};
                Engine::GameObject::MarkChanged();
                Engine::TweenScale(icon, {1, 1, 1}, ICON_SCALE_SECONDS)
                    .SetEase(Engine::Ease::OutBack)
                    .SetDelay(delay)
                    .SetUpdate(true)
                    .SetId(TWEEN_ID);
            }
            // Added even when an icon is missing, so the second icon keeps its own start time
            // without the first.
            delay += ICON_B_DELAY;
        }
        // The entry completes by itself if the close button is not tapped. A tap first cancels
        // this call, because EntryComplete kills TWEEN_ID.
        DelayedCall(FINAL_STAGE_SECONDS, true, TWEEN_ID, [self] {
            if (PopupEntryFlow* flow = self.Get()) flow->EntryComplete();
        }, this);
        return;
    }
    DelayedCall(STAGE_SECONDS, true, TWEEN_ID, [self] {
        PopupEntryFlow* flow = self.Get();
        if (!flow) return;
        if (flow->_currentStage + 1 == flow->_maxStages)
            flow->SetStage(flow->_maxStages);
        else
            flow->RequestIntersitial();
    }, this);
}

// An empty text deactivates its object instead of leaving a blank line; the stages between the
// first and the last rely on this to hide the sub header.
void PopupEntryFlow::ShowTexts(const std::string& pHeader, const std::string& pSub) {
    if (Engine::Text* header = _header.Get()) {
        header->SetText(pHeader);
        header->gameObject()->SetActive(!pHeader.empty());
    }
    if (Engine::Text* sub = _subHeader.Get()) {
        sub->SetText(pSub);
        sub->gameObject()->SetActive(!pSub.empty());
    }
}

std::string PopupEntryFlow::HeaderText() const {
    Engine::Text* header = _header.Get();
    return header ? header->text() : std::string();
}

std::string PopupEntryFlow::SubHeaderText() const {
    Engine::Text* sub = _subHeader.Get();
    return sub && sub->gameObject()->activeSelf() ? sub->text() : std::string();
}

// Stops at the final stage, so a further call cannot restart its icons and timer or run past
// _maxStages.
void PopupEntryFlow::NextStage() {
    if (_currentStage >= _maxStages) return;
    SetStage(_currentStage + 1);
}

// ---- advertisements ----

std::string PopupEntryFlow::CurrentAdUnit() const {
    // The stage doubles as the index into the ad list. The stage just before the final one and the
    // final one itself have no ad and give an empty unit.
    if (_currentStage < 0 || _currentStage >= static_cast<int>(_adsData.size())) return {};
    return _adsData[static_cast<size_t>(_currentStage)].primary_adserver_placementid__android;
}

// Loads and requests the current stage's ad, then starts the timeout. Showing it is left to the
// InterstitialLoaded listener, and a stage outside the ad list moves on without a request.
void PopupEntryFlow::RequestIntersitial() {
    if (_currentStage < 0 || _currentStage >= static_cast<int>(_adsData.size())) {
        NextStage();
        return;
    }
    const std::string unit = CurrentAdUnit();
    Engine::AdMediation::LoadInterstitialPlugins({unit});
    Engine::AdMediation::RequestInterstitial(unit, "", "");
    // Ends an earlier wait first, so that at most one timeout runs and its handle is the one
    // StopAdWait knows.
    StopAdWait();
    _adTimeoutRoutine = Engine::RoutineRunner::Default().Start(this, AdNotDisplayingRoutine());
}

// Adds up frame times until AD_WAIT_TIME, then gives up on all remaining ads, not just this one:
// with two ads, a timeout at stage 0 jumps to stage 3. A reported failure, by contrast, costs only
// its own stage.
Engine::Routine PopupEntryFlow::AdNotDisplayingRoutine() {
    float waited = 0;
    while (waited < AD_WAIT_TIME) {
        co_await Engine::NextFrame();
        waited += Engine::Time::deltaTime();
    }
    // The routine is about to finish by itself, so its handle is cleared before SetStage and a
    // later StopAdWait does not act on it.
    _adTimeoutRoutine = {};
    RDebug::LogWarning("no advertisement within " + std::to_string(static_cast<int>(AD_WAIT_TIME)) + " s: on to the final stage");
    SetStage(_maxStages);
}

bool PopupEntryFlow::AdWaitRunning() const { return Engine::RoutineRunner::Default().IsRunning(_adTimeoutRoutine); }

void PopupEntryFlow::StopAdWait() {
    Engine::RoutineRunner::Default().Stop(_adTimeoutRoutine);
    _adTimeoutRoutine = {};
}

void PopupEntryFlow::SubscribeAds() {
    // Clears earlier listeners, so opening the popup again cannot register them twice and handle
    // each event double.
    UnsubscribeAds();
    Engine::AdEvents& events = Engine::AdMediation::Events();
    // An event of another unit than the stage's, or one after the final stage is on show, is late
    // or stray: it must not move the flow on or show anything.
    auto current = [this](const std::string& pUnit, const char* pEvent) {
        if (_currentStage < _maxStages && pUnit == CurrentAdUnit()) return true;
        RDebug::LogWarning(std::string("ignored ad event ") + pEvent + " of " + pUnit + " at stage " +
                           std::to_string(_currentStage));
        return false;
    };
    // The ids are stored in the order of registration, and UnsubscribeAds pairs them with the
    // events by position. A listener added, removed or moved here needs the same change there.
    _adListeners = {
        events.InterstitialLoaded.AddListener([this, current](const std::string& pUnit) {
            if (!current(pUnit, "interstitial loaded")) return;
            // The ad has arrived in time. Without this the timeout could jump to the final stage
            // while the ad is still on screen; from here its dismissal moves the flow on.
            StopAdWait();
            Engine::AdMediation::ShowInterstitial(pUnit);
            TrackAd("Mopub_Interstitial_Start", pUnit);
            TrackEvent("CatchAll_AdUnitDisplayed", {{"RegLevel", _regLevel}});
        }),
        events.InterstitialClicked.AddListener([this, current](const std::string& pUnit) {
            if (!current(pUnit, "interstitial clicked")) return;
            StopAdWait();
            TrackAd("Mopub_Ad_Engage", pUnit);
            TrackEvent("CatchAll_AdUnitEngaged", {{"RegLevel", _regLevel}});
        }),
        events.InterstitialDismissed.AddListener([this, current](const std::string& pUnit) {
            if (!current(pUnit, "interstitial dismissed")) return;
            StopAdWait();
            TrackAd("Mopub_Interstitial_Complete", pUnit);
            NextStage();
        }),
        events.InterstitialFailed.AddListener([this, current](const std::string& pUnit, const std::string& pError) {
            if (!current(pUnit, "interstitial failed")) return;
            // The wait ends before the stage changes, or the failed ad's timeout would run on into
            // the next stage.
            StopAdWait();
            TrackAd("Mopub_Interstitial_Error", pUnit, pError);
            NextStage();
        }),
        events.RewardedVideoLoaded.AddListener([this, current](const std::string& pUnit) {
            if (!current(pUnit, "rewarded video loaded")) return;
            RDebug::Log("Displaying Video: " + pUnit);
            Engine::AdMediation::ShowRewardedVideo(pUnit, "");
            TrackAd("Mopub_Rewarded_Start", pUnit);
            TrackEvent("CatchAll_AdUnitDisplayed", {{"RegLevel", _regLevel}});
        }),
        events.RewardedVideoClicked.AddListener([this, current](const std::string& pUnit) {
            if (!current(pUnit, "rewarded video clicked")) return;
            TrackAd("Mopub_Ad_Engage", pUnit);
            TrackEvent("CatchAll_AdUnitEngaged", {{"RegLevel", _regLevel}});
        }),
        events.RewardedVideoClosed.AddListener([this, current](const std::string& pUnit) {
            if (!current(pUnit, "rewarded video closed")) return;
            TrackAd("Mopub_Rewarded_Complete", pUnit);
            NextStage();
        }),
        events.RewardedVideoFailed.AddListener([this, current](const std::string& pUnit, const std::string& pError) {
            if (!current(pUnit, "rewarded video failed")) return;
            TrackAd("Mopub_Rewarded_Error", pUnit, pError);
            NextStage();
        }),
    };
}

void PopupEntryFlow::UnsubscribeAds() {
    // An empty list means nothing is registered; the indexing below needs the full set of ids that
    // SubscribeAds stores.
    if (_adListeners.empty()) return;
    Engine::AdEvents& events = Engine::AdMediation::Events();
    size_t i = 0;
    events.InterstitialLoaded.RemoveListener(_adListeners[i++]);
    events.InterstitialClicked.RemoveListener(_adListeners[i++]);
    events.InterstitialDismissed.RemoveListener(_adListeners[i++]);
    events.InterstitialFailed.RemoveListener(_adListeners[i++]);
    events.RewardedVideoLoaded.RemoveListener(_adListeners[i++]);
    events.RewardedVideoClicked.RemoveListener(_adListeners[i++]);
    events.RewardedVideoClosed.RemoveListener(_adListeners[i++]);
    events.RewardedVideoFailed.RemoveListener(_adListeners[i++]);
    _adListeners.clear();
}

// ---- submission ----

void PopupEntryFlow::EntryComplete() {
    KillById(TWEEN_ID);
    // _submitted is set before the request goes out and cleared only when the popup opens again,
    // so a repeated call cannot send a second entry.
    if (_submitted) return;
    AuthDataManager* api = AuthDataManager::Instance();
    const std::string emh = api ? api->EMH() : std::string();
    const std::string gmt = api ? api->GMT() : std::string();
    TrackEvent("Sweep_Complete", {{"Name", _sweepName}, {"World", WorldLabel()}});
    // With no api both strings are empty, so the test ends before api is dereferenced.
    if (emh.empty() || gmt.empty() || api->CheckRegLevel() < 3) {
        RegistrationAccess::FullRegPath = FULL_REG_ACCESS_PATH;
        Engine::Weak<PopupEntryFlow> self(this);
        // Registered at once, the entry goes in; any other answer ends the flow without one.
        if (_mediator)
            _mediator->RequestPopup(std::make_shared<PopupToken>(PopupName::PopupFullReg, [self](std::shared_ptr<PopupToken> pAnswer) {
                PopupEntryFlow* flow = self.Get();
                if (!flow) return;
                if (EntryFlowAnsweredYes(pAnswer))
                    flow->EntryComplete();
                else
                    flow->RequestClose();
            }));
    } else {
        _submitted = true;
        GameStartRequest request;
        request.Emh = emh;
        request.Gmt = gmt;
        request.GameId = std::to_string(_sweepId);
        request.DeviceType = "mobile";
        // Read before the service has answered, so the event reports earlier entries only: the
        // first entry sends a count of 0, and HandleEntryResponse stores 1 once it is accepted.
        const int count = Engine::PlayerPrefs::GetInt(SweepsKey(_sweepId, Sha256Hex(emh)), 0);
        TrackEvent("CatchAll_SweepsEntry", {{"Name", _sweepName}, {"Count", std::to_string(count)}});
        TrackAttribution(ATTR_SWEEPS_ENTRY);
        api->GameSweepstakesStart(request, RequestCallbackDelegate::Bound(this, [this](const ApiData& pData, bool pSuccess,
                                                                                      const FailureDetailsPtr& pDetails) {
                                      HandleEntryResponse(pData, pSuccess, pDetails);
                                  }));
    }
    SendAnalytics();
}

void PopupEntryFlow::HandleEntryResponse(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails) {
    const GameStartResponse* response = pData.As<GameStartResponse>();
    // A successful call is not enough: there must be no failure details, and the body must be a
    // GameStartResponse whose status is exactly "success". Anything else takes the error path.
    const bool entered = pSuccess && !pFailureDetails && response && response->status == "success";
    AuthDataManager* api = AuthDataManager::Instance();
    Engine::Trace::Write("entry", {{"event", std::string(entered ? "entered" : "failed")},
                                   {"sweepstakes", static_cast<double>(_sweepId)}});
    if (entered && api) {
        // Only an entry the service took is counted.
        const std::string key = SweepsKey(_sweepId, Sha256Hex(api->EMH()));
        Engine::PlayerPrefs::SetInt(key, Engine::PlayerPrefs::GetInt(key, 0) + 1);
        Engine::PlayerPrefs::Save();
        api->SetSweepsEntries(api->SweepsEntries() + 1);
        // Testing for equality ties the event to the moment the count reaches three, so a fourth
        // entry does not send it again.
        if (api->SweepsEntries() == 3 && api->IsMemberStartDateWithinThreeDays())
            TrackAttribution(ATTR_THREE_SWEEPS_THREE_DAYS);
    } else {
        RDebug::LogError("the sweepstakes entry was not taken");
        if (_mediator) _mediator->RequestPopup(ServiceErrorToken(pData));
    }
    // Runs for accepted and refused entries alike: the game data is reloaded, the popup's
    // requester gets its response, and only then does the popup close.
    Mvc::Facade::Instance().SendNotification(Notifications::QEL_LOAD_GAME_DATA);
    SendResponse();
    RequestClose();
}

// Reports location and world milestones. It applies only to entries from a world node; the bonus
// path and a body without node data return at once.
void PopupEntryFlow::SendAnalytics() {
    if (!_body || _body->bonusPath || !_body->progressData || !_body->progressData->NodeData) return;
    WorldProgressData& progress = *_body->progressData;
    const int node = progress.NodeIndex;
    // Marks the node in the progress data that the token points to, not in a copy. It has to
    // happen before worldEntered is computed below, so that the current node counts.
    if (node >= 0 && node < static_cast<int>(progress.IsChecked.size())) progress.IsChecked[static_cast<size_t>(node)] = true;
    const std::string world = "World " + std::to_string(progress.WorldIndex + 1);
    const bool cleared = node >= 0 && node < static_cast<int>(progress.IsCleared.size()) && progress.IsCleared[static_cast<size_t>(node)];
    if (cleared) TrackEvent("Location_AllComplete", {{"Name", progress.CurrentGameName()}, {"World", world}});
    // Both checks leave this world out; its own state is judged from the flags below and combined
    // with them.
    const bool othersComplete = WorldCompletion::WorldsCompleteExclude(progress.WorldIndex);
    const bool othersEntered = WorldCompletion::WorldSweepsCompleteExclude(progress.WorldIndex);
    // True when each flag except the last is set: {true, true, false} passes and {true, false,
    // true} does not. An empty list fails, while a single flag passes whatever its value.
    auto allButLast = [](const std::vector<bool>& pFlags) {
        if (pFlags.empty()) return false;
        for (size_t i = 0; i + 1 < pFlags.size(); ++i)
            if (!pFlags[i]) return false;
        return true;
    };
    const bool worldCleared = allButLast(progress.IsCleared);
    const bool worldEntered = allButLast(progress.IsChecked);
    if (othersEntered && worldEntered) {
        TrackEvent("Sweeps_AllLocations_Complete", {{"World", world}});
        TrackAttribution(ATTR_SWEEPS_ALL_LOCATIONS_COMPLETE);
    }
    // Needs everything the previous milestone needs plus the cleared flags, so whenever this event
    // is sent, the one above has been sent too.
    if (othersComplete && othersEntered && worldCleared && worldEntered) {
        TrackEvent("AllComplete_AllLocations", {{"Name", progress.CurrentGameName()}, {"World", world}});
        TrackAttribution(ATTR_ALL_LOCATIONS_ALL_COMPLETE);
    }
}

// ---- reporting ----

std::string PopupEntryFlow::WorldLabel() const { return "World " + std::to_string(_worldIndex); }

void PopupEntryFlow::TrackAd(const std::string& pEvent, const std::string& pUnit, const std::string& pError) {
    std::map<std::string, std::string> params{{"PlacementID", pUnit}, {"RegLevel", _regLevel}};
    // The Error parameter is present only when there is an error text, so the other ad events
    // carry just the placement and registration level.
    if (!pError.empty()) params["Error"] = pError;
    TrackEvent(pEvent, params);
}

void PopupEntryFlow::TrackEvent(const std::string& pName, const std::map<std::string, std::string>& pParams) {
    // Without a mediator the event is dropped silently, whereas attribution events go through the
    // facade and do not depend on one.
    if (_mediator) _mediator->TrackEvent(pName, pParams);
}

void PopupEntryFlow::TrackAttribution(const std::string& pName) {
    Mvc::Facade::Instance().SendNotification(Notifications::TRACK_ATTRIBUTION_EVENT,
                                             Mvc::Body(std::make_shared<AnalyticsToken>(pName)));
}

}  // namespace Obrin::QELWorld
