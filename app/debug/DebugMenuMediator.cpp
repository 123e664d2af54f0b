/*
 * Passes the menu and a fixed name to the Mediator base.
 */
#include "app/debug/DebugMenuMediator.h"

#include "app/debug/DebugMenu.h"

namespace Obrin::QELWorld {

DebugMenuMediator::DebugMenuMediator(DebugMenu* pMenu) : Mediator(NAME, pMenu) {}

}  // namespace Obrin::QELWorld
