/*
 * Supplies do-nothing defaults for the overridable mediator hooks, so a plain mediator asks for no
 * notifications, and reaches the facade through the process-wide instance.
 */
#include "mvc/Mediator.h"

#include "mvc/Facade.h"

namespace Mvc {

Mediator::Mediator(std::string pName, void* pViewComponent)
    : _name(std::move(pName)), _viewComponent(pViewComponent) {}

std::vector<std::string> Mediator::ListNotificationInterests() const { return {}; }

void Mediator::HandleNotification(Notification&) {}

void Mediator::OnRegister() {}

void Mediator::OnRemove() {}

Facade& Mediator::GetFacade() { return Facade::Instance(); }

}  // namespace Mvc
