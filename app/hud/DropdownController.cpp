/*
 * Slides one shared panel in and out of the HUD and fills its reward and token texts. A single
 * state records what is open and a single tween moves the panel, so opening, closing and switching
 * all go through the same two methods. Switching is a close whose completion opens the next state.
 * Contents can be set whether the panel is open or closed, but Awake must have run before a reward
 * is set, because it creates the picture loader.
 */
#include "app/hud/DropdownController.h"

#include "app/api/AuthDataManager.h"
#include "app/frame/RDebug.h"
#include "app/hud/FeaturedRewardPicture.h"
#include "app/hud/PersistentHUDCount.h"
#include "app/messages/GameMessages.h"
#include "app/ui/WebViewHandler.h"
#include "engine/anim/TweenHelpers.h"
#include "engine/app/Trace.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Obrin::QELWorld {

namespace {

// A handle whose object is gone is skipped, so callers need not check each one.
void DropdownShow(const Engine::Weak<Engine::GameObject>& pObject, bool pShow) {
    if (Engine::GameObject* object = pObject.Get()) object->SetActive(pShow);
}

void DropdownSetText(const Engine::Weak<Engine::Text>& pText, std::string pValue) {
    if (Engine::Text* text = pText.Get()) text->SetText(std::move(pValue));
}

}  // namespace

// Defined here, where FeaturedRewardPicture is a complete type, as deleting it through its owning
// pointer requires.
DropdownController::DropdownController() = default;
DropdownController::~DropdownController() = default;

// Inactive falls out of the switch to the closed position. There is no default label, so a
// compiler can warn when a new state is not handled.
float DropdownController::PositionOf(DropdownState pState) {
    switch (pState) {
        case DropdownState::Rewards:
            return DROPDOWN_OUT_REWARDS_Y_POSITION;
        case DropdownState::TokenNormal:
            return DROPDOWN_OUT_TOKEN_NORMAL_Y_POSITION;
        case DropdownState::TokenDaily:
            return DROPDOWN_OUT_TOKEN_DAILY_Y_POSITION;
        case DropdownState::Inactive:
            break;
    }
    return DROPDOWN_IN_Y_POSITION;
}

const char* DropdownController::StateName(DropdownState pState) {
    switch (pState) {
        case DropdownState::Rewards:
            return "Rewards";
        case DropdownState::TokenNormal:
            return "TokenNormal";
        case DropdownState::TokenDaily:
            return "TokenDaily";
        case DropdownState::Inactive:
            break;
    }
    return "Inactive";
}

void DropdownController::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_dropDown", _dropDown);
    pBinder.Bind("_rewardsPanel", _rewardsPanel);
    pBinder.Bind("_tokenNormalPanel", _tokenNormalPanel);
    pBinder.Bind("_tokenDailyPanel", _tokenDailyPanel);
    pBinder.Bind("_tokenButtonBacking", _tokenButtonBacking);
    pBinder.Bind("_rewardsButtonBacking", _rewardsButtonBacking);
    pBinder.Bind("_rewardTitle", _rewardTitle);
    pBinder.Bind("_rewardDescription", _rewardDescription);
    pBinder.Bind("_rewardPrice", _rewardPrice);
    pBinder.Bind("_rewardImage", _rewardImage);
    pBinder.Bind("_redeemButton", _redeemButton);
    pBinder.Bind("_learnMoreButton", _learnMoreButton);
    // The token texts are lists, so one balance can appear in several places and is updated in all
    // of them together.
    pBinder.BindList("_tokenBalanceFields", _tokenBalanceFields);
    pBinder.BindList("_tokenAllTimeFields", _tokenAllTimeFields);
}

