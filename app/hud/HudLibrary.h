#pragma once
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

// The persistent header above the map and the home view, its token dropdown, and the side menu.
AppLibrary HudLibrary();

}  // namespace Obrin::QELWorld
