#pragma once
// The request body of the sweepstakes entry flow: a destination's entry (its progress snapshot
// carries the sweepstakes and its ad actions) or a bonus sweepstakes from a promotion (its id,
// name and ad actions).
#include <memory>
#include <string>
#include <vector>

#include "app/messages/GameMessages.h"
#include "app/model/WorldProgressData.h"
#include "mvc/Object.h"

namespace Obrin::QELWorld {

class PopupEntryFlowToken : public Mvc::Object {
public:
    std::string TypeName() const override { return "PopupEntryFlowToken"; }

    bool bonusPath = false;
    std::vector<QelAction> adsData;  // bonus path only
    int id = 0;                      // bonus path only
    std::string name;                // bonus path only
    std::shared_ptr<WorldProgressData> progressData;  // destination path only
};

}  // namespace Obrin::QELWorld
