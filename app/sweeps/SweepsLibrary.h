#pragma once
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

// Sweepstakes entries with their advertisements, and the worlds' treasure chests.
AppLibrary SweepsLibrary();

}  // namespace Obrin::QELWorld
