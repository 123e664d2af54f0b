/*
 * Gives the promotions manager its view of the running app: which view is shown, how many popups
 * are open or pending, whether the world map has come to rest, and access to the session and
 * service calls. RegisterPopupPromo registers the popup type and installs the single host object,
 * which keeps no state and asks the managers anew on each call.
 */
#include "app/sweeps/PopupPromoHost.h"

#include "app/api/AuthDataManager.h"
#include "app/popups/PopupManager.h"
#include "app/promo/PromoHost.h"
#include "app/sweeps/PopupPromo.h"
#include "app/views/ViewManager.h"
#include "app/world/DestinationNode.h"
#include "app/world/ViewWorldMap.h"
#include "app/world/WorldContainer.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

namespace {

class PopupPromoAppHost : public IPromoHost {
public:
    ViewName CurrentViewName() const override { return ViewManager::CurrentViewName(); }
    bool CurrentlyTransitioning() const override { return ViewManager::CurrentlyTransitioning(); }
    int OpenPopups() const override {
        // A requested popup attaches on a later frame: counted from the request on, so that a
        // second item never opens beside the first.
        PopupManager* manager = PopupManager::Active();
        return PopupManager::ActivePopups() + (manager ? static_cast<int>(manager->PendingCount()) : 0);
    }
    bool MapSettled() const override {
        // Any current view other than a world map, or a map with no worlds yet, counts as not
        // settled.
        ViewManager* views = ViewManager::Active();
        auto* map = views ? dynamic_cast<ViewWorldMap*>(views->CurrentView()) : nullptr;
        if (!map || map->WorldCount() == 0) return false;
        for (int w = 0; w < map->WorldCount(); ++w) {
            WorldContainer* world = map->World(w);
            if (!world) continue;
            // A world beyond the end of the lock list is treated as unlocked.
            bool worldLocked = w < static_cast<int>(map->WorldLocked().size()) && map->WorldLocked()[w];
            for (int i = 0; i < world->GetNodeCount(); ++i) {
                DestinationNode* node = world->GetNode(i);
                if (!node) continue;
                if (node->IsUnlocking()) return false;
                // The unlock walk keeps the node it unlocks locked for a moment: the first locked
                // destination right after a played one (or at the start) is still to come.
                if (worldLocked || node->IsTreasureChest() || !node->Locked()) continue;
                // Only the first locked, non-chest node of an unlocked world is judged. If node 3
                // is locked, node 2 is unlocked and its IsComplete is 1, an unlock is still due
                // and the answer is false; with IsComplete at 0 this world is at rest and the loop
                // moves to the next.
                DestinationNode* previous = i > 0 ? world->GetNode(i - 1) : nullptr;
                if (i == 0 || (previous && !previous->Locked() && previous->IsComplete() > 0)) return false;
                break;
            }
        }
        return true;
    }
    std::string SessionGmt() const override {
        AuthDataManager* api = AuthDataManager::Existing();
        return api ? api->GMT() : std::string();
    }
    void AutoLogin(const std::string& pEMH, const std::string& pGMT) override {
        AuthDataManager::Instance()->AutoLogin(pEMH, pGMT, false, nullptr);
    }
    void GetPromoInfo(const PromoRequest& pRequest, PromoReply pReply) override {
        AuthDataManager::Instance()->GetPromoInfo(
            pRequest,
            [pReply = std::move(pReply)](const ApiData& pData, bool pSuccess, const FailureDetailsPtr&) {
                if (pReply) pReply(pData.As<PromoResponse>(), pSuccess);
            });
    }
};

// Lives as long as the process, because SetPromoHost receives its address.
PopupPromoAppHost gPopupPromoAppHost;

}  // namespace

void RegisterPopupPromo(Engine::ComponentRegistry& pRegistry) {
    pRegistry.Register<PopupPromo>("PopupPromo");
    SetPromoHost(&gPopupPromoAppHost);
}

}  // namespace Obrin::QELWorld
