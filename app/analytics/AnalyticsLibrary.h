#pragma once
#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

// Usage analytics and attribution: the events and user attributes the screens report, the attribution events, and the crash reporter's start.
AppLibrary AnalyticsLibrary();

}  // namespace Obrin::QELWorld
