#pragma once
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

// The testers' debug menu of development builds.
AppLibrary DebugLibrary();

}  // namespace Obrin::QELWorld
