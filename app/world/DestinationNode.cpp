/*
 * Turns the actions handed to a map node into its progress and visuals. The data setters store an
 * action and most then refresh the check mark and the node's visibility, while the lock follows a
 * separate path through SetLocked, UnlockNode and SetToIdle. An animated unlock spans several
 * frames: UpdateLockVisual raises _isUnlocking, waits for the padlock's report, and
 * OnUnlockAnimationComplete reveals the door and clears the flag. ClearActions has to come before
 * a fresh set of data, because ads accumulate.
 */
#include "app/world/DestinationNode.h"

#include "app/world/LockAnimationController.h"
#include "app/world/WorldContainer.h"
#include "engine/anim/Animator.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleSystem.h"

namespace Obrin::QELWorld {
namespace {

bool Entered(const std::optional<QelAction>& pSweep) { return pSweep && pSweep->status >= 2; }

}  // namespace

void DestinationNode::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_doorAnimator", _doorAnimator);
    pBinder.Bind("_lockAnimator", _lockAnimator);
    pBinder.Bind("_check", _check);
    pBinder.Bind("_nodeContainer", _nodeContainer);
    pBinder.Bind("_chestContainer", _chestContainer);
    pBinder.BindList("_chests", _chests);
    pBinder.Bind("_button", _button);
    pBinder.Bind("_beam", _beam);
    pBinder.Bind("_chest", _chest);
    pBinder.Bind("_unlockParticles", _unlockParticles);
    pBinder.Bind("_loopingParticles", _loopingParticles);
}

void DestinationNode::Awake() {
    _isUnlocking = false;
    if (auto* button = _button.Get()) {
        // The listener holds a weak handle, so a click that arrives after the node is gone does
        // nothing.
        Engine::Weak<DestinationNode> self(this);
        button->onClick().AddListener([self] {
            if (auto* node = self.Get()) node->_nodeSelected.Invoke(node);
        });
    }
}

void DestinationNode::OnDestroy() {
    if (auto* beam = _beam.Get()) beam->gameObject()->SetActive(false);
}

WorldContainer* DestinationNode::World() const { return _world.Get(); }
void DestinationNode::SetWorld(WorldContainer* pWorld) { _world = Engine::Weak<WorldContainer>(pWorld); }

void DestinationNode::SetLocked(bool pLocked) {
    _locked = pLocked;
    // Locking changes no visual, because UpdateLockVisual returns at once while _locked is set.
    UpdateLockVisual(false);
}

void DestinationNode::SetIsTreasureChest(bool pIsTreasureChest, int pWorldIndex) {
    _isTreasureChest = pIsTreasureChest;
    if (auto* node = _nodeContainer.Get()) node->SetActive(!pIsTreasureChest);
    if (auto* chest = _chestContainer.Get()) chest->SetActive(pIsTreasureChest);
    if (!pIsTreasureChest) return;
    // Every artwork is hidden first, so a changed index never leaves two showing; an index outside
    // the list leaves none.
    for (auto& artwork : _chests)
        if (auto* object = artwork.Get()) object->SetActive(false);
    if (pWorldIndex >= 0 && pWorldIndex < static_cast<int>(_chests.size()))
        if (auto* object = _chests[pWorldIndex].Get()) object->SetActive(true);
}

void DestinationNode::SetGameData(const QelAction& pData) {
    _game = pData;
    UpdateProgressVisual();
}

void DestinationNode::SetSweepsData(const QelAction& pData) {
    _sweepstake = pData;
    UpdateProgressVisual();
}

// Appends where the other setters replace. No refresh follows, as the ads play no part in the
// progress visual.
void DestinationNode::SetAdData(const QelAction& pData) { _sweepstakeAds.push_back(pData); }

void DestinationNode::SetChestData(const QelAction& pData) {
    if (pData.game_class == "sweepstake") _chestSweep = pData;
    else if (pData.game_class == "sbg") _chestToken = pData;
    // The action counts worlds from 1 and the artwork list from 0: world 3 shows _chests[2]. This
    // runs for a game_class that matched neither case too.
    SetIsTreasureChest(true, pData.world - 1);
    UpdateProgressVisual();
}

void DestinationNode::ClearActions() {
    _game.reset();
    _sweepstake.reset();
    _sweepstakeAds.clear();
    _chestSweep.reset();
    _chestToken.reset();
    // The refresh brings back a chest that was hidden as entered. The chest flag and the lock
    // state survive the clearing.
    UpdateProgressVisual();
}

