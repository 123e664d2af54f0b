#pragma once
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

// The promotions manager.
AppLibrary PromoLibrary();

}  // namespace Obrin::QELWorld
