/*
 * Plays a chest reward as a series of timed steps while the service credits it in the background.
 * ExitStasis resets the popup, builds the chest and starts the game record; EnableInteraction then
 * shows step 0, which waits for the tap. The tap starts two independent chains: HideStep and
 * ShowStep alternate until the last step closes the popup, and the score is submitted, followed by
 * the sweepstakes entry. The chains meet in CloseChest, which reads _creditFailed. Timed work
 * carries TWEEN_ID, except the drop-in sound, and ShowStep kills that id at the start of each
 * step.
 */
#include "app/sweeps/PopupChestUnlock.h"

#include <algorithm>
#include <cmath>

#include "app/api/AuthDataManager.h"
#include "app/api/ServiceErrorPopup.h"
#include "app/frame/Constants.h"
#include "app/frame/Mediator.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/frame/RDebug.h"
#include "app/frame/Timing.h"
#include "app/model/PopupChestUnlockToken.h"
#include "app/sweeps/PopupChestUnlockMediator.h"
#include "engine/anim/Animator.h"
#include "engine/anim/TweenEngine.h"
#include "engine/anim/TweenHelpers.h"
#include "engine/app/Trace.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/RectLayout.h"
#include "engine/layout/FieldBinder.h"
#include "engine/layout/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "mvc/Facade.h"

