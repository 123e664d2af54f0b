#pragma once
// The world map: its worlds, destinations, padlocks and completion flags.
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

AppLibrary WorldLibrary();

}  // namespace Obrin::QELWorld
