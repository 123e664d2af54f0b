#pragma once
// The page addresses the header's links open, sent with "QelUrlsLoaded" once game data arrives.
#include <string>

#include "mvc/Object.h"

namespace Obrin::QELWorld {

class PersistentHUDUrlToken : public Mvc::Object {
public:
    std::string TypeName() const override { return "PersistentHUDUrlToken"; }

    std::string FactsUrl;  // the sweepstakes facts
    std::string RulesUrl;  // the official rules
};

}  // namespace Obrin::QELWorld
