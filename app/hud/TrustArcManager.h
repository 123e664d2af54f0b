#pragma once
// The address of the privacy service's ad-preference page for this app. Every access value is
// a setting (trustarc.*); the tokens travel only inside the address's query, which the web view
// never logs or traces.
#include <string>

namespace Obrin::QELWorld {

class TrustArcManager {
public:
    static constexpr const char* PAGE_PATH =
        "/mobile/preferences/pub/sol?pid={0}&aid={1}&cid={2}&gaid={3}&uid={4}";

    static constexpr const char* HOST_SETTING = "trustarc.host";
    static constexpr const char* CLIENT_ID_SETTING = "trustarc.clientId";
    static constexpr const char* ACCESS_TOKEN_SETTING = "trustarc.accessToken";
    static constexpr const char* REFRESH_TOKEN_SETTING = "trustarc.refreshToken";
    static constexpr const char* APP_ID_SETTING = "trustarc.appId";

    // The values used when the settings leave them out.
    static constexpr const char* TRUSTE_SIGNED_CLIENT_ID = "oio64";
    static constexpr const char* TRUSTE_ACCESS_TOKEN = "5f0c7a1e-93d2-4b8e-a6f4-2c1d8e9b7a30";
    static constexpr const char* TRUSTE_REFRESH_TOKEN = "c3e81b54-0a6f-4d27-9b1c-7e5a2f8d46c9";
    static constexpr const char* TRUSTE_APP_ID = "qelworldapp01";

    static void DeclareSettings();

    // The privacy service's host ("https://host[:port]", no trailing slash): the setting, or
    // else the origin of the member service's address.
    static std::string MobileHost();
    // MobileHost() + PAGE_PATH: the form of the page's address.
    static std::string URL_ANDROID_STRING();
    // The page's address with the client code, access token, refresh token, device id and app
    // code filled in, in that order.
    static std::string GetURL();
    // The device's advertising id: none is read on this platform.
    static std::string GetDeviceID() { return ""; }

    // "https://host:port" of an absolute address; "" when it has no scheme and host.
    static std::string Origin(const std::string& pAddress);
};

}  // namespace Obrin::QELWorld