namespace Obrin::QELWorld {

namespace {

// Limits which worlds award anything. The choice of chest template is bounded by the number of
// templates instead.
constexpr int CHEST_WORLD_COUNT = 6;
constexpr const char* CHEST_DEVICE_TYPE = "mobile";

// The point of pObject's rectangle that its anchored position measures from, in canvas units.
Engine::Vec2 ChestAnchorPoint(const Engine::GameObject* pParent, const Engine::RectTransform& pRect) {
    const Engine::Rect parent = Engine::RectLayout::CanvasRect(pParent);
    // Uses the midpoint of the two anchors: a parent at x 100 with width 400 and anchors 0 and 1
    // gives 100 + 400 * 1 * 0.5 = 300.
    return {parent.x + parent.w * (pRect.anchorMin.x + pRect.anchorMax.x) * 0.5f,
            parent.y + parent.h * (pRect.anchorMin.y + pRect.anchorMax.y) * 0.5f};
}

}  // namespace

std::string PopupChestUnlock::CountText(double pValue) {
    // The running count passes fractions, so the value is rounded to the nearest whole number,
    // halves away from zero.
    const long long whole = std::llround(pValue);
    std::string digits = std::to_string(whole < 0 ? -whole : whole);
    // Works from the right so that an inserted comma does not shift the places still to come:
    // "1234567" becomes "1234,567" at 4 and "1,234,567" at 1.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return whole < 0 ? "-" + digits : digits;
}

std::string PopupChestUnlock::StepText(const std::string& pText) {
    std::string out;
    out.reserve(pText.size());
    for (size_t i = 0; i < pText.size(); ++i) {
        // Turns a backslash followed by "n", two characters in the layout text, into one line
        // break. Other backslashes, including one at the very end, are kept.
        if (pText[i] == '\\' && i + 1 < pText.size() && pText[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += pText[i];
        }
    }
    return out;
}

bool PopupChestUnlock::Configure(const Engine::Props& pProps, std::string*) {
    _steps.clear();
    for (const Engine::Props& props : pProps.Array("steps")) {
        Step step;
        step.text = props.String("text");
        step.icon = props.String("icon");
        step.iconClip = props.String("iconClip");
        step.counterPath = props.String("counter");
        step.targetPath = props.String("target");
        // Without a particle object the optional stays empty, and SpawnParticles then returns
        // before it touches the counter.
        if (props.Child("particle").IsObject() && props.Has("particle")) step.particle = props.Child("particle");
        _steps.push_back(std::move(step));
    }
    _chestTemplates = pProps.Array("chests");
    // The new steps hold no node references yet, so the next opening must look them up again.
    _stepNodesResolved = false;
    return true;
}

void PopupChestUnlock::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_chestContainer", _chestContainer);
    pBinder.Bind("_particleContainer", _particleContainer);
    pBinder.Bind("_continueButton", _continueButton);
    pBinder.Bind("_tokensText", _tokensText);
    pBinder.Bind("_entriesText", _entriesText);
    pBinder.Bind("_infoIcon", _infoIcon);
    pBinder.Bind("_infoIconAnimation", _infoIconAnimation);
    pBinder.Bind("_infoText", _infoText);
    pBinder.Bind("_infoBar", _infoBar);
}

std::shared_ptr<PopupMediator> PopupChestUnlock::CreateMediator() {
    return Mediator::Create<PopupChestUnlockMediator>(CreateMediatorName(), this);
}

void PopupChestUnlock::ResolveStepNodes() {
    if (_stepNodesResolved) return;
    // Set before the search, so a missing node is reported once per configuration and not at each
    // opening.
    _stepNodesResolved = true;
    for (Step& step : _steps) {
        if (!step.counterPath.empty()) {
            step.counter = gameObject()->Find(step.counterPath);
            if (!step.counter) RDebug::LogError("chest: no counter panel at " + step.counterPath);
        }
        if (!step.targetPath.empty()) {
            step.target = gameObject()->Find(step.targetPath);
            if (!step.target) RDebug::LogError("chest: no particle target at " + step.targetPath);
        }
    }
}

bool PopupChestUnlock::SignedIn() const {
    AuthDataManager* api = AuthDataManager::Instance();
    // A true result also means that the manager exists; the request methods rely on this when they
    // use Instance() without a null check.
    return api && !api->EMH().empty() && !api->GMT().empty();
}

float PopupChestUnlock::ScreenWidth() const { return Engine::RectLayout::RootSize().x; }

// ---- opening and closing ----

void PopupChestUnlock::ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) {
    // The token is moved into the base here, so the code below reads it back through Token() and
    // not pToken.
    Popup::ExitStasis(std::move(pToken), pBlackout);
    ResolveStepNodes();
    // The popup is used again for later openings, so the chest, record, failure and step of the
    // previous one are cleared before new data is read.
    DestroyChest();
    _gameData.reset();
    _creditFailed = false;
    _creditFailure = {};
    _closing = false;
    _currentStep = 0;
    std::shared_ptr<PopupToken> token = Token();
    // The map sends the chest's token itself; a body of that kind is taken too.
    _data = token ? token->RequestBody.As<PopupChestUnlockToken>() : nullptr;
    if (!_data) _data = std::dynamic_pointer_cast<PopupChestUnlockToken>(token);
    if (_data) {
        if (!_chestTemplates.empty()) {
            // A world outside the templates still shows a chest: with six templates, world 9 takes
            // index 5 and world -1 takes index 0.
            const size_t index = static_cast<size_t>(std::clamp(_data->World, 0, static_cast<int>(_chestTemplates.size()) - 1));
            std::string error;
            Engine::GameObject* chest = Engine::Template::InstantiateProps(_chestTemplates[index], _chestContainer.Get(),
                                                                           "PopupChestUnlock chest " + std::to_string(index), &error);
            if (!chest) RDebug::LogError("chest: " + error);
            _loadedChest = chest;
            _chestAnim = chest ? chest->GetComponentInChildren<Engine::Animator>(true) : nullptr;
        }
        // Only the six worlds have chest amounts; a chest past them awards nothing.
        const bool known = _data->World >= 0 && _data->World < CHEST_WORLD_COUNT;
        _awardedTokens = known ? std::max(0, _data->Tokens) : 0;
        _awardedEntries = known ? std::max(0, _data->Entries) : 0;
        // The button is disabled and the chest hidden until EnableInteraction, so a tap cannot
        // come before the game record has been answered.
        if (Engine::Button* button = _continueButton.Get()) button->SetInteractable(false);
        if (Engine::GameObject* container = _chestContainer.Get()) container->SetActive(false);
        // World counts from 0, while the tracked number counts from 1.
        if (_mediator) _mediator->TrackEvent("Location_Start", {{"Chest", std::to_string(_data->World + 1)}});
    } else {
        _awardedTokens = _awardedEntries = 0;
    }
    if (Engine::GameObject* bar = _infoBar.Get()) {
        // Remembers the bar's height on screen, because ShowStep writes the whole position back
        // each time.
        _infoBarAnchor = bar->rect().anchoredPosition.y;
        // Parks the bar one screen width plus its own width to the right: with a screen of 1080
        // and a bar of 600, x is 1680. ShowStep slides it in to 0.
        bar->rect().anchoredPosition.x = ScreenWidth() + Engine::RectLayout::Size(bar).x;
        Engine::GameObject::MarkChanged();
    }
    // Removes a listener left from an earlier opening; otherwise one tap would run the handler
    // twice.
    Unbind();
    if (Engine::Button* button = _continueButton.Get())
        _continueListener = button->onClick().AddListener([this] { OnChestOpenClicked(); });
    Engine::Weak<PopupChestUnlock> self(this);
    // Its own id: the first step, shown at once without a session, kills the step's timed calls.
    DelayedCall(DROP_IN_SOUND_DELAY, true, DROP_IN_SOUND_ID, [self] {
        if (PopupChestUnlock* popup = self.Get(); popup && popup->_mediator)
            popup->_mediator->PlaySound(Constants::Audio::CHEST_DROP_IN, BundleType::Audio, 1, 1, false);
    }, this);
    HideCounters();
    // Must come last: without a session it goes straight on to step 0, whose slides need the bar
    // and counters already parked.
    InitializeGame();
}

