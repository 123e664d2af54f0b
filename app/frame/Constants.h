#pragma once
// Values that several parts of the app share.
#include <string>

#include "app/frame/ConstantsAudio.h"

namespace Obrin::QELWorld {

struct Constants {
    enum class Platform { Android = 0, iOS = 1, macOS = 2, Win64 = 3, WebGL = 4 };

    static constexpr const char* PROXY_NAME_APPLICATION_PROXY = "ApplicationProxy";
    // Bundle files are "<platform folder>/<bundle type, lower case><extension>".
    static constexpr const char* DEFAULT_BUNDLE_EXTENSION = ".bundle";
    // The sound names (Constants::Audio::BUTTON_TAP, …).
    using Audio = ConstantsAudio;

    // The help, terms and privacy pages, as the game data names them; "" until it arrives.
    static void SetInfoUrls(std::string pPrivacyUrl, std::string pTermsUrl, std::string pFaqUrl);
    static const std::string& PRIVACY_URL();
    static const std::string& TERMS_URL();
    static const std::string& FAQ_URL();
};

const char* PlatformName(Constants::Platform pPlatform);

}  // namespace Obrin::QELWorld
