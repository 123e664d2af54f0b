#pragma once
#include "mvc/Object.h"

namespace Obrin::QELWorld {

// Base of the data objects that proxies hold.
class Model : public Mvc::Object {
public:
    std::string TypeName() const override { return "Model"; }
};

}  // namespace Obrin::QELWorld
