/*
 * Runs the header from waking to destruction. Awake claims the sole-instance slot, creates the
 * mediator and hooks the buttons, and Start sends the first featured-reward request. Notifications
 * arrive through the mediator as calls such as AnimateIn, AnimateOut and UpdateTokenBalance, and
 * taps leave through it as tracking events and popup requests. RequestFeaturedReward and
 * OnFeaturedReward call each other in a loop until an answer is usable, and only then is the
 * rewards button shown. A component that could not claim the slot keeps _claimed false, which
 * turns Start and OnDestroy into no-ops.
 */
#include "app/hud/PersistentHUD.h"

#include "app/api/AuthDataManager.h"
#include "app/frame/Constants.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupLiteRegToken.h"
#include "app/frame/PopupToken.h"
#include "app/frame/RDebug.h"
#include "app/frame/RegistrationAccess.h"
#include "app/hud/DropdownController.h"
#include "app/hud/FeaturedRewardRetry.h"
#include "app/hud/HamburgerMenuController.h"
#include "app/hud/PersistentHUDCount.h"
#include "app/hud/PersistentHUDMediator.h"
#include "app/messages/ApiConstants.h"
#include "app/messages/GameMessages.h"
#include "app/model/PersistentHUDUrlToken.h"
#include "app/ui/WebViewHandler.h"
#include "engine/anim/TweenEngine.h"
#include "engine/anim/TweenHelpers.h"
#include "engine/app/Trace.h"
#include "engine/core/SoleInstance.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace Obrin::QELWorld {

namespace {

// Claimed in Awake and released in OnDestroy; Existing() reads it, so callers must be ready for
// null outside that span.
Engine::SoleInstance<PersistentHUD> gPersistentHUD;

}  // namespace

PersistentHUD* PersistentHUD::Existing() {
    return gPersistentHUD.Get();
}

// The bound fields are weak references, so the methods below call Get() and test the result at
// each use instead of keeping raw pointers.
void PersistentHUD::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_canvasGroup", _canvasGroup);
    pBinder.Bind("_dropdown", _dropdown);
    pBinder.Bind("_tokenText", _tokenText);
    pBinder.Bind("_privacyPolicyButton", _privacyPolicyButton);
    pBinder.Bind("_officialRulesButton", _officialRulesButton);
    pBinder.Bind("_sweepstakesFactsButton", _sweepstakesFactsButton);
    pBinder.Bind("_doNotSellButton", _doNotSellButton);
    pBinder.Bind("_hamburgerButton", _hamburgerButton);
    pBinder.Bind("_tokenButton", _tokenButton);
    pBinder.Bind("_rewardsButton", _rewardsButton);
    pBinder.Bind("_debugTestButton", _debugTestButton);
    pBinder.Bind("_debugRewardsButton", _debugRewardsButton);
}

void PersistentHUD::Awake() {
    // A header refused here gets no mediator and no bound buttons, so it reacts neither to
    // notifications nor to taps.
    if (!gPersistentHUD.Claim(this)) return;
    _claimed = true;
    _mediator = Mediator::Create<PersistentHUDMediator>(this);
    // The entries point at fields of this object. The list is kept as a member so that OnDestroy
    // can unbind exactly what was bound here.
    _bindings = {{&_privacyPolicyButton, &PersistentHUD::OnPrivacyPolicySelected},
                 {&_officialRulesButton, &PersistentHUD::OnOfficialRulesSelected},
                 {&_sweepstakesFactsButton, &PersistentHUD::OnSweepstakesFactsSelected},
                 {&_doNotSellButton, &PersistentHUD::OnDoNotSellSelected},
                 {&_hamburgerButton, &PersistentHUD::OnMenuSelected},
                 {&_tokenButton, &PersistentHUD::OnTokenSelected},
                 {&_rewardsButton, &PersistentHUD::OnRewardsSelected}};
    // Whatever the layout holds, the debug buttons answer in development builds only.
    if (HamburgerMenuController::IsDevelopmentBuild()) {
        _bindings.push_back({&_debugTestButton, &PersistentHUD::OnDebugTestSelected});
        _bindings.push_back({&_debugRewardsButton, &PersistentHUD::OnDebugRewardsSelected});
    }
    QELWorld::BindButtons(this, _bindings);
    // The header rests at Y 0 while transparent, so the first AnimateIn travels only if an
    // AnimateOut has lifted it towards 250 before.
    gameObject()->rect().anchoredPosition = {0, HUD_IN_Y_POSITION, 0};
    UpdateTokenBalance(0, 0);
    ShowHUD(false);
    // Stays hidden until OnFeaturedReward has a usable reward.
    SetRewardsButtonShown(false);
}

void PersistentHUD::Start() {
    // After every object of the scene woke, so that the API client has its settings.
    if (_claimed) RequestFeaturedReward();
}