void PopupChestUnlock::EnterStasis() {
    // Pending calls and tweens end before the objects they work on are destroyed.
    KillById(TWEEN_ID);
    KillById(DROP_IN_SOUND_ID);
    Unbind();
    RemoveParticles();
    DestroyChest();
    // A score reply that arrives after closing finds no data, so SubmitEntry sends nothing.
    _data.reset();
    Popup::EnterStasis();
}

void PopupChestUnlock::OnDestroy() {
    // Stops both groups of timed work, then drops the listener and particles before the base
    // cleans up.
    KillById(TWEEN_ID);
    KillById(DROP_IN_SOUND_ID);
    Unbind();
    RemoveParticles();
    Popup::OnDestroy();
}

void PopupChestUnlock::Unbind() {
    if (Engine::Button* button = _continueButton.Get(); button && _continueListener)
        button->onClick().RemoveListener(_continueListener);
    // Zero stands for no listener, so a repeated call removes nothing.
    _continueListener = 0;
}

void PopupChestUnlock::DestroyChest() {
    if (Engine::GameObject* chest = _loadedChest.Get()) Engine::Destroy(chest);
    _loadedChest = nullptr;
    _chestAnim = nullptr;
}

Engine::Button* PopupChestUnlock::PositiveControl() const {
    Engine::Button* button = _continueButton.Get();
    // Null while the game record is loading and again after the tap, when the button is disabled.
    return button && button->interactable() ? button : nullptr;
}

void PopupChestUnlock::HideCounters() {
    for (const Step& step : _steps) {
        Engine::GameObject* panel = step.counter.Get();
        if (!panel) continue;
        // A counter that has slid in stays in place through the later steps; it goes back to its
        // parked position here, at the next opening.
        panel->rect().anchoredPosition.x = ScreenWidth() + Engine::RectLayout::Size(panel).x;
        Engine::GameObject::MarkChanged();
    }
}

// ---- the game record ----

