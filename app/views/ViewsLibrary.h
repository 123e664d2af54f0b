#pragma once
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

// The view manager, the base view and the interstitial overlay, with the manager's debug setting.
AppLibrary ViewsLibrary();

}  // namespace Obrin::QELWorld
