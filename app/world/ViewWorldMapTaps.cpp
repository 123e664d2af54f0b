// The map's answers to a tap on a destination, and the first-visit overlay.
#include "app/world/ViewWorldMap.h"

#include <cmath>
#include <limits>

#include "app/api/AuthDataManager.h"
#include "app/frame/Constants.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupLiteRegToken.h"
#include "app/frame/PopupToken.h"
#include "app/frame/RDebug.h"
#include "app/frame/Timing.h"
#include "app/model/GameInfoTokenBody.h"
#include "app/model/PopupChestUnlockToken.h"
#include "app/world/DestinationNode.h"
#include "app/world/PageScroll.h"
#include "app/world/ViewWorldMapMediator.h"
#include "app/world/WorldContainer.h"
#include "engine/anim/TweenHelpers.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/CanvasGroup.h"

namespace Obrin::QELWorld {
namespace {

// pWorldIndex is zero-based while the fields are numbered from one, so index 2 reads the
// app_world_3 amount. The index is checked before either table is read, and anything outside 0 to
// 5 gives 0.
int ChestAmount(const QelAppData& pApp, int pWorldIndex, bool pTokens) {
    const int tokens[] = {pApp.app_world_1_chest_unlock_token_amount, pApp.app_world_2_chest_unlock_token_amount,
                          pApp.app_world_3_chest_unlock_token_amount, pApp.app_world_4_chest_unlock_token_amount,
                          pApp.app_world_5_chest_unlock_token_amount, pApp.app_world_6_chest_unlock_token_amount};
    const int entries[] = {pApp.app_world_1_chest_unlock_entries_amount, pApp.app_world_2_chest_unlock_entries_amount,
                           pApp.app_world_3_chest_unlock_entries_amount, pApp.app_world_4_chest_unlock_entries_amount,
                           pApp.app_world_5_chest_unlock_entries_amount, pApp.app_world_6_chest_unlock_entries_amount};
    if (pWorldIndex < 0 || pWorldIndex > 5) return 0;
    return pTokens ? tokens[pWorldIndex] : entries[pWorldIndex];
}

}  // namespace

// ---- taps ----

void ViewWorldMap::ShowMessage(const std::string& pTitle, const std::string& pText, const std::string& pButton,
                               const std::string& pIcon) {
    // Without a mediator the message is dropped silently.
    if (ViewWorldMapMediator* mediator = GetMediator())
        mediator->RequestPopup(
            std::make_shared<PopupModalToken>(PopupName::PopupModal, nullptr, true, pTitle, pText, pButton, "", pIcon));
}

// The checks run from the most general to the most specific and the first match decides: overlay,
// running unlock, registration level, all worlds complete, then the node's own state. Reordering
// them changes which popup a node gets. For example, a locked chest shows the all-complete message
// once _allWorldsComplete is set.
void ViewWorldMap::OnWorldNodeSelected(DestinationNode* pNode) {
    if (!pNode) return;
    // While the overlay is active it swallows every tap except one on the first node of world 0,
    // and that one counts only when alpha is within FLOAT_EPSILON of 1. A tap during a fade in or
    // out therefore does nothing, so the closing sequence can't be started twice by a double tap.
    if (Engine::CanvasGroup* overlay = _ftuxOverlay.Get(); overlay && overlay->gameObject()->activeSelf()) {
        WorldContainer* first = World(0);
        if (std::fabs(overlay->alpha() - 1) <= FLOAT_EPSILON && first && first->GetNode(0) == pNode) OnFtuxClick(pNode);
        return;
    }
    // A node in the middle of its unlock ignores the tap, before any sound is played.
    if (pNode->IsUnlocking()) return;
    ViewWorldMapMediator* mediator = GetMediator();
    if (!mediator) return;
    AuthDataManager* api = AuthDataManager::Instance();
    // A member below registration level 2 gets the registration popup instead of the destination.
    // Without member details the level isn't asked for and the tap goes on as usual.
    if (api->GetMemberDetails() && api->CheckRegLevel() < 2) {
        mediator->RequestPopup(std::make_shared<PopupLiteRegToken>(PopupName::PopupLiteReg, nullptr, LiteRegState::MiniRegPatch));
        return;
    }
    mediator->PlaySound(Constants::Audio::NODE_TAP, BundleType::Audio, 1, 1, false);
    WorldContainer* world = pNode->World();
    if (_allWorldsComplete) {
        ShowMessage("Way to Go!", "All worlds are complete! Come back tomorrow to play again!", "OK", _allCompleteSprite);
    } else if ((pNode->IsComplete() == DestinationNode::MAX_LEVEL && pNode->IsEntrySubmitted()) ||
               (pNode->IsTreasureChest() && pNode->IsEntrySubmitted())) {
        // A destination is finished only at MAX_LEVEL with its entry submitted, while the chest
        // needs just the entry. A destination at MAX_LEVEL whose entry is missing falls through to
        // the game popup below, so the player can still reach it.
        ShowMessage("Way to Go!", "You've completed this level!\nPlease move on to your next destination!", "",
                    _allCompleteSprite);
    } else if (!pNode->Locked() && pNode->IsTreasureChest()) {
        auto token = pNode->GetChestData();
        // The amounts come from the loaded game data by the token's world index. Without that data
        // the token goes out with the amounts GetChestData gave it.
        if (_gameData && _gameData->appData) {
            token->Tokens = ChestAmount(*_gameData->appData, token->World, true);
            token->Entries = ChestAmount(*_gameData->appData, token->World, false);
        }
        mediator->RequestPopup(token);
    } else if (!pNode->Locked()) {
        auto body = std::make_shared<GameInfoTokenBody>();
        // The snapshot is taken at the moment of the tap and includes the node part, because pNode
        // is passed. OnGamePopupResponse later reads its progress data from the popup's answer,
        // not from here.
        if (world) body->ProgressData = world->GetProgressData(pNode);
        // The popup answers at some later time, when the map may already be destroyed, so the
        // callback holds a weak reference and does nothing if the map is gone.
        Engine::Weak<ViewWorldMap> self(this);
        auto token = std::make_shared<PopupToken>(PopupName::PopupGameInfo, [self](std::shared_ptr<PopupToken> pToken) {
            if (ViewWorldMap* map = self.Get()) map->OnGamePopupResponse(std::move(pToken));
        });
        token->RequestBody = Mvc::Body(body);
        mediator->RequestPopup(token);
    } else if (pNode->IsTreasureChest()) {
        ShowMessage("Treasure Chest Locked!",
                    "To access, complete at least 1 Token Trek game and the sweeps opportunity in each previous destination.",
                    "", _treasureSprite);
    } else {
        ShowMessage("Destination Locked", "Complete the Token Trek game on each previous level to gain access.", "",
                    _lockedNodeSprite);
    }
}

// Only an answer of type PopupGameInfoToken that ends on TokenToss leads anywhere. A null token,
// another body type or another final view leaves the player on the map.
void ViewWorldMap::OnGamePopupResponse(std::shared_ptr<PopupToken> pToken) {
    auto answer = pToken ? pToken->ResponseBody.As<PopupGameInfoToken>() : nullptr;
    if (!answer || answer->FinalView != ViewName::TokenToss) return;
    auto token = std::make_shared<ViewToken>(ViewName::TokenToss, ViewToken::Steps{});
    const Mvc::Body body(answer->ProgressData);
    // The progress data from the answer travels on as the body of the view request.
    token->Body = body;
    if (ViewWorldMapMediator* mediator = GetMediator()) mediator->RequestLoadView(token);
}

void ViewWorldMap::OnNodeUnlocked(DestinationNode* pNode) {
    if (!pNode) return;
    if (ViewWorldMapMediator* mediator = GetMediator())
        mediator->PlaySound(Constants::Audio::NODE_UNLOCK, BundleType::Audio, 1, 1, false);
    // The sound plays in either case, but the map doesn't scroll to the node while the first-visit
    // overlay is showing.
    if (!_showingFTUX) ScrollToNode(pNode->gameObject(), true);
}

void ViewWorldMap::GoToNewestNode() {
    DestinationNode* node = nullptr;
    // Searches from the last world down and asks only the highest unlocked one. With _worldLocked
    // {false, false, true}, world 1 is asked.
    for (int i = static_cast<int>(_worldLocked.size()) - 1; i >= 0; --i)
        if (!_worldLocked[i]) {
            if (WorldContainer* world = World(i)) node = world->GetNewestNode();
            break;
        }
    // World 0 is the fallback when every world is locked or when the chosen one has no destination
    // below MAX_LEVEL. Worlds in between aren't tried.
    if (!node)
        if (WorldContainer* first = World(0)) node = first->GetNewestNode();
    // Goes through the tap handler, so the overlay, registration and completion checks apply here
    // just as they do to a real tap.
    if (node) OnWorldNodeSelected(node);
}

// ---- first-visit overlay ----

void ViewWorldMap::OnFtuxClick(DestinationNode* pNode) {
    // Cleared before the fade starts, so a node that unlocks during the fade is scrolled to again.
    // The tap itself is replayed only after the overlay is gone, through a weak reference because
    // the node may be rebuilt meanwhile.
    _showingFTUX = false;
    Engine::Weak<DestinationNode> node(pNode);
    HideFtuxOverlay([this, node] {
        if (DestinationNode* target = node.Get()) OnWorldNodeSelected(target);
    });
}

void ViewWorldMap::HideFtuxOverlay(std::function<void()> pOnComplete) {
    // Ends a fade already running under this id, so that two tweens don't drive the overlay's
    // alpha at once.
    KillById(FTUX_TWEEN_ID);
    Engine::CanvasGroup* overlay = _ftuxOverlay.Get();
    // The overlay must be inactive before pOnComplete runs: OnFtuxClick's callback re-enters
    // OnWorldNodeSelected, which would swallow the tap if the overlay were still active. The seen
    // flag is saved first, so it is stored whatever the callback does.
    auto finish = [this, pOnComplete = std::move(pOnComplete)] {
        Engine::PlayerPrefs::SetInt(SEEN_FTUX_KEY, 1);
        Engine::PlayerPrefs::Save();
        if (PageScroll* scroll = Scroll()) scroll->DragEnabled = true;
        if (Engine::CanvasGroup* group = _ftuxOverlay.Get()) group->gameObject()->SetActive(false);
        FtuxOverlaySeen = true;
        if (pOnComplete) pOnComplete();
    };
    // With no overlay to fade, the same closing steps run at once, so the preference is still
    // written and the callback still called.
    if (!overlay) {
        finish();
        return;
    }
    Engine::TweenCanvasGroupAlpha(overlay, 0, FTUX_FADE_OUT)
        .SetEase(Engine::Ease::OutSine)
        .SetId(FTUX_TWEEN_ID)
        .SetTarget(this)
        .OnComplete(std::move(finish));
}

void ViewWorldMap::CheckTokenBalance() {
    if (ViewWorldMapMediator* mediator = GetMediator()) mediator->LoadTokenBalance();
}

}  // namespace Obrin::QELWorld
