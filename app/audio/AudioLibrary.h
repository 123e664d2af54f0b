#pragma once
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

// The music and effects players: AudioManager and AudioSource for templates.
AppLibrary AudioLibrary();

}  // namespace Obrin::QELWorld