void PopupChestUnlock::InitializeGame() {
    // Without a session or chest data the popup still plays its steps, but starts no game, so no
    // score or entry is sent later.
    if (!SignedIn() || !_data) {
        EnableInteraction();
        return;
    }
    if (_mediator) _mediator->TrackEvent("TreasureChest_Open", {{"World", std::to_string(_data->World + 1)}});
    Mvc::Facade::Instance().SendNotification(Notifications::TRACK_ATTRIBUTION_EVENT,
                                             Mvc::Body(std::make_shared<AnalyticsToken>(ATTR_TREASURE_CHEST_OPEN)));
    AuthDataManager* api = AuthDataManager::Instance();
    GameInitRequest request;
    request.Emh = api->EMH();
    request.Gmt = api->GMT();
    // Zero is sent when the chest has no token action.
    request.GameId = _data->TokenAction ? _data->TokenAction->id : 0;
    request.DeviceType = CHEST_DEVICE_TYPE;
    api->GameInit(request, RequestCallbackDelegate::Bound(this, [this](const ApiData& pData, bool pSuccess,
                                                                       const FailureDetailsPtr& pDetails) {
                      OnGameDataLoaded(pData, pSuccess, pDetails);
                  }));
}

void PopupChestUnlock::OnGameDataLoaded(const ApiData& pData, bool pSuccess, const FailureDetailsPtr&) {
    const GameInitResponse* response = pData.As<GameInitResponse>();
    // A reply marked successful but without data counts as a failure too, since the score needs
    // the record's fields.
    if (pSuccess && response && response->data) {
        _gameData = response->data;
    } else {
        RDebug::LogError("chest: the game could not be started; its tokens will not be credited");
        MarkCreditFailed(pData);
    }
    // Reached on both outcomes, so a service failure does not keep the player from opening the
    // chest; it is reported in CloseChest.
    EnableInteraction();
}

void PopupChestUnlock::MarkCreditFailed(const ApiData& pData) {
    _creditFailed = true;
    // Kept because the error popup is built from it much later, after the last step.
    _creditFailure = pData;
    Engine::Trace::Write("chest", {{"event", std::string("credit failed")}});
}

void PopupChestUnlock::EnableInteraction() {
    if (Engine::Button* button = _continueButton.Get()) button->SetInteractable(true);
    // Shown again before the drop-in plays, undoing what ExitStasis hid.
    if (Engine::GameObject* container = _chestContainer.Get()) container->SetActive(true);
    if (Engine::Animator* anim = _chestAnim.Get()) anim->Play(DROP_IN_STATE);
    ShowStep(0, FIRST_STEP_DELAY);
}

// ---- steps ----

void PopupChestUnlock::ShowStep(int pStep, float pDelay) {
    // Ends the calls and tweens left from the previous step, so that an old timer cannot advance
    // or close this one.
    KillById(TWEEN_ID);
    _currentStep = pStep;
    if (pStep < 0 || pStep >= StepCount()) return;
    const Step& step = _steps[static_cast<size_t>(pStep)];
    const float width = ScreenWidth();
    if (Engine::GameObject* bar = _infoBar.Get()) {
        // HideStep left the bar beyond the left side, so it is put back on the right before it
        // slides in. Height comes from the remembered anchor and depth is unchanged.
        bar->rect().anchoredPosition = {width + Engine::RectLayout::Size(bar).x, _infoBarAnchor, bar->rect().anchoredPosition.z};
        Engine::GameObject::MarkChanged();
        Engine::TweenAnchorPosX(bar, 0, SLIDE_SECONDS).SetEase(Engine::Ease::OutBack).SetDelay(pDelay).SetUpdate(true).SetId(TWEEN_ID);
    }
    // The counter follows the bar by COUNTER_SLIDE_LAG. A step without a counter panel moves the
    // bar alone.
    if (Engine::GameObject* panel = step.counter.Get())
        Engine::TweenAnchorPosX(panel, 0, SLIDE_SECONDS)
            .SetEase(Engine::Ease::OutBack)
            .SetDelay(pDelay + COUNTER_SLIDE_LAG)
            .SetUpdate(true)
            .SetId(TWEEN_ID);
    if (Engine::Image* icon = _infoIcon.Get()) {
        if (!step.icon.empty()) icon->SetSprite(step.icon);
        // A step that names no icon hides the object, so the previous step's sprite does not
        // linger.
        icon->gameObject()->SetActive(!step.icon.empty());
    }
    if (!step.iconClip.empty()) {
        Engine::Weak<PopupChestUnlock> self(this);
        // Copied for the delayed call, because Configure can replace _steps before it runs.
        const std::string clip = step.iconClip;
        // The icon's clip starts when the bar has finished sliding in: after pDelay plus
        // SLIDE_SECONDS.
        DelayedCall(pDelay + SLIDE_SECONDS, true, TWEEN_ID, [self, clip] {
            PopupChestUnlock* popup = self.Get();
            if (Engine::Animator* anim = popup ? popup->_infoIconAnimation.Get() : nullptr) anim->Play(clip);
        }, this);
    }
    if (Engine::Text* text = _infoText.Get()) text->SetText(StepText(step.text));
    // The new text and icon can change the bar's width, which HideStep reads to work out how far
    // to move it.
    if (Engine::GameObject* bar = _infoBar.Get()) Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(bar);
    Engine::Trace::Write("chest", {{"event", std::string("step")}, {"step", static_cast<double>(pStep)}});
    // Step 0 sets no timer of its own; the tap moves it on through HideStep.
    if (pStep == 0) return;

    // Particles and counting wait until the bar is in place.
    const float end = SpawnParticles(step.particle, pDelay + SLIDE_SECONDS);
    const bool last = pStep == StepCount() - 1;
    Engine::Weak<PopupChestUnlock> self(this);
    // The step ends after its counting and a pause. Without a particle template end is 0, so it
    // lasts pDelay plus STEP_PAUSE.
    DelayedCall(end + pDelay + STEP_PAUSE, true, TWEEN_ID, [self, last] {
        PopupChestUnlock* popup = self.Get();
        if (!popup) return;
        if (last)
            popup->CloseChest();
        else
            popup->HideStep();
    }, this);
}

