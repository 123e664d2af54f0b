#pragma once
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

// Bundles: the commands that load one bundle or a list of them.
AppLibrary AssetsLibrary();

}  // namespace Obrin::QELWorld
