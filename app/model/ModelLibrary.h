#pragma once
// Records that several features share: the world progress snapshot and the chest and game info
// bodies.
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

AppLibrary ModelLibrary();

}  // namespace Obrin::QELWorld