void PopupChestUnlock::HideStep() {
    Engine::GameObject* bar = _infoBar.Get();
    Engine::Weak<PopupChestUnlock> self(this);
    auto next = [self] {
        // Reads _currentStep when the hiding is done, and ShowStep then sets the new value.
        if (PopupChestUnlock* popup = self.Get()) popup->ShowStep(popup->_currentStep + 1, NEXT_STEP_DELAY);
    };
    if (!bar) {
        // Without a bar there is no tween to complete, so a timer of the same length keeps the
        // sequence moving.
        DelayedCall(HIDE_SECONDS, true, TWEEN_ID, next, this);
        return;
    }
    // Moves out to the left by the same distance it came from on the right: with a screen of 1080
    // and a bar of 600, x ends at -1680.
    Engine::TweenAnchorPosX(bar, -(Engine::RectLayout::Size(bar).x + ScreenWidth()), HIDE_SECONDS)
        .SetEase(Engine::Ease::OutSine)
        .SetUpdate(true)
        .SetId(TWEEN_ID)
        .OnComplete(next);
}

// ---- counting and particles ----

float PopupChestUnlock::SpawnParticles(const std::optional<Engine::Props>& pTemplate, float pSpawnDelay) {
    if (!pTemplate) return 0;
    Engine::Text* text = nullptr;
    int amount = 0;
    // The meaning of a step is tied to its index: 1 counts tokens and 2 counts entries. Other
    // steps have no amount, so they launch no particles even with a template.
    if (_currentStep == 1) {
        text = _tokensText.Get();
        amount = _awardedTokens;
    } else if (_currentStep == 2) {
        text = _entriesText.Get();
        amount = _awardedEntries;
    }
    // Limits the number of objects only; the counter still runs to the full amount.
    const int count = std::min(PARTICLE_CAP, std::max(0, amount));
    // Nothing to count: the counter shows 0 and the step moves on without particles or sound.
    const float interval = count > 0 ? COUNT_SECONDS / static_cast<float>(count) : 0;
    // Any count above 0 takes COUNT_SECONDS: four particles start a quarter of it apart, and four
    // quarters make up the whole. A count of 0 takes no time.
    const float duration = static_cast<float>(count) * interval;
    if (text) {
        text->SetText("0");
        if (count > 0) CountInto(text, amount, pSpawnDelay + COUNTER_SOUND_LAG, duration);
    }
    Engine::GameObject* target = _currentStep >= 0 && _currentStep < StepCount()
                                     ? _steps[static_cast<size_t>(_currentStep)].target.Get()
                                     : nullptr;
    Engine::GameObject* container = _particleContainer.Get();
    // A missing target or container drops the particles but not the counting above.
    if (target && container) {
        Engine::Weak<PopupChestUnlock> self(this);
        Engine::Weak<Engine::GameObject> aim(target);
        for (int i = 0; i < count; ++i) {
            std::string error;
            Engine::GameObject* particle = Engine::Template::InstantiateProps(*pTemplate, container, "PopupChestUnlock particle", &error);
            if (!particle) {
                RDebug::LogError("chest: " + error);
                // The same template would fail for the rest as well, so the error is logged once
                // and the loop ends.
                break;
            }
            particle->rect().rotation = static_cast<float>(Engine::Random::Range(0, 360));
            // Starts at zero size and inactive, so nothing shows in the container before
            // FlyParticle grows it.
            particle->rect().localScale = {0, 0, 0};
            particle->SetActive(false);
            // Recorded at once so that RemoveParticles also destroys particles whose flight has
            // not begun.
            _particles.emplace_back(particle);
            Engine::Weak<Engine::GameObject> flying(particle);
            // Launches are spread over the count: with four particles they start 0, 1, 2 and 3
            // intervals after pSpawnDelay. The call does nothing if the popup, particle or target
            // is gone by then.
            DelayedCall(static_cast<float>(i) * interval + pSpawnDelay, true, TWEEN_ID, [self, flying, aim] {
                PopupChestUnlock* popup = self.Get();
                if (popup && flying && aim) popup->FlyParticle(flying.Get(), aim.Get());
            }, this);
        }
    }
    // Measured from now, not from the start of the count, because it includes pSpawnDelay. The
    // counter starts COUNTER_SOUND_LAG after the first particle, so this is also when it reaches
    // its amount.
    const float end = duration + COUNTER_SOUND_LAG + pSpawnDelay;
    Engine::Weak<PopupChestUnlock> self(this);
    // Also stops the counter sound, so it is scheduled even when no particle was created.
    DelayedCall(end, true, TWEEN_ID, [self] {
        if (PopupChestUnlock* popup = self.Get()) popup->RemoveParticles();
    }, this);
    return end;
}

