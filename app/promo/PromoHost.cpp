/*
 * Keeps one unowned host pointer; a later call replaces it, and null clears it.
 */
#include "app/promo/PromoHost.h"

namespace Obrin::QELWorld {

namespace {
IPromoHost* gPromoHost = nullptr;
}

IPromoHost* GetPromoHost() {
    return gPromoHost;
}

void SetPromoHost(IPromoHost* pHost) {
    gPromoHost = pHost;
}

}  // namespace Obrin::QELWorld
