/*
 * Supplies the defaults: a command does nothing and counts as finished.
 */
#include "mvc/Command.h"

#include "mvc/Facade.h"

namespace Mvc {

void Command::Execute(Notification&) {}

bool Command::IsFinished() const { return true; }

Facade& Command::GetFacade() { return Facade::Instance(); }

}  // namespace Mvc
