/*
 * Turns outside text into pieces of a URL. PercentEncode does the escaping for both the promotion
 * query and the image path. EncodeImagePath first refuses unsuitable paths, then splits the rest
 * at slashes and encodes each segment by itself, so the separators stay plain while everything
 * inside a segment is escaped.
 */
#include "app/net/UrlText.h"

#include <cctype>
#include <vector>

namespace Obrin::QELWorld {

namespace {

// Takes an unsigned char because std::isalnum is undefined for negative values other than EOF.
bool IsUnreserved(unsigned char pChar) {
    return std::isalnum(pChar) || pChar == '-' || pChar == '.' || pChar == '_' || pChar == '~';
}

// "scheme:" at the start: a letter, then letters, digits, "+", "-" or ".", then a colon.
bool HasScheme(std::string_view pPath) {
    if (pPath.empty() || !std::isalpha(static_cast<unsigned char>(pPath[0]))) return false;
    for (char c : pPath) {
        if (c == ':') return true;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

// Both kinds of slash separate. Empty segments are kept, so "a//b" gives "a", "" and "b", and the
// joined path has its double slash again.
std::vector<std::string_view> Segments(std::string_view pPath) {
    std::vector<std::string_view> segments;
    size_t start = 0;
    for (size_t i = 0; i <= pPath.size(); ++i) {
        if (i == pPath.size() || pPath[i] == '/' || pPath[i] == '\\') {
            segments.push_back(pPath.substr(start, i - start));
            start = i + 1;
        }
    }
    return segments;
}

}  // namespace

// A "%" already in the text is escaped too: "%20" becomes "%2520", so pass text that is not
// encoded yet.
std::string UrlText::PercentEncode(std::string_view pText) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(pText.size());
    for (char c : pText) {
        auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(HEX[byte >> 4]);
            out.push_back(HEX[byte & 15]);
        }
    }
    return out;
}

std::string UrlText::PromoQuery(std::string_view pPromoKey, int pBusinessUnitId, std::string_view pGmt) {
    return "promo-key=" + PercentEncode(pPromoKey) + "&businessUnitId=" + std::to_string(pBusinessUnitId) +
           "&gmt=" + PercentEncode(pGmt);
}

bool UrlText::EncodeImagePath(std::string_view pPath, std::string* pEncoded, std::string* pReason) {
    auto refuse = [&](const char* pWhy) {
        if (pReason) *pReason = pWhy;
        return false;
    };
    if (pPath.empty()) return refuse("the path is empty");
    if (HasScheme(pPath)) return refuse("the path has a scheme");
    // Tested before the leading slash is removed; afterwards "//host" would look like a path with
    // one slash.
    if (pPath.size() >= 2 && (pPath[0] == '/' || pPath[0] == '\\') && (pPath[1] == '/' || pPath[1] == '\\'))
        return refuse("the path names a host");
    // One leading slash is the image base's own.
    if (pPath[0] == '/' || pPath[0] == '\\') pPath.remove_prefix(1);
    // A lone slash passes the first test for emptiness and is caught here.
    if (pPath.empty()) return refuse("the path is empty");
    std::string encoded;
    std::vector<std::string_view> segments = Segments(pPath);
    for (size_t i = 0; i < segments.size(); ++i) {
        if (segments[i] == "..") return refuse("the path has a \"..\" segment");
        if (i > 0) encoded.push_back('/');
        encoded += PercentEncode(segments[i]);
    }
    // Written only on success; a refused path leaves the caller's string as it was.
    if (pEncoded) *pEncoded = std::move(encoded);
    return true;
}

}  // namespace Obrin::QELWorld
