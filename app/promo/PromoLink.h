#pragma once
// What a launch link's data carries for a promotion. The data arrives from the attribution
// client as a flattened key-value text, so the link is found by its "100/promo" path and its
// query pieces by name rather than by parsing a URL.
#include <string>
#include <string_view>

namespace Obrin::QELWorld {

struct PromoLink {
    static constexpr const char* PROMO_PATH = "100/promo";

    bool isPromo = false;  // the text names the promotion path at all
    int businessUnitId = 100;
    std::string promoKey;
    std::string emh;
    std::string gmt;

    // pWebDomain marks the link's own host piece, which never counts as a business unit.
    static PromoLink Parse(std::string_view pData, std::string_view pWebDomain);
    // The text before any query, fit for the log.
    static std::string WithoutQuery(std::string_view pData);
};

}  // namespace Obrin::QELWorld
