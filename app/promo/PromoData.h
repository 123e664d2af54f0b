#pragma once
// A promotion key waiting for its lookup, and one granted item waiting to be presented.
#include <optional>
#include <string>
#include <vector>

#include "app/messages/GameMessages.h"
#include "app/messages/PromoMessages.h"
#include "mvc/Object.h"

namespace Obrin::QELWorld {

enum class PromoMode { None = 0, TokenPromo = 1, SweepsPromo = 2, SweepsPath = 3, Deeplink = 4 };

struct PromoInfo {
    static constexpr int DEFAULT_BUSINESS_UNIT = 100;

    std::string gmt;  // the signed-in member's, filled just before the lookup
    std::string promoKey;
    int businessUnitId = DEFAULT_BUSINESS_UNIT;

    PromoRequest GetRequest() const;
};

// The body of the promotion popup's token.
class PromoData : public Mvc::Object {
public:
    std::string TypeName() const override { return "PromoData"; }

    PromoMode mode = PromoMode::None;
    std::optional<Transaction> transaction;  // reward items
    std::optional<LaunchActivity> activity;  // launch activities
    std::string tileImage;                   // the bonus sweepstakes' tile, an image-cache path
    std::string rulesUrl;
    std::string factsUrl;
    std::vector<QelAction> adsData;  // the bonus sweepstakes' ad actions, in order
    int id = 0;                      // the bonus sweepstakes' id
    std::string name;                // the bonus sweepstakes' name
};

}  // namespace Obrin::QELWorld
