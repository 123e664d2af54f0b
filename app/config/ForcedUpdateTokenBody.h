#pragma once
// What the forced-update popup is asked to say: the version wanted and whether updating is compulsory.
#include <string>

#include "mvc/Object.h"

namespace Obrin::QELWorld {

class ForcedUpdateTokenBody : public Mvc::Object {
public:
    ForcedUpdateTokenBody(std::string pNewVersion, bool pForceUpdate)
        : newVersion(std::move(pNewVersion)), forceUpdate(pForceUpdate) {}
    std::string TypeName() const override { return "ForcedUpdateTokenBody"; }

    std::string newVersion;
    bool forceUpdate = false;
};

}  // namespace Obrin::QELWorld
