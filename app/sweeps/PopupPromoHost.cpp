#include "app/sweeps/PopupPromoHost.h"

#include "app/api/AuthDataManager.h"
#include "app/popups/PopupManager.h"
#include "app/promo/PromoHost.h"
#include "app/sweeps/PopupPromo.h"
#include "app/views/ViewManager.h"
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
    std::string SessionGmt() const override {
        AuthDataManager* api = AuthDataManager::Existing();
        return api ? api->GMT() : std::string();
    }
    void AutoLogin(const std::string& pEMH, const std::string& pGMT) override {
        AuthDataManager::Instance()->AutoLogin(pEMH, pGMT, false, nullptr);
    }
    void GetPromoInfo(const PromoRequest& pRequest, PromoReply pReply) override {
        AuthDataManager::Instance()->GetPromoInfo(
            pRequest, [pReply = std::move(pReply)](const ApiData& pData, bool pSuccess, const FailureDetailsPtr&) {
                if (pReply) pReply(pData.As<PromoResponse>(), pSuccess);
            });
    }
};

PopupPromoAppHost gPopupPromoAppHost;

}  // namespace

void RegisterPopupPromo(Engine::ComponentRegistry& pRegistry) {
    pRegistry.Register<PopupPromo>("PopupPromo");
    SetPromoHost(&gPopupPromoAppHost);
}

}  // namespace Obrin::QELWorld
