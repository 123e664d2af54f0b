/*
 * Builds the ad-preference page's address from settings, with built-in values for those left out.
 * GetURL fills the numbered places of the pattern that URL_ANDROID_STRING joins from MobileHost
 * and PAGE_PATH. DeclareSettings names the settings these methods read.
 */
#include "app/hud/TrustArcManager.h"

#include "app/frame/RDebug.h"
#include "app/messages/ApiConstants.h"
#include "engine/core/Settings.h"

namespace Obrin::QELWorld {

void TrustArcManager::DeclareSettings() {
    using K = Engine::Settings::Kind;
    auto& s = Engine::Settings::Instance();
    s.Declare(HOST_SETTING, K::Text,
              "the privacy service's mobile host for the ad-preference page (default: the member service's "
              "origin)");
    s.Declare(CLIENT_ID_SETTING, K::Text, "the operator's client code at the privacy service");
    s.Declare(ACCESS_TOKEN_SETTING, K::Text, "the privacy service account's access token (a UUID)");
    s.Declare(REFRESH_TOKEN_SETTING, K::Text, "the privacy service account's refresh token (a UUID)");
    s.Declare(APP_ID_SETTING, K::Text,
              "the app's code at the privacy service (13 lowercase letters and digits)");
}

std::string TrustArcManager::Origin(const std::string& pAddress) {
    const size_t scheme = pAddress.find("://");
    if (scheme == std::string::npos || scheme == 0) return "";
    const size_t hostEnd = pAddress.find_first_of("/?#", scheme + 3);
    if (hostEnd == scheme + 3) return "";
    return pAddress.substr(0, hostEnd);
}

std::string TrustArcManager::MobileHost() {
    std::string host =
        Engine::Settings::Instance().TextOr(HOST_SETTING, Origin(ApiConstants::BASE_PROD_URL()));
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host;
}

std::string TrustArcManager::URL_ANDROID_STRING() {
    return MobileHost() + PAGE_PATH;
}

std::string TrustArcManager::GetURL() {
    const auto& s = Engine::Settings::Instance();
    // The order of the list is what matters, since value 0 fills {0} and so on; swapping two
    // entries would put them under the wrong query names.
    return RDebug::Format(URL_ANDROID_STRING(), {s.TextOr(CLIENT_ID_SETTING, TRUSTE_SIGNED_CLIENT_ID),
                                                 s.TextOr(ACCESS_TOKEN_SETTING, TRUSTE_ACCESS_TOKEN),
                                                 s.TextOr(REFRESH_TOKEN_SETTING, TRUSTE_REFRESH_TOKEN),
                                                 GetDeviceID(), s.TextOr(APP_ID_SETTING, TRUSTE_APP_ID)});
}

}  // namespace Obrin::QELWorld