int DestinationNode::IsComplete() const {
    // A chest counts as complete once its sweepstake is entered (status 2 or more), another node
    // when its game status is exactly 3; a game at status 2 gives 0.
    if (_isTreasureChest) return (_sweepstake && _sweepstake->status > 1) || Entered(_chestSweep) ? MAX_LEVEL : 0;
    return _game && _game->status == MAX_LEVEL ? MAX_LEVEL : 0;
}

bool DestinationNode::IsEntrySubmitted() const { return (_sweepstake && _sweepstake->status > 1) || Entered(_chestSweep); }

int DestinationNode::GetCompletionLevel() const { return _game && _game->status == MAX_LEVEL ? MAX_LEVEL : 0; }

std::shared_ptr<PopupChestUnlockToken> DestinationNode::GetChestData(PopupToken::OnResponse pCallback) const {
    auto token = std::make_shared<PopupChestUnlockToken>(std::move(pCallback));
    token->SweepAction = _chestSweep;
    token->TokenAction = _chestToken;
    // Without a world the token keeps its own default for World.
    if (auto* world = _world.Get()) token->World = world->WorldIndex();
    return token;
}

void DestinationNode::UnlockNode() {
    _locked = false;
    // A chest has its flag cleared and nothing more: no padlock animation, no door trigger and no
    // _isUnlocking.
    if (_isTreasureChest) return;
    UpdateLockVisual(true);
}

void DestinationNode::SetToIdle() {
    _locked = false;
    // An unlock animation under way ends revealed; going idle now would cut it off and leave the
    // node unlocking for good.
    if (_isUnlocking) return;
    HidePadlock();
    SetDoorTrigger(DOOR_IDLE);
}

void DestinationNode::UpdateLockVisual(bool pAnimate) {
    if (_locked) return;
    if (!pAnimate) {
        HidePadlock();
        SetDoorTrigger(DOOR_UNLOCKED);
        return;
    }
    // Raised before the completion can run, because the branch below calls it directly and it must
    // find the flag set in order to clear it last.
    _isUnlocking = true;
    LockAnimationController* padlock = _lockAnimator.Get();
    // A padlock that is not there (or hidden already) would never report its end.
    if (!padlock || !padlock->gameObject()->activeSelf() || !padlock->GetAnimator()) {
        OnUnlockAnimationComplete();
        return;
    }
    // Drops a listener left from an unlock that has not reported yet, so one padlock report does
    // not complete the node twice.
    if (_padlockListener) padlock->UnlockAnimationComplete().RemoveListener(_padlockListener);
    Engine::Weak<DestinationNode> self(this);
    _padlockListener = padlock->UnlockAnimationComplete().AddListener([self] {
        if (auto* node = self.Get()) node->OnUnlockAnimationComplete();
    });
    padlock->StartUnlockAnimation();
}

void DestinationNode::OnUnlockAnimationComplete() {
    // The listener serves a single unlock; 0 means none is attached, as when the padlock was
    // skipped.
    if (_padlockListener) {
        if (auto* padlock = _lockAnimator.Get()) padlock->UnlockAnimationComplete().RemoveListener(_padlockListener);
        _padlockListener = 0;
    }
    SetDoorTrigger(DOOR_REVEAL);
    _isUnlocking = false;
    if (auto* check = _check.Get()) check->gameObject()->rect().localScale = Engine::Vec3(1, 1, 1);
    Engine::GameObject::MarkChanged();
}

void DestinationNode::UpdateProgressVisual() {
    // Shown first, so that the entered-chest test below decides afresh and a node hidden by
    // earlier data can return.
    gameObject()->SetActive(true);
    if (auto* check = _check.Get()) check->gameObject()->SetActive(_sweepstake && _sweepstake->status > 1);
    // An entered chest leaves the map.
    if (_chestSweep && _chestSweep->status > 1) gameObject()->SetActive(false);
}

void DestinationNode::SetDoorTrigger(const char* pTrigger) {
    if (auto* door = _doorAnimator.Get()) door->SetTrigger(pTrigger);
}

void DestinationNode::HidePadlock() {
    if (auto* padlock = _lockAnimator.Get()) padlock->gameObject()->SetActive(false);
}

}  // namespace Obrin::QELWorld
