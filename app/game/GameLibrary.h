#pragma once
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

// The token toss game: the throw, the round, its server flow, the destination dialog and the
// tutorial card.
AppLibrary GameLibrary();

}  // namespace Obrin::QELWorld
