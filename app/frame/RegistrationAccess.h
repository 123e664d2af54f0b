#pragma once
// Where the registration popups were last asked for from ("SweepstakesEntry", "LocationSelect",
// …): set by the screen that asks, read by the registration flows for their analytics.
#include <string>

namespace Obrin::QELWorld {

struct RegistrationAccess {
    static inline std::string FullRegPath;
    // The lite registration's; the side menu is where it opens from unless an opener says so.
    static inline std::string LiteRegPath = "HamburgerMenu";
};

}  // namespace Obrin::QELWorld
