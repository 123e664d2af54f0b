#pragma once
// Promotions from launch links: takes a promotion key (and the member's EMH and GMT for the
// automatic sign-in) out of a link's data, forces the world map while a key waits or granted
// items are queued, asks the promotion service once a member is signed in, and presents the
// granted items one at a time, each only when no popup is open. The work is one check per frame.
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "app/messages/GameMessages.h"
#include "app/promo/PromoData.h"
#include "engine/core/GameObject.h"

namespace Obrin::QELWorld {

class IPromoHost;

class PromoManager : public Engine::Component {
public:
    static constexpr const char* OBJECT_NAME = "PromoManager";
    // The activity location of a jump to the newest unlocked destination.
    static constexpr const char* LOCATION_NEWEST = "UnlockedDestination";
    // The operator's web domain: a link piece naming it is the link's host, not a business unit.
    // Empty: the host of the service's API base.
    static constexpr const char* WEB_DOMAIN_KEY = "promo.webDomain";

    // The one instance, or nullptr when none exists.
    static PromoManager* Instance();
    static PromoManager* Create();

    // The launch data of a tracked link (from the attribution client's app-open callback, or a
    // test link). Ignored while a key waits.
    void AddPromoData(const std::string& pDeeplinkDetails);

    // Sign-in data from a link: accepted only when GMT has the form of a UUID and EMH of 64
    // hexadecimal digits (the service checks that the two belong together).
    bool SetAutoLoginData(const std::string& pEMH, const std::string& pGMT);
    static bool IsEmailHashForm(const std::string& pEMH);
    static bool IsMemberTokenForm(const std::string& pGMT);

    // The game data's first content block of type "bonus" (the bonus sweepstakes), replaced on
    // every load; none when the load had none.
    void SetBonusPathData(std::optional<QelContent> pData) { _bonusPaths = std::move(pData); }
    const std::optional<QelContent>& BonusPaths() const { return _bonusPaths; }

    // The steps of the per-frame check, public for the harness.
    void SendPromoDataRequest(PromoInfo& pPromo);
    void PromoDataReceived(const PromoResponse* pData, bool pSuccess);
    void AddTransactionPromo(const Transaction& pTransaction);
    void AddLaunchActivityPromo(const LaunchActivity& pActivity);
    bool CanShowPromo(const PromoData& pPromo) const;
    void LoadPromoPopup(const std::shared_ptr<PromoData>& pPromo);

    const std::optional<PromoInfo>& WaitingKey() const { return _promoData; }
    const std::deque<std::shared_ptr<PromoData>>& QueuedPromos() const { return _promos; }
    bool Processing() const { return _processing; }

    bool AutoLoginDataAvailable = false;
    std::string EMH;
    std::string GMT;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Closes every popup and asks for the map: once per request, not on each frame its
    // transition runs (the view manager keeps the newest request while a transition runs).
    void ForceWorldMap(const IPromoHost& pHost);
    static std::string WebDomain();

    std::deque<std::shared_ptr<PromoData>> _promos;
    std::optional<PromoInfo> _promoData;
    std::optional<QelContent> _bonusPaths;
    bool _processing = false;
    bool _mapRequested = false;
};

}  // namespace Obrin::QELWorld
