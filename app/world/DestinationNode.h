#pragma once
// One destination of a world on the map (the last node of a world is its treasure chest): the
// actions the game data gives it, what they say about its progress, and its lock, door and check
// visuals.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/messages/GameMessages.h"
#include "app/model/PopupChestUnlockToken.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiEvent.h"

namespace Engine {
class Animator;
class Button;
class Image;
class ParticleSystem;
}  // namespace Engine

namespace Obrin::QELWorld {

class LockAnimationController;
class WorldContainer;

class DestinationNode : public Engine::Component {
public:
    static constexpr int MAX_LEVEL = 3;
    static constexpr const char* NODE_UNLOCK_TWEEN = "NodeUnlockTween";
    // Door triggers; the door's states carry the same names.
    static constexpr const char* DOOR_UNLOCKED = "Unlocked";
    static constexpr const char* DOOR_IDLE = "Idle";
    static constexpr const char* DOOR_REVEAL = "Reveal";

    // Raised when the node's button is clicked.
    Engine::UiEvent<DestinationNode*>& NodeSelected() { return _nodeSelected; }

    bool Locked() const { return _locked; }
    // Stores the flag and refreshes the lock visual without animation.
    void SetLocked(bool pLocked);
    WorldContainer* World() const;
    void SetWorld(WorldContainer* pWorld);
    bool IsTreasureChest() const { return _isTreasureChest; }
    bool IsUnlocking() const { return _isUnlocking; }
    void SetIsUnlocking(bool pUnlocking) { _isUnlocking = pUnlocking; }

    // Shows the chest artwork (the entry of _chests at pWorldIndex, when there is one) or the
    // destination artwork.
    void SetIsTreasureChest(bool pIsTreasureChest, int pWorldIndex);

    void SetGameData(const QelAction& pData);
    void SetSweepsData(const QelAction& pData);
    void SetAdData(const QelAction& pData);
    // By game_class: the chest's sweepstakes or its token game; marks the node as the chest of
    // world pData.world - 1.
    void SetChestData(const QelAction& pData);
    // Forgets every action, before the game data is handed out again.
    void ClearActions();

    // MAX_LEVEL or 0.
    int IsComplete() const;
    bool IsEntrySubmitted() const;
    int GetCompletionLevel() const;
    const std::optional<QelAction>& GetLevel() const { return _game; }
    const std::optional<QelAction>& GetSweepData() const { return _sweepstake; }
    std::vector<QelAction> GetSweepAdData() const { return _sweepstakeAds; }
    const std::optional<QelAction>& GetChestSweep() const { return _chestSweep; }
    const std::optional<QelAction>& GetChestToken() const { return _chestToken; }
    // A new chest request; the map fills Tokens and Entries.
    std::shared_ptr<PopupChestUnlockToken> GetChestData(PopupToken::OnResponse pCallback = nullptr) const;

    // Unlocks with the padlock's animation (a chest only unlocks).
    void UnlockNode();
    // Unlocks without animation, the door idle.
    void SetToIdle();
    void UpdateLockVisual(bool pAnimate);
    void UpdateProgressVisual();

    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnUnlockAnimationComplete();
    void SetDoorTrigger(const char* pTrigger);
    void HidePadlock();

    bool _locked = true;
    bool _isUnlocking = false;
    bool _isTreasureChest = false;
    Engine::Weak<WorldContainer> _world;
    std::optional<QelAction> _game;
    std::optional<QelAction> _sweepstake;
    std::vector<QelAction> _sweepstakeAds;
    std::optional<QelAction> _chestSweep;
    std::optional<QelAction> _chestToken;

    Engine::Weak<Engine::Animator> _doorAnimator;
    Engine::Weak<LockAnimationController> _lockAnimator;
    Engine::Weak<Engine::Image> _check;
    Engine::Weak<Engine::GameObject> _nodeContainer;
    Engine::Weak<Engine::GameObject> _chestContainer;
    std::vector<Engine::Weak<Engine::GameObject>> _chests;
    Engine::Weak<Engine::Button> _button;
    Engine::Weak<Engine::Image> _beam;
    Engine::Weak<Engine::Image> _chest;
    Engine::Weak<Engine::ParticleSystem> _unlockParticles;
    Engine::Weak<Engine::ParticleSystem> _loopingParticles;

    Engine::UiEvent<DestinationNode*> _nodeSelected;
    int _padlockListener = 0;
};

}  // namespace Obrin::QELWorld