void PopupChestUnlock::CountInto(Engine::Text* pText, int pAmount, float pAt, float pDuration) {
    Engine::Weak<PopupChestUnlock> self(this);
    DelayedCall(pAt, true, TWEEN_ID, [self] {
        PopupChestUnlock* popup = self.Get();
        if (!popup || !popup->_mediator) return;
        Engine::AudioSource* source =
            popup->_mediator->PlaySound(Constants::Audio::CHEST_COUNTER, BundleType::Audio, 1, 1, true);
        // Kept so that RemoveParticles can stop the sound, both when the count ends and when the
        // popup closes early.
        popup->_counterAudioSource = source;
    }, this);
    // Held weakly because the tween can outlast the text object.
    Engine::Weak<Engine::Text> text(pText);
    Engine::TweenEngine::Default()
        .Value(0, static_cast<float>(pAmount), pDuration, [text](float pValue) {
            if (Engine::Text* shown = text.Get()) shown->SetText(CountText(pValue));
        })
        .SetDelay(pAt)
        .SetUpdate(true)
        .SetTarget(pText)
        .SetId(TWEEN_ID);
}

void PopupChestUnlock::FlyParticle(Engine::GameObject* pParticle, Engine::GameObject* pTarget) {
    constexpr float T = PARTICLE_FLIGHT_SECONDS;
    pParticle->SetActive(true);
    const Engine::Vec3 from = pParticle->rect().anchoredPosition;
    // The target's centre as an anchored position of the particle.
    const Engine::Rect aim = Engine::RectLayout::CanvasRect(pTarget);
    const Engine::Vec2 origin = ChestAnchorPoint(pParticle->parent(), pParticle->rect());
    // Subtracts the anchor point to turn canvas coordinates into an anchored position: a target at
    // x 900 with width 100 has its centre at 950, and an anchor point of 300 gives 650.
    const Engine::Vec3 to{aim.x + aim.w * 0.5f - origin.x, aim.y + aim.h * 0.5f - origin.y, from.z};
    // Halfway along, shifted at random to either side, so that particles with the same start and
    // target fly different curves. The offsets are in world units and are converted to canvas
    // units.
    const Engine::Vec3 middle{
        (from.x + to.x) * 0.5f +
            Engine::Random::Range(-PARTICLE_SIDE_OFFSET_X, PARTICLE_SIDE_OFFSET_X) * CANVAS_UNITS_PER_WORLD_UNIT,
        (from.y + to.y) * 0.5f +
            Engine::Random::Range(-PARTICLE_SIDE_OFFSET_Y, PARTICLE_SIDE_OFFSET_Y) * CANVAS_UNITS_PER_WORLD_UNIT,
        (from.z + to.z) * 0.5f};
    // Grows during the first half of the flight and shrinks back to nothing in the second, so the
    // particle vanishes as it arrives.
    Engine::TweenScale(pParticle, {1, 1, 1}, T / 2).SetEase(Engine::Ease::OutSine).SetUpdate(true).SetId(TWEEN_ID);
    Engine::TweenScale(pParticle, {0, 0, 0}, T / 2)
        .SetEase(Engine::Ease::OutSine)
        .SetDelay(T / 2)
        .SetUpdate(true)
        .SetId(TWEEN_ID);
    Engine::TweenRotation(pParticle, static_cast<float>(Engine::Random::Range(0.0f, 360.0f)), T, true)
        .SetUpdate(true)
        .SetId(TWEEN_ID);
    // Takes the same time T as the two scale halves together, which keeps the arrival and the
    // vanishing in step.
    Engine::TweenAnchorPath(pParticle, {from, middle, to}, T, 10)
        .SetEase(Engine::Ease::InOutSine)
        .SetUpdate(true)
        .SetId(TWEEN_ID);
}

