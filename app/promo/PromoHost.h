#pragma once
// What the promotions manager needs of the layers above it (the view and popup managers' state,
// the session and the service client), reached through an interface that a library standing on
// them installs at start-up, so that this library includes none of them.
#include <functional>
#include <string>

#include "app/frame/FrameworkEnums.h"
#include "app/messages/PromoMessages.h"

namespace Obrin::QELWorld {

class IPromoHost {
public:
    // The lookup's answer: the reply (nullptr when there is none) and the success flag.
    using PromoReply = std::function<void(const PromoResponse* pReply, bool pSuccess)>;

    virtual ~IPromoHost() = default;
    virtual ViewName CurrentViewName() const = 0;
    virtual bool CurrentlyTransitioning() const = 0;
    // Popups open or requested and not attached yet.
    virtual int OpenPopups() const = 0;
    // The world map is the current view and shows its nodes settled: no destination unlocks
    // (the map ignores a jump to a node that is still locked or animating).
    virtual bool MapSettled() const = 0;
    // The signed-in member's GMT; empty while nobody is signed in.
    virtual std::string SessionGmt() const = 0;
    virtual void AutoLogin(const std::string& pEMH, const std::string& pGMT) = 0;
    virtual void GetPromoInfo(const PromoRequest& pRequest, PromoReply pReply) = 0;
};

// The installed host, or null (the manager then waits). The caller keeps it alive while installed.
IPromoHost* GetPromoHost();
void SetPromoHost(IPromoHost* pHost);

}  // namespace Obrin::QELWorld
