#pragma once
// The panel that drops down from the header: the token panel with the balance and the all-time
// count, the featured reward panel with its picture, and the daily token panel (which no header
// control opens). One state is open at a time; opening another first closes the open one, and a
// request during a movement is ignored.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"

namespace Engine {
class Button;
class Image;
class Text;
}  // namespace Engine

namespace Obrin::QELWorld {

class FeaturedRewardPicture;
struct FeaturedRewardResponse;

class DropdownController : public Engine::Component {
public:
    enum class DropdownState { Inactive = 0, Rewards = 1, TokenNormal = 2, TokenDaily = 3 };

    // Local y of the moving panel in each state.
    static constexpr float DROPDOWN_IN_Y_POSITION = 1000;
    static constexpr float DROPDOWN_OUT_REWARDS_Y_POSITION = -40;
    static constexpr float DROPDOWN_OUT_TOKEN_NORMAL_Y_POSITION = 440;
    static constexpr float DROPDOWN_OUT_TOKEN_DAILY_Y_POSITION = 395;
    static constexpr float DROPDOWN_ANIMATE_TIME = 0.2f;
    static constexpr const char* PRICE_FORMAT = "{0} TOKENS";

    static float PositionOf(DropdownState pState);
    static const char* StateName(DropdownState pState);

    DropdownController();
    ~DropdownController() override;

    void OnTokenSelected();
    void OnRewardsSelected();
    void OpenDropdown(DropdownState pState);
    void CloseDropdown(std::function<void()> pOnComplete = {});

    void SetReward(const FeaturedRewardResponse& pData);
    void UpdateBalance(int pBalance);
    void UpdateAllTimeTokens(int pAllTime);
    bool HasReward() const { return _hasReward; }

    DropdownState State() const { return _dropdownState; }
    bool IsMoving() const { return _tween.IsActive(); }
    // The picture's sprite once it has arrived; "" before.
    const std::string& RewardSprite() const;

    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::GameObject* PanelOf(DropdownState pState) const;
    Engine::GameObject* BackingOf(DropdownState pState) const;
    void HideAll();
    void MoveTo(float pY, Engine::Ease pEase, std::function<void()> pOnComplete);
    void OnRedeemSelected();
    void OnLearnMoreSelected();
    static void OpenPage(const std::string& pUrl);

    Engine::Weak<Engine::GameObject> _dropDown;
    Engine::Weak<Engine::GameObject> _rewardsPanel, _tokenNormalPanel, _tokenDailyPanel;
    Engine::Weak<Engine::GameObject> _tokenButtonBacking, _rewardsButtonBacking;
    Engine::Weak<Engine::Text> _rewardTitle, _rewardDescription, _rewardPrice;
    Engine::Weak<Engine::Image> _rewardImage;
    Engine::Weak<Engine::Button> _redeemButton, _learnMoreButton;
    std::vector<Engine::Weak<Engine::Text>> _tokenBalanceFields, _tokenAllTimeFields;

    DropdownState _dropdownState = DropdownState::Inactive;
    Engine::Tween _tween;
    bool _hasReward = false;
    std::unique_ptr<FeaturedRewardPicture> _rewardTexture;
    int _redeemListener = 0, _learnMoreListener = 0;
};

}  // namespace Obrin::QELWorld
