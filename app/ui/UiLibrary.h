#pragma once
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

// Display helpers: RectSafeAreaClamp, LoadingSpinner and VerticalSortControl for templates.
AppLibrary UiLibrary();

}  // namespace Obrin::QELWorld