void DropdownController::Awake() {
    // The listener ids gathered below are kept because the lambdas capture this and have to be
    // removed in OnDestroy.
    _rewardTexture = std::make_unique<FeaturedRewardPicture>();
    if (Engine::Button* redeem = _redeemButton.Get())
        _redeemListener = redeem->onClick().AddListener([this] { OnRedeemSelected(); });
    if (Engine::Button* learnMore = _learnMoreButton.Get())
        _learnMoreListener = learnMore->onClick().AddListener([this] { OnLearnMoreSelected(); });
    // Closed, whatever the layout shows: the panel waits out of sight with nothing open.
    if (Engine::GameObject* drop = _dropDown.Get()) drop->rect().anchoredPosition.y = DROPDOWN_IN_Y_POSITION;
    HideAll();
    // HideAll does not cover the reward picture, so it is hidden separately until SetReward has
    // one loaded.
    if (Engine::Image* image = _rewardImage.Get()) image->gameObject()->SetActive(false);
}

void DropdownController::OnDestroy() {
    if (Engine::Button* redeem = _redeemButton.Get(); redeem && _redeemListener)
        redeem->onClick().RemoveListener(_redeemListener);
    if (Engine::Button* learnMore = _learnMoreButton.Get(); learnMore && _learnMoreListener)
        learnMore->onClick().RemoveListener(_learnMoreListener);
    _redeemListener = _learnMoreListener = 0;
    // The tween's completion captures this, so the movement must not outlive the controller.
    _tween.Kill();
    _tween = {};
    _rewardTexture.reset();
}

// ---- states and movements ----

void DropdownController::OnTokenSelected() {
    OpenDropdown(DropdownState::TokenNormal);
}

void DropdownController::OnRewardsSelected() {
    OpenDropdown(DropdownState::Rewards);
}

// Null means Inactive or a panel that is gone; OpenDropdown then gives up before changing any
// state.
Engine::GameObject* DropdownController::PanelOf(DropdownState pState) const {
    switch (pState) {
        case DropdownState::Rewards:
            return _rewardsPanel.Get();
        case DropdownState::TokenNormal:
            return _tokenNormalPanel.Get();
        case DropdownState::TokenDaily:
            return _tokenDailyPanel.Get();
        case DropdownState::Inactive:
            break;
    }
    return nullptr;
}

Engine::GameObject* DropdownController::BackingOf(DropdownState pState) const {
    switch (pState) {
        case DropdownState::Rewards:
            return _rewardsButtonBacking.Get();
        // Both token states light the same button backing.
        case DropdownState::TokenNormal:
        case DropdownState::TokenDaily:
            return _tokenButtonBacking.Get();
        case DropdownState::Inactive:
            break;
    }
    return nullptr;
}

// Hides everything whatever the state, because CloseDropdown has already set the state to Inactive
// and no longer knows which panel was showing.
void DropdownController::HideAll() {
    for (auto* object : {&_rewardsPanel, &_tokenNormalPanel, &_tokenDailyPanel, &_tokenButtonBacking,
                         &_rewardsButtonBacking})
        DropdownShow(*object, false);
}

void DropdownController::MoveTo(float pY, Engine::Ease pEase, std::function<void()> pOnComplete) {
    _tween = Engine::TweenAnchorPosY(_dropDown.Get(), pY, DROPDOWN_ANIMATE_TIME)
                 .SetEase(pEase)
                 .SetUpdate(true)
                 .OnComplete([this, done = std::move(pOnComplete)] {
                     // Cleared before done runs: when switching, done calls OpenDropdown, which
                     // ignores requests while the tween is active.
                     _tween = {};
                     if (done) done();
                 });
}

void DropdownController::OpenDropdown(DropdownState pState) {
    // A tap during a movement is dropped, not queued.
    if (_tween.IsActive()) return;
    // Selecting what is already open toggles it shut.
    if (pState == _dropdownState) {
        CloseDropdown();
        return;
    }
    if (_dropdownState != DropdownState::Inactive) {
        // With Rewards open and the token button tapped, the panel closes first. This method then
        // runs a second time, finds the state Inactive and goes on to open TokenNormal.
        CloseDropdown([this, pState] { OpenDropdown(pState); });
        return;
    }
    Engine::GameObject* panel = PanelOf(pState);
    // Checked before the state is changed, so a missing object leaves the dropdown recorded as
    // closed.
    if (!panel || !_dropDown.Get()) return;
    _dropdownState = pState;
    // Shown before the movement starts, so that the contents are visible as the panel slides.
    panel->SetActive(true);
    if (Engine::GameObject* backing = BackingOf(pState)) backing->SetActive(true);
    Engine::Trace::Write("hud", {{"dropdown", std::string(StateName(pState))}});
    MoveTo(PositionOf(pState), Engine::Ease::InBack, nullptr);
}

