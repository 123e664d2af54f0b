#pragma once
// Building addresses from outside values: percent-encoding, the promotion query, and image paths
// joined to the image base as path segments.
#include <string>
#include <string_view>

namespace Obrin::QELWorld {

class UrlText {
public:
    // Every byte except the unreserved ones (letters, digits, "-", ".", "_", "~") as %XX.
    static std::string PercentEncode(std::string_view pText);
    // "promo-key={0}&businessUnitId={1}&gmt={2}" with the texts percent-encoded.
    static std::string PromoQuery(std::string_view pPromoKey, int pBusinessUnitId, std::string_view pGmt);
    // A relative image path as encoded segments ("a b/c.png" -> "a%20b/c.png"). False, with the
    // reason, for a path with a scheme ("https:"), a host ("//host"), a ".." segment, or nothing.
    static bool EncodeImagePath(std::string_view pPath, std::string* pEncoded, std::string* pReason);
};

}  // namespace Obrin::QELWorld
