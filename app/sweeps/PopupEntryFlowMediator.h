#pragma once
// The entry flow's presenter; the popup base's behaviour is all it needs.
#include "app/popups/PopupMediator.h"

namespace Obrin::QELWorld {

class PopupEntryFlowMediator : public PopupMediator {
public:
    using PopupMediator::PopupMediator;
};

}  // namespace Obrin::QELWorld