void DropdownController::CloseDropdown(std::function<void()> pOnComplete) {
    // Has to be read before the next line overwrites the state.
    const bool wasOpen = _dropdownState != DropdownState::Inactive;
    _dropdownState = DropdownState::Inactive;
    // A movement already under way gives way to the close, rather than both moving the panel.
    _tween.Kill();
    _tween = {};
    Engine::GameObject* drop = _dropDown.Get();
    // Both conditions are needed for the shortcut. A second close during a closing movement finds
    // the state Inactive but the panel still short of its closed position, so it starts a new
    // movement for the remaining distance.
    if (!drop || (!wasOpen && drop->rect().anchoredPosition.y == DROPDOWN_IN_Y_POSITION)) {
        // Nothing to move: a closed panel stays where it is (the header closes it at every
        // slide-out, and a close must not hold back the next tap for a movement of nothing).
        HideAll();
        // The completion runs here too, so a caller waiting for the close is not left hanging.
        if (pOnComplete) pOnComplete();
        return;
    }
    Engine::Trace::Write("hud", {{"dropdown", std::string(StateName(DropdownState::Inactive))}});
    MoveTo(DROPDOWN_IN_Y_POSITION, Engine::Ease::InOutBack, [this, done = std::move(pOnComplete)] {
        // Hiding waits for the end of the slide so the panel does not empty in view. It must also
        // precede done, which may open the next panel; hiding afterwards would blank it.
        HideAll();
        if (done) done();
    });
}

// ---- contents ----

void DropdownController::UpdateBalance(int pBalance) {
    for (const auto& field : _tokenBalanceFields) DropdownSetText(field, FormatTokenCount(pBalance));
}

void DropdownController::UpdateAllTimeTokens(int pAllTime) {
    for (const auto& field : _tokenAllTimeFields) DropdownSetText(field, FormatTokenCount(pAllTime));
}

void DropdownController::SetReward(const FeaturedRewardResponse& pData) {
    DropdownSetText(_rewardTitle, pData.title);
    DropdownSetText(_rewardDescription, pData.description);
    DropdownSetText(_rewardPrice, RDebug::Format(PRICE_FORMAT, {FormatTokenCount(pData.tokens)}));
    _hasReward = true;
    // The previous reward's picture is hidden at once, so it is not shown beside the new texts
    // while the new one loads.
    if (Engine::Image* image = _rewardImage.Get()) image->gameObject()->SetActive(false);
    // The callback holds the weak image handle, not this, so a picture arriving after the image is
    // gone is ignored.
    Engine::Weak<Engine::Image> target = _rewardImage;
    _rewardTexture->Load(this, pData.image, [target](const std::string& pSprite) {
        if (Engine::Image* image = target.Get()) {
            image->SetSprite(pSprite);
            image->gameObject()->SetActive(true);
        }
    });
}

const std::string& DropdownController::RewardSprite() const {
    // The result is a reference, so the empty fallback has to be static. It is used before Awake
    // and after OnDestroy, when there is no loader.
    static const std::string NONE;
    return _rewardTexture ? _rewardTexture->Sprite() : NONE;
}

// ---- reward panel buttons ----

void DropdownController::OpenPage(const std::string& pUrl) {
    if (WebViewHandler* pages = WebViewHandler::Instance()) pages->OpenURL(pUrl);
}

void DropdownController::OnRedeemSelected() {
    AuthDataManager* api = AuthDataManager::Existing();
    // The addresses come from the service's data. Without the manager or that data, the tap does
    // nothing.
    if (const MidtierUrls* urls = api ? api->MidTierUrls() : nullptr) OpenPage(urls->rewards_redeem_url);
}

void DropdownController::OnLearnMoreSelected() {
    AuthDataManager* api = AuthDataManager::Existing();
    if (const MidtierUrls* urls = api ? api->MidTierUrls() : nullptr) OpenPage(urls->rewards_page_url);
}

}  // namespace Obrin::QELWorld