void PopupChestUnlock::RemoveParticles() {
    // References are weak, so particles already destroyed elsewhere are skipped. Clearing the list
    // makes a repeated call do nothing.
    for (const Engine::Weak<Engine::GameObject>& particle : _particles)
        if (Engine::GameObject* object = particle.Get()) Engine::Destroy(object);
    _particles.clear();
    if (Engine::AudioSource* source = _counterAudioSource.Get()) {
        source->SetLoop(false);
        source->Stop();
    }
    _counterAudioSource = nullptr;
}

bool PopupChestUnlock::CounterSoundPlaying() const {
    Engine::AudioSource* source = _counterAudioSource.Get();
    return source && source->isPlaying();
}

// ---- the tap and the service chain ----

void PopupChestUnlock::OnChestOpenClicked() {
    Engine::Button* button = _continueButton.Get();
    // Ignores a call while the button is disabled; together with the disabling below, one opening
    // submits its score once.
    if (!button || !button->interactable()) return;
    if (_mediator) _mediator->PlaySound(Constants::Audio::CHEST_OPEN, BundleType::Audio, 1, 1, false);
    if (Engine::Animator* anim = _chestAnim.Get()) anim->SetTrigger("Open");
    button->SetInteractable(false);
    Engine::Trace::Write("chest", {{"event", std::string("open")}});
    // The show goes on to step 1 without waiting for the service.
    HideStep();
    // Without a game record there is nothing to submit a score against. The entry is skipped as
    // well, since it is sent only from the score's reply.
    if (!SignedIn() || !_gameData) return;
    AuthDataManager* api = AuthDataManager::Instance();
    SubmitScoreRequest request;
    request.Emh = api->EMH();
    request.Gmt = api->GMT();
    request.OnlineAccountToken = api->GMT();
    request.GameId = _gameData->game ? _gameData->game->id : 0;
    request.SecurityToken = _gameData->securityToken;
    // The score is the awarded tokens times the record's d: 50 tokens with a d of 2 are sent as
    // 100.
    request.Score = _awardedTokens * _gameData->d;
    request.DeviceType = CHEST_DEVICE_TYPE;
    api->SubmitScore(request,
                     RequestCallbackDelegate::Bound(this, [this](const ApiData& pData, bool pSuccess,
                                                                 const FailureDetailsPtr& pDetails) {
                         OnScoreSubmitted(pData, pSuccess, pDetails);
                     }),
                     false);
}

