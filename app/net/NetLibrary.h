#pragma once
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

// The connectivity check and the remote image cache.
AppLibrary NetLibrary();

}  // namespace Obrin::QELWorld
