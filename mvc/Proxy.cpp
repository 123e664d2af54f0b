/*
 * Gives proxies empty lifecycle hooks and access to the process-wide facade, made on demand.
 */
#include "mvc/Proxy.h"

#include "mvc/Facade.h"

namespace Mvc {

Proxy::Proxy(std::string pName, std::shared_ptr<Object> pData) : _name(std::move(pName)), _data(std::move(pData)) {}

void Proxy::OnRegister() {}

void Proxy::OnRemove() {}

Facade& Proxy::GetFacade() { return Facade::Instance(); }

}  // namespace Mvc
