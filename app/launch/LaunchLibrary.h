#pragma once
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

// The launch scene and the first views: scaffold, validator, launch error, splash and home.
AppLibrary LaunchLibrary();

}  // namespace Obrin::QELWorld
