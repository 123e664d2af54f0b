// The text forms of the records.
#include <cctype>

#include "app/messages/Messages.h"

namespace Obrin::QELWorld {

std::string ErrorResponse::ToString() const {
    return title + ": " + detail + " (" + std::to_string(code) + ")";
}

std::string AddressSuggestion::ToString() const {
    // Without this check a missing address would have nothing to dereference; the caller gets an
    // empty text.
    if (!Address) return "";
    const auto& a = *Address;
    // Dropping the empty second line gives three lines of text where a blank one would otherwise
    // stand in the middle.
    if (a.AddressLine2.empty()) return a.AddressLine1 + "\n" + a.City + ", " + a.State + "\n" + a.ZipCode;
    return a.AddressLine1 + "\n" + a.AddressLine2 + "\n" + a.City + ", " + a.State + "\n" + a.ZipCode;
}

std::string PstResponse::GetValue() const {
    // A PSTIP that is present but empty counts as missing, so PSTSUP is used; with neither, the
    // result is empty.
    if (PSTIP && !PSTIP->empty()) return *PSTIP;
    return PSTSUP ? *PSTSUP : std::string();
}

std::string MemberDetailStatusResponse::GetSubCodes(
    const std::optional<std::vector<SubscriptionStatusResponse>>& pResponses) {
    std::string out;
    if (!pResponses) return out;
    bool first = true;
    for (const auto& entry : *pResponses) {
        // A flag, not out.empty(), decides on the comma, so that an empty first code keeps its
        // place: "" and "B" give ",B".
        if (!first) out += ',';
        first = false;
        out += entry.SubscriptionCode;
    }
    return out;
}

namespace {
// Query values keep only the unreserved characters; everything else is %XX, so that a value can
// never add a parameter or end the query.
std::string PercentEncode(const std::string& pValue) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    // Must be unsigned: a negative char would be invalid for isalnum and would index HEX out of
    // bounds.
    for (unsigned char c : pValue) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high half of the byte comes first: '&' is 0x26, so 2 and 6 give "%26".
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}
}  // namespace

// The number needs no encoding, as digits and a minus sign are unreserved. Key "A&B", unit 7 and
// gmt "x" give "promo-key=A%26B&businessUnitId=7&gmt=x", without a leading question mark.
std::string PromoRequest::ToQuery() const {
    return "promo-key=" + PercentEncode(promoKey) + "&businessUnitId=" + std::to_string(businessUnitId) +
           "&gmt=" + PercentEncode(gmt);
}

std::string PromoResponse::LogInfo() const {
    std::string text = "Error Code: " + std::to_string(errorCode);
    text = text + "\nError Description: " + errorDescription;
    if (transactions) {
        for (const auto& t : *transactions) {
            // Together with the newline before the label this leaves a blank line between entries.
            text += "\n";
            text = text + "\nTransaction: " + t.transactionType;
            // The type is already logged, so an entry without data still shows up.
            if (!t.responseData) continue;
            const auto& d = *t.responseData;
            if (!d.body_copy.empty()) text = text + "\n  Body Copy: " + d.body_copy;
            if (!d.header_copy.empty()) text = text + "\n  Header Copy: " + d.header_copy;
            if (!d.button_copy.empty()) text = text + "\n  Button Copy: " + d.button_copy;
            // Zero is left out, but a negative count is logged.
            if (d.tokens != 0) text = text + "\n  Tokens: " + std::to_string(d.tokens);
        }
    }
    if (launchActivities) {
        for (const auto& a : *launchActivities) {
            text += "\n";
            text = text + "\nLaunch Activity: " + a.type;
            if (!a.launchActivityParams) continue;
            const auto& p = *a.launchActivityParams;
            if (!p.cid.empty()) text = text + "\n  CID: " + p.cid;
            if (!p.location.empty()) text = text + "\n  Location: " + p.location;
        }
    }
    return text;
}

}  // namespace Obrin::QELWorld