void PopupChestUnlock::OnScoreSubmitted(const ApiData& pData, bool pSuccess, const FailureDetailsPtr&) {
    const SubmitScoreResponse* response = pData.As<SubmitScoreResponse>();
    // A success without token data still counts as credited; only the traced amount falls back to
    // 0.
    if (pSuccess && response) {
        Engine::Trace::Write("chest", {{"event", std::string("credited")},
                                       {"tokens", static_cast<double>(response->data ? response->data->tokens : 0)},
                                       {"balance", static_cast<double>(response->balance)}});
    } else {
        RDebug::LogError("chest: the score could not be submitted; its tokens were not credited");
        MarkCreditFailed(pData);
    }
    // Sent on both outcomes, so a failed credit does not cost the player the sweepstakes entry.
    SubmitEntry();
}

void PopupChestUnlock::SubmitEntry() {
    // Checked again because the session or the chest data can be gone by the time the score is
    // answered.
    if (!SignedIn() || !_data) return;
    AuthDataManager* api = AuthDataManager::Instance();
    GameStartRequest request;
    request.Emh = api->EMH();
    request.Gmt = api->GMT();
    // This request takes the id as text, unlike the other two. Without a sweep action it is "0".
    request.GameId = std::to_string(_data->SweepAction ? _data->SweepAction->id : 0);
    request.DeviceType = CHEST_DEVICE_TYPE;
    api->GameSweepstakesStart(request, RequestCallbackDelegate::Bound(this, [this](const ApiData& pData, bool pSuccess,
                                                                                   const FailureDetailsPtr& pDetails) {
                                  HandleEntryResponse(pData, pSuccess, pDetails);
                              }));
}

// The map reloads its data when its view loads; nothing here depends on the entry's outcome.
void PopupChestUnlock::HandleEntryResponse(const ApiData&, bool, const FailureDetailsPtr&) {}

// ---- closing ----

void PopupChestUnlock::CloseChest() {
    // Lets the closing start once per opening; ExitStasis clears the flag.
    if (_closing) return;
    _closing = true;
    // The error popup needs a failure, a session and a mediator. In other cases the chest closes
    // straight away.
    if (!_creditFailed || !SignedIn() || !_mediator) {
        FinishClosing();
        return;
    }
    // The counters showed what the chest holds; the player must learn it was not credited.
    Engine::Weak<PopupChestUnlock> self(this);
    // Closing waits for the error popup's response, so the chest stays up behind the message until
    // then.
    auto error = ServiceErrorToken(_creditFailure, [self](std::shared_ptr<PopupToken>) {
        if (PopupChestUnlock* popup = self.Get()) popup->FinishClosing();
    });
    // Puts the missing credit first and keeps the service's own explanation after it.
    error->detailsLabel = std::string(NOT_CREDITED_TEXT) + " " + error->detailsLabel;
    _mediator->RequestPopup(error);
}

void PopupChestUnlock::FinishClosing() {
    if (Engine::Animator* anim = _chestAnim.Get()) anim->SetTrigger("Close");
    Engine::Trace::Write("chest", {{"event", std::string("close")}});
    Engine::Weak<PopupChestUnlock> self(this);
    // Gives the closing animation CLOSE_SECONDS before the popup goes. The map is requested first,
    // then the response is sent, and the popup asks to be closed last.
    DelayedCall(CLOSE_SECONDS, true, TWEEN_ID, [self] {
        PopupChestUnlock* popup = self.Get();
        if (!popup) return;
        if (popup->_mediator) popup->_mediator->RequestLoadView(ViewName::WorldMap);
        popup->SendResponse();
        popup->RequestClose();
    }, this);
}

}  // namespace Obrin::QELWorld
