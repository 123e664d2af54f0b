#pragma once
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

// The app's settings and remote configuration: the forced-update popup and its settings.
AppLibrary ConfigLibrary();

}  // namespace Obrin::QELWorld
