/*
 * Takes a promotion's values out of the flattened text of a launch link. Parse strips the quoting,
 * looks for the promotion path, then cuts the text at "?" and "&" and chooses a helper by the name
 * each piece contains. A helper leaves its target alone when the piece does not fit, so the
 * struct's defaults stand.
 */
#include "app/promo/PromoLink.h"

#include <charconv>

namespace Obrin::QELWorld {

namespace {

std::string PromoLinkStripped(std::string_view pData) {
    std::string out;
    out.reserve(pData.size());
    for (char c : pData)
        if (c != '"' && c != '\\' && c != '{' && c != '}') out += c;
    return out;
}

// The text after the first "=" up to any second one; pValue stays as it was without an "=".
void PromoLinkValue(std::string_view pPiece, std::string& pValue) {
    size_t eq = pPiece.find('=');
    if (eq == std::string_view::npos) return;
    std::string_view rest = pPiece.substr(eq + 1);
    pValue = std::string(rest.substr(0, rest.find('=')));
}

bool PromoLinkWholeInt(std::string_view pPiece, int& pOut) {
    int value = 0;
    // The number must use up the whole piece: "205" passes, while "205a" or an overflowing value
    // returns false and leaves pOut as it was.
    auto [end, error] = std::from_chars(pPiece.data(), pPiece.data() + pPiece.size(), value);
    if (error != std::errc() || end != pPiece.data() + pPiece.size()) return false;
    pOut = value;
    return true;
}

}  // namespace

PromoLink PromoLink::Parse(std::string_view pData, std::string_view pWebDomain) {
    PromoLink link;
    std::string text = PromoLinkStripped(pData);
    if (text.find(PROMO_PATH) == std::string::npos) return link;
    link.isPromo = true;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("?&", start);
        if (end == std::string::npos) end = text.size();
        std::string_view piece(text.data() + start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        // "100/promo?205&promo-key=AB" gives three pieces: "100/promo" fails as a whole number,
        // "205" becomes the business unit and "AB" the key. A repeated name overwrites the earlier
        // value.
        if (piece.find("promo-key") != std::string_view::npos)
            PromoLinkValue(piece, link.promoKey);
        else if (piece.find("gmt") != std::string_view::npos)
            PromoLinkValue(piece, link.gmt);
        else if (piece.find("emh") != std::string_view::npos)
            PromoLinkValue(piece, link.emh);
        else if (piece.find("http") == std::string_view::npos &&
                 (pWebDomain.empty() || piece.find(pWebDomain) == std::string_view::npos))
            PromoLinkWholeInt(piece, link.businessUnitId);
    }
    return link;
}

std::string PromoLink::WithoutQuery(std::string_view pData) {
    return std::string(pData.substr(0, pData.find_first_of("?&")));
}

}  // namespace Obrin::QELWorld