void PersistentHUD::OnDestroy() {
    // Without this check a refused duplicate would go on to release the slot, although it never
    // held it.
    if (!_claimed) return;
    QELWorld::UnbindButtons(_bindings);
    _bindings.clear();
    // The callbacks of both tweens capture this, so neither may be left to run after the header is
    // gone.
    _moveTween.Kill();
    _retryCall.Kill();
    // Taken off the facade before the reference is dropped, so that no later notification is
    // handed to a mediator whose header is going away.
    if (_mediator) _mediator->RemoveFromFacade();
    _mediator.reset();
    gPersistentHUD.Release(this);
}

DropdownController* PersistentHUD::Dropdown() const {
    return _dropdown.Get();
}

// ---- counts and visibility ----

void PersistentHUD::UpdateTokenBalance(int pBalance, int pAllTime) {
    // The two counts go to different places: with a balance of 1200 and an all-time count of
    // 56789, the dropdown receives both, while the header text shows only "56,789".
    if (DropdownController* dropdown = _dropdown.Get()) {
        dropdown->UpdateBalance(pBalance);
        dropdown->UpdateAllTimeTokens(pAllTime);
    }
    if (Engine::Text* text = _tokenText.Get()) text->SetText(FormatTokenCount(pAllTime));
}

void PersistentHUD::ShowHUD(bool pShow) {
    Engine::CanvasGroup* group = _canvasGroup.Get();
    // Without a canvas group nothing changes on screen, so _shown keeps its old value as well.
    if (!group) {
        RDebug::LogError("The canvas group on the HUD is not assigned.");
        return;
    }
    group->SetAlpha(pShow ? 1.0f : 0.0f);
    group->SetInteractable(pShow);
    // A hidden header lets taps through to the view under it.
    group->SetBlocksRaycasts(pShow);
    _shown = pShow;
}

void PersistentHUD::AnimateIn() {
    // Made visible before the slide so that the movement can be seen. An AnimateOut still under
    // way has to be killed, because its completion would call ShowHUD(false) and hide the header
    // again.
    ShowHUD(true);
    _moveTween.Kill();
    Engine::Trace::Write("hud", {{"slide", std::string("in")}});
    // Starts from wherever the header is now, so a slide-out broken off halfway turns back from
    // there. OutBack runs a little past 0 before it settles.
    _moveTween = Engine::TweenAnchorPosY(gameObject(), HUD_IN_Y_POSITION, HUD_ANIMATE_TIME)
                     .SetEase(Engine::Ease::OutBack)
                     .SetUpdate(true);
}

void PersistentHUD::AnimateOut() {
    _moveTween.Kill();
    Engine::Trace::Write("hud", {{"slide", std::string("out")}});
    // The header is hidden only when the slide ends, 0.4 s later. Until then IsShown() still
    // reports a header that was visible as shown, and IsMoving() tells the two states apart.
    _moveTween = Engine::TweenAnchorPosY(gameObject(), HUD_OUT_Y_POSITION, HUD_ANIMATE_TIME)
                     .SetEase(Engine::Ease::InBack)
                     .SetUpdate(true)
                     .OnComplete([this] { ShowHUD(false); });
    // Sent as the slide begins, not when it ends, so listeners can leave together with the header.
    if (_mediator) _mediator->SendSlidOut();
    if (DropdownController* dropdown = _dropdown.Get()) dropdown->CloseDropdown();
}

void PersistentHUD::SetUrls(const PersistentHUDUrlToken& pToken) {
    // The links read these addresses at tap time, so a later call changes where they lead without
    // binding the buttons again.
    _officialRulesUrl = pToken.RulesUrl;
    _sweepstakesfactsUrl = pToken.FactsUrl;
}

void PersistentHUD::SetRewardsButtonShown(bool pShow) {
    if (Engine::Button* button = _rewardsButton.Get()) button->gameObject()->SetActive(pShow);
}

// ---- header buttons ----

bool PersistentHUD::SignedIn() const {
    AuthDataManager* api = AuthDataManager::Existing();
    // Either loaded member details or an automatic sign-in is enough. Without a data manager the
    // member counts as signed out.
    return api && (api->GetMemberDetails() || api->AutoLoggedIn());
}

void PersistentHUD::TrackHeaderTap(const char* pIconName) {
    if (_mediator) _mediator->TrackEvent(TOP_HEADER_TAP, {{"IconName", pIconName}});
}

void PersistentHUD::TrackMenuOption(const std::string& pOptionName) {
    if (_mediator) _mediator->TrackEvent(HAMBURGER_MENU_TAP, {{"OptionName", pOptionName}});
}

void PersistentHUD::OpenLiteReg(const char* pAccessPath) {
    // Shared state outside this class, written before the popup is requested so that the path is
    // in place when the popup opens.
    RegistrationAccess::LiteRegPath = pAccessPath;
    if (_mediator)
        _mediator->RequestPopup(
            std::make_shared<PopupLiteRegToken>(PopupName::PopupLiteReg, nullptr, LiteRegState::SignIn));
}

void PersistentHUD::OnTokenSelected() {
    // Tracked before the sign-in check, so taps that end at the sign-in popup are counted too.
    TrackHeaderTap("Token");
    if (!SignedIn()) {
        OpenLiteReg(TOKENS_ACCESS_PATH);
        return;
    }
    if (DropdownController* dropdown = _dropdown.Get()) dropdown->OnTokenSelected();
}

