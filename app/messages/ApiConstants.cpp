/*
 * Keeps the address and credential settings for the whole process, checks their form and builds
 * request addresses from them. An ApiSettings is filled key by key, then Configure copies the
 * production and test sets into one shared State that the getters and Build functions read.
 * Configure must come first: until then the bases are empty and BuildUrl("x") gives just "v8/x".
 * It stores what it gets without calling Validate, which is left to the caller.
 */
#include "app/messages/ApiConstants.h"

#include <algorithm>
#include <cctype>

namespace Obrin::QELWorld {

namespace {

struct State {
    ApiSettings Production;
    ApiSettings Test;
    std::string PasswordCreateUrl;
    std::string PasswordResetUrl;
    std::string PasswordPstsupUrl;
};

// Built on first use, so it works even when called while other static objects are being set up.
// The getters return references into it, and a later Configure or SetPasswordUrls changes what a
// held reference shows.
State& GetState() {
    static State state;
    return state;
}

bool StartsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}
// The size test must come first: with s shorter than p the unsigned subtraction would wrap around
// and substr would throw.
bool EndsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}
bool AllOf(std::string_view s, bool (*pred)(char)) {
    return std::all_of(s.begin(), s.end(), pred);
}

// Removes a doubled slash but does not add a missing one: "a/" and "/b" give "a/b", while "a" and
// "b" give "ab". That is why the base addresses must end in "/".
std::string Join(std::string_view pBase, std::string_view pPath) {
    std::string out(pBase);
    if (!out.empty() && out.back() == '/' && !pPath.empty() && pPath.front() == '/') pPath.remove_prefix(1);
    out += pPath;
    return out;
}

}  // namespace

bool ApiSettings::Set(std::string_view pKey, std::string_view pValue) {
    std::string value(pValue);
    if (pKey == "api.baseUrl")
        BaseUrl = value;
    else if (pKey == "api.imageUrl")
        ImageUrl = value;
    else if (pKey == "api.promoUrl")
        PromoUrl = value;
    else if (pKey == "api.clientId")
        ClientId = value;
    else if (pKey == "api.clientSecret")
        ClientSecret = value;
    else if (pKey == "api.caFile")
        CaFile = value;
    else if (pKey == "api.doNotSellUrl")
        DoNotSellUrl = value;
    else if (pKey == "api.clientFile")
        ClientFile = value;
    else
        return false;
    return true;
}

std::vector<std::string> ApiSettings::Apply(const std::vector<std::string>& pAssignments) {
    std::vector<std::string> rejected;
    for (const auto& text : pAssignments) {
        // Splits at the first "=", so a value may itself contain "=": "api.caFile=a=b" sets CaFile
        // to "a=b".
        auto eq = text.find('=');
        // For an unknown key only the key is reported, which keeps its value out of messages. The
        // other assignments still take effect, and for a repeated key the last one wins.
        if (eq == std::string::npos ||
            !Set(std::string_view(text).substr(0, eq), std::string_view(text).substr(eq + 1)))
            rejected.push_back(eq == std::string::npos ? text : text.substr(0, eq));
    }
    return rejected;
}

// Collects every problem instead of stopping at the first; a default-constructed set yields five.
// CaFile, DoNotSellUrl and ClientFile are not checked.
std::vector<std::string> ApiSettings::Validate() const {
    std::vector<std::string> problems;
    if (!StartsWith(BaseUrl, "https://") || !EndsWith(BaseUrl, "/"))
        problems.push_back("api.baseUrl must be an absolute HTTPS address ending in \"/\"");
    if ((!StartsWith(ImageUrl, "https://") && !StartsWith(ImageUrl, "http://")) || !EndsWith(ImageUrl, "/"))
        problems.push_back("api.imageUrl must be an absolute address ending in \"/\"");
    if (!StartsWith(PromoUrl, "https://") || !EndsWith(PromoUrl, "api/1.0/"))
        problems.push_back("api.promoUrl must be an absolute HTTPS address ending in \"api/1.0/\"");
    if (ClientId.size() != 8 || !AllOf(ClientId, [](char c) { return c >= 'a' && c <= 'z'; }))
        problems.push_back("api.clientId must be 8 lowercase letters");
    if (ClientSecret.size() != 32 ||
        !AllOf(ClientSecret, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        problems.push_back("api.clientSecret must be 32 lowercase hexadecimal digits");
    return problems;
}

// Replaces both sets, so a call without pTest resets the test set to empty values.
void ApiConstants::Configure(const ApiSettings& pProduction, const ApiSettings& pTest) {
    GetState().Production = pProduction;
    GetState().Test = pTest;
}

const ApiSettings& ApiConstants::Production() {
    return GetState().Production;
}
const ApiSettings& ApiConstants::Test() {
    return GetState().Test;
}

std::string ApiConstants::DO_NOT_SELL_LINK() {
    const auto& prod = Production();
    if (!prod.DoNotSellUrl.empty()) return prod.DoNotSellUrl;
    // Without this check Join would return the bare path "do-not-sell", which is no usable
    // address.
    if (prod.BaseUrl.empty()) return "";
    return Join(prod.BaseUrl, "do-not-sell");
}

const std::string& ApiConstants::PASSWORD_CREATE_URL() {
    return GetState().PasswordCreateUrl;
}
const std::string& ApiConstants::PASSWORD_RESET_URL() {
    return GetState().PasswordResetUrl;
}
const std::string& ApiConstants::PASSWORD_PSTSUP_URL() {
    return GetState().PasswordPstsupUrl;
}

void ApiConstants::SetPasswordUrls(std::string_view pMandateUrl, std::string_view pResetUrl,
                                   std::string_view pPSTSUPUrl) {
    GetState().PasswordCreateUrl = std::string(pMandateUrl);
    GetState().PasswordResetUrl = std::string(pResetUrl);
    GetState().PasswordPstsupUrl = std::string(pPSTSUPUrl);
}

std::string ApiConstants::BuildUrl(std::string_view pEndpoint) {
    std::string out = Join(BASE_PROD_URL(), VERSION);
    out += '/';
    return Join(out, pEndpoint);
}

std::string ApiConstants::BuildImageUrl(std::string_view pUrl) {
    return Join(BASE_PROD_IMG_URL(), pUrl);
}

std::string ApiConstants::BuildPromoUrl(std::string_view pEndpoint) {
    return Join(PROMO_PROD_URL(), pEndpoint);
}

}  // namespace Obrin::QELWorld
