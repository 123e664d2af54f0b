/*
 * Passes a name and a shared data object on to the MVC library's proxy.
 */
#pragma once
#include <memory>
#include <string>

#include "mvc/Proxy.h"

namespace Obrin::QELWorld {

class Proxy : public Mvc::Proxy {
public:
    Proxy(std::string pName, std::shared_ptr<Mvc::Object> pData) : Mvc::Proxy(std::move(pName), std::move(pData)) {}
};

}  // namespace Obrin::QELWorld