void PersistentHUD::OnRewardsSelected() {
    TrackHeaderTap("Rewards");
    DropdownController* dropdown = _dropdown.Get();
    // The reward is checked before the sign-in, so a signed-out member with no reward loaded sees
    // the error and is not asked to sign in for nothing.
    if (!dropdown || !dropdown->HasReward()) {
        if (_mediator)
            _mediator->RequestPopup(std::make_shared<PopupModalToken>(
                PopupName::PopupModal, nullptr, true, "Error!", "Daily reward failed to load.", "OK", ""));
        return;
    }
    if (!SignedIn()) {
        OpenLiteReg(REWARDS_ACCESS_PATH);
        return;
    }
    // The pointer is known to be set here, because a missing dropdown already returned with the
    // error popup.
    dropdown->OnRewardsSelected();
}

void PersistentHUD::OnMenuSelected() {
    if (_mediator) _mediator->SendMenuButtonPressed();
}

void PersistentHUD::OpenPage(const std::string& pUrl) {
    // An address the game data has not given yet is refused there, with its warning.
    if (WebViewHandler* pages = WebViewHandler::Instance()) pages->OpenURL(pUrl);
}

void PersistentHUD::OnPrivacyPolicySelected() {
    OpenPage(Constants::PRIVACY_URL());
}

void PersistentHUD::OnOfficialRulesSelected() {
    OpenPage(_officialRulesUrl);
}

void PersistentHUD::OnSweepstakesFactsSelected() {
    OpenPage(_sweepstakesfactsUrl);
}

void PersistentHUD::OnDoNotSellSelected() {
    OpenPage(ApiConstants::DO_NOT_SELL_LINK());
}

// ---- featured reward ----

void PersistentHUD::RequestFeaturedReward() {
    // Cancels a waiting retry, so that a direct call does not leave a second request to follow
    // from the old timer.
    _retryCall.Kill();
    AuthDataManager::Instance()->GetFeaturedReward(RequestCallbackDelegate::Bound(
        this, [this](const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails) {
            OnFeaturedReward(pData, pSuccess, pFailureDetails);
        }));
}

void PersistentHUD::OnFeaturedReward(const ApiData& pData, bool pSuccess,
                                     const FailureDetailsPtr& pFailureDetails) {
    const FeaturedRewardResponse* reward = pData.As<FeaturedRewardResponse>();
    // The success flag alone is not enough: an answer can arrive as successful and still carry
    // failure details, or hold data of another type. All of these count as failures.
    if (!pSuccess || pFailureDetails || !reward) {
        // Raised before the delay is looked up, so the first failure asks for Delay(1), the second
        // in a row for Delay(2).
        ++_featuredFailures;
        const float delay = FeaturedRewardRetry::Delay(_featuredFailures);
        Engine::Trace::Write("hud",
                             {{"featured", std::string("failed")}, {"retryIn", static_cast<double>(delay)}});
        // The handle is kept so that FeaturedRewardRetryPending() can report the pause and
        // OnDestroy can end it.
        _retryCall = Engine::TweenEngine::Default()
                         .DelayedCall(delay, [this] { RequestFeaturedReward(); })
                         .SetTarget(this)
                         .SetUpdate(true);
        return;
    }
    // Ends the row of failures; the next one starts at Delay(1) again.
    _featuredFailures = 0;
    Engine::Trace::Write("hud", {{"featured", std::string("received")}});
    SetRewardsButtonShown(true);
    // OnRewardsSelected asks the dropdown whether a reward is there, so showing the button without
    // this call would lead its taps to the error popup.
    if (DropdownController* dropdown = _dropdown.Get()) dropdown->SetReward(*reward);
}

// ---- debug buttons ----

void PersistentHUD::ShowJson(const std::string& pText) {
    if (_mediator)
        _mediator->RequestPopup(
            std::make_shared<PopupModalToken>(PopupName::PopupModal, nullptr, true, "", pText, "Okay", ""));
}

void PersistentHUD::OnDebugTestSelected() {
    AuthDataManager::Instance()->DebugCall(
        RequestCallbackDelegate::Bound(this, [this](const ApiData& pData, bool, const FailureDetailsPtr&) {
            const DebugResponse* reply = pData.As<DebugResponse>();
            // A reply of another type, or none at all, is shown as the text "null", so the tap
            // still gives a visible result.
            ShowJson(reply ? reply->ToJson() : "null");
        }));
}

void PersistentHUD::OnDebugRewardsSelected() {
    AuthDataManager::Instance()->GetFeaturedReward(RequestCallbackDelegate::Bound(
        this, [this](const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
            const FeaturedRewardResponse* reply = pData.As<FeaturedRewardResponse>();
            ShowJson(reply ? reply->ToJson() : "null");
            // Only a usable answer is passed on. A failed one would raise _featuredFailures and
            // schedule a retry because of a debug tap.
            if (reply && pSuccess && !pDetails) OnFeaturedReward(pData, pSuccess, pDetails);
        }));
}

}  // namespace Obrin::QELWorld
