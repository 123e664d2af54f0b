#pragma once
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

// The account screens: form fields and their checks, sign-in and sign-up, full registration,
// e-mail verification.
AppLibrary AccountLibrary();

}  // namespace Obrin::QELWorld
