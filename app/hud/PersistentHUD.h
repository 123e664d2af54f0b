#pragma once
// The header above the map and the home view for the whole run: the member's all-time token
// count, the dropdown with the balance and the featured reward, the side-menu button and the
// links to the privacy policy, the official rules, the sweepstakes facts and the do-not-sell page.
// It slides up out of sight when a view change starts (and for the token toss game) and back
// when the map or the home view has come in. The scaffold builds it once, above the views and
// below the popups.
#include <memory>
#include <string>
#include <vector>

#include "app/api/RequestCallbackDelegate.h"
#include "app/ui/ButtonBindings.h"
#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"

namespace Engine {
class Button;
class CanvasGroup;
class Text;
}  // namespace Engine

namespace Obrin::QELWorld {

class DropdownController;
class PersistentHUDMediator;
class PersistentHUDUrlToken;

class PersistentHUD : public Engine::Component {
public:
    static constexpr float HUD_IN_Y_POSITION = 0;
    static constexpr float HUD_OUT_Y_POSITION = 250;
    static constexpr float HUD_ANIMATE_TIME = 0.4f;
    static constexpr const char* TOP_HEADER_TAP = "Hub_TopHeader_Tap";
    static constexpr const char* HAMBURGER_MENU_TAP = "Hub_HamburgerMenu_Tap";
    static constexpr const char* TOKENS_ACCESS_PATH = "Tokens";
    static constexpr const char* REWARDS_ACCESS_PATH = "Rewards";

    // The header while one exists.
    static PersistentHUD* Existing();

    void UpdateTokenBalance(int pBalance, int pAllTime);
    void ShowHUD(bool pShow);
    void AnimateIn();
    void AnimateOut();
    void SetUrls(const PersistentHUDUrlToken& pToken);
    void TrackMenuOption(const std::string& pOptionName);

    // Header buttons.
    void OnTokenSelected();
    void OnRewardsSelected();
    void OnMenuSelected();
    void OnPrivacyPolicySelected();
    void OnOfficialRulesSelected();
    void OnSweepstakesFactsSelected();
    void OnDoNotSellSelected();
    void OnDebugTestSelected();
    void OnDebugRewardsSelected();

    // Asks the service for today's featured reward; a failed answer asks again after a pause.
    void RequestFeaturedReward();

    DropdownController* Dropdown() const;
    // Shown: opaque and taking taps (it may still be moving).
    bool IsShown() const { return _shown; }
    bool IsMoving() const { return _moveTween.IsActive(); }
    const std::string& OfficialRulesUrl() const { return _officialRulesUrl; }
    const std::string& SweepstakesFactsUrl() const { return _sweepstakesfactsUrl; }
    // Failed featured-reward answers in a row, and whether another request waits out its pause.
    int FeaturedRewardFailures() const { return _featuredFailures; }
    bool FeaturedRewardRetryPending() const { return _retryCall.IsActive(); }

    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    using Binding = ButtonBinding<PersistentHUD>;

    bool SignedIn() const;
    void OpenLiteReg(const char* pAccessPath);
    void TrackHeaderTap(const char* pIconName);
    void OnFeaturedReward(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails);
    void ShowJson(const std::string& pText);
    static void OpenPage(const std::string& pUrl);
    void SetRewardsButtonShown(bool pShow);

    Engine::Weak<Engine::CanvasGroup> _canvasGroup;
    Engine::Weak<DropdownController> _dropdown;
    Engine::Weak<Engine::Text> _tokenText;
    Engine::Weak<Engine::Button> _privacyPolicyButton, _officialRulesButton, _sweepstakesFactsButton,
        _doNotSellButton, _hamburgerButton, _tokenButton, _rewardsButton, _debugTestButton,
        _debugRewardsButton;

    std::string _officialRulesUrl;
    std::string _sweepstakesfactsUrl;
    std::shared_ptr<PersistentHUDMediator> _mediator;
    std::vector<Binding> _bindings;
    Engine::Tween _moveTween;
    Engine::Tween _retryCall;
    int _featuredFailures = 0;
    bool _shown = false;
    bool _claimed = false;
};

}  // namespace Obrin::QELWorld
