#pragma once
// Values that several parts of the app share.
#include "app/frame/ConstantsAudio.h"

namespace Obrin::QELWorld {

struct Constants {
    enum class Platform { Android = 0, iOS = 1, macOS = 2, Win64 = 3, WebGL = 4 };

    static constexpr const char* PROXY_NAME_APPLICATION_PROXY = "ApplicationProxy";
    // Bundle files are "<platform folder>/<bundle type, lower case><extension>".
    static constexpr const char* DEFAULT_BUNDLE_EXTENSION = ".bundle";
    // The sound names (Constants::Audio::BUTTON_TAP, …).
    using Audio = ConstantsAudio;
};

const char* PlatformName(Constants::Platform pPlatform);

}  // namespace Obrin::QELWorld
