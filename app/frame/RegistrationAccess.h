#pragma once
// Where the full registration popup was last asked for from ("SweepstakesEntry", …): set by the
// screen that asks, read by the registration flow for its analytics.
#include <string>

namespace Obrin::QELWorld {

struct RegistrationAccess {
    static inline std::string FullRegPath;
};

}  // namespace Obrin::QELWorld
