/*
 * Looks up values in a parsed request and decodes URL and form text. Lookups scan the pairs in
 * order and the first match wins, so a query parameter comes before a form field of the same name
 * that is appended later. Header lowers only the name asked for and relies on the stored names
 * being in lower case already.
 */
#include "server/Http.h"

#include "server/Util.h"

namespace QelServer {

std::string HttpRequest::Header(std::string_view pName) const {
    std::string name = ToLower(pName);
    for (const auto& [key, value] : Headers)
        if (key == name) return value;
    return "";
}

std::string HttpRequest::Param(std::string_view pName) const {
    for (const auto& [key, value] : Query)
        if (key == pName) return value;
    return "";
}

bool HttpRequest::HasParam(std::string_view pName) const {
    for (const auto& entry : Query)
        if (entry.first == pName) return true;
    return false;
}

bool HttpRequest::FromLoopback() const {
    return RemoteAddr == "127.0.0.1" || RemoteAddr == "::1" || RemoteAddr == "::ffff:127.0.0.1" ||
           StartsWith(RemoteAddr, "127.");
}

// A '%' without two hex digits after it is kept as it stands: "%41" becomes "A", while "%4" and
// "%zz" stay unchanged.
std::string UrlDecode(std::string_view pText, bool pPlusIsSpace) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(pText.size());
    for (size_t i = 0; i < pText.size(); ++i) {
        char c = pText[i];
        if (c == '%' && i + 2 < pText.size()) {
            int hi = hex(pText[i + 1]), lo = hex(pText[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(pPlusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

TextPairs ParseForm(std::string_view pText) {
    TextPairs out;
    // Splitting comes before decoding, so an encoded "%26" or "%3D" stays inside its value. Only
    // the first '=' separates: "a=b=c" gives "a" and "b=c".
    for (const auto& part : Split(pText, '&')) {
        if (part.empty()) continue;
        auto eq = part.find('=');
        std::string key = part.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : part.substr(eq + 1);
        out.emplace_back(UrlDecode(key, true), UrlDecode(value, true));
    }
    return out;
}

}  // namespace QelServer
