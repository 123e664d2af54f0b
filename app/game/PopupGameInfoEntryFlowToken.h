#pragma once
// The request body of the sweepstakes entry flow, as the destination dialog hands it on: which
// path the entry comes from and the destination's snapshot.
#include <memory>
#include <string>

#include "app/model/WorldProgressData.h"
#include "mvc/Object.h"

namespace Obrin::QELWorld {

class PopupEntryFlowToken : public Mvc::Object {
public:
    std::string TypeName() const override { return "PopupEntryFlowToken"; }

    bool bonusPath = false;
    std::shared_ptr<WorldProgressData> progressData;
};

}  // namespace Obrin::QELWorld
