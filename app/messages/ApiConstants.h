#pragma once
// Address and credential settings. Every value is configuration: the app fills an
// ApiSettings from its settings file and its command line (--set api.baseUrl=... and so on) and
// hands it to ApiConstants. Nothing secret is written in the source.
#include <string>
#include <string_view>
#include <vector>

namespace Obrin::QELWorld {

// One set of addresses and credentials.
struct ApiSettings {
    std::string BaseUrl;       // api.baseUrl: absolute HTTPS address ending in "/" (the API base)
    std::string ImageUrl;      // api.imageUrl: absolute address ending in "/" (remote images)
    std::string PromoUrl;      // api.promoUrl: absolute HTTPS address whose path is "api/1.0/"
    std::string ClientId;      // api.clientId: 8 lowercase letters
    std::string ClientSecret;  // api.clientSecret: 32 lowercase hexadecimal digits
    std::string CaFile;        // api.caFile: CA file to trust for these addresses ("" = system)
    std::string DoNotSellUrl;  // api.doNotSellUrl: opt-out page ("" = BaseUrl + "do-not-sell")
    std::string ClientFile;    // api.clientFile: the local service's client.json ("" = none)

    // Sets one setting by its key ("api.baseUrl", ...); false for an unknown key.
    bool Set(std::string_view pKey, std::string_view pValue);
    // Applies "key=value" texts (as given to --set); returns the texts that were not understood.
    std::vector<std::string> Apply(const std::vector<std::string>& pAssignments);
    // The problems of this set (empty when every value has its form); never contains a secret.
    std::vector<std::string> Validate() const;

    // Reads the settings file of the data folder (Data/Api.json):
    // {"production": {"api.baseUrl": "...", ...}, "test": {...}}; a missing set leaves its
    // argument as it was. False with pError for a text that is not such an object or an unknown key.
    static bool ReadSets(std::string_view pText, ApiSettings& pProduction, ApiSettings& pTest,
                         std::string* pError);
    // Takes ClientId and ClientSecret from the local service's client.json text
    // ({"client_id": "...", "client_secret": "..."}). False with pError (never the secret).
    bool ApplyClientFile(std::string_view pText, std::string* pError);
    // Reads the file named by ClientFile (when set) and applies it; true when ClientFile is "".
    bool LoadClientFile(std::string* pError);
};

class ApiConstants {
public:
    static constexpr const char* VERSION = "v8";
    static constexpr int SILVER_USER_SIGN_IN_RESPONSE_CODE = 61352;
    static constexpr int SILVER_USER_RESPONSE_CODE = 92003;

    // The two sets; Configure replaces them. Every operation uses the production set.
    static void Configure(const ApiSettings& pProduction, const ApiSettings& pTest = {});
    static const ApiSettings& Production();
    static const ApiSettings& Test();

    // The settings by their wire-contract names.
    static const std::string& BASE_QA_URL() { return Test().BaseUrl; }
    static const std::string& BASE_PROD_URL() { return Production().BaseUrl; }
    static const std::string& BASE_QA_IMG_URL() { return Test().ImageUrl; }
    static const std::string& BASE_PROD_IMG_URL() { return Production().ImageUrl; }
    static const std::string& PROMO_QA_URL() { return Test().PromoUrl; }
    static const std::string& PROMO_PROD_URL() { return Production().PromoUrl; }
    static const std::string& CLIENT_ID_QA() { return Test().ClientId; }
    static const std::string& CLIENT_ID_PROD() { return Production().ClientId; }
    static const std::string& CLIENT_SECRET_QA() { return Test().ClientSecret; }
    static const std::string& CLIENT_SECRET_PROD() { return Production().ClientSecret; }
    static std::string DO_NOT_SELL_LINK();

    // Page addresses sent with the password and verification requests; "" until SetPasswordUrls.
    static const std::string& PASSWORD_CREATE_URL();
    static const std::string& PASSWORD_RESET_URL();
    static const std::string& PASSWORD_PSTSUP_URL();
    static void SetPasswordUrls(std::string_view pMandateUrl, std::string_view pResetUrl,
                                std::string_view pPSTSUPUrl);

    // BASE_PROD_URL + VERSION + "/" + endpoint.
    static std::string BuildUrl(std::string_view pEndpoint);
    // BASE_PROD_IMG_URL + the image path (a leading "/" of the path is not doubled).
    static std::string BuildImageUrl(std::string_view pUrl);
    // PROMO_PROD_URL + endpoint.
    static std::string BuildPromoUrl(std::string_view pEndpoint);
    static const std::string& GetClientId() { return CLIENT_ID_PROD(); }
    static const std::string& GetClientSecret() { return CLIENT_SECRET_PROD(); }
    static const std::string& GetCaFile() { return Production().CaFile; }
};

}  // namespace Obrin::QELWorld
