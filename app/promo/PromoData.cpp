/*
 * Copies a waiting promotion's member, key and business unit into a lookup request.
 */
#include "app/promo/PromoData.h"

namespace Obrin::QELWorld {

PromoRequest PromoInfo::GetRequest() const {
    PromoRequest request;
    request.gmt = gmt;
    request.promoKey = promoKey;
    request.businessUnitId = businessUnitId;
    return request;
}

}  // namespace Obrin::QELWorld
