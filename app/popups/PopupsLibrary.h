#pragma once
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

// The popup manager, the blackout and the standard popups, with the manager's debug setting.
AppLibrary PopupsLibrary();

}  // namespace Obrin::QELWorld
