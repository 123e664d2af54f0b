#pragma once
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

// The member and game service's client: the api.* and connection.* settings.
AppLibrary ApiLibrary();

}  // namespace Obrin::QELWorld
