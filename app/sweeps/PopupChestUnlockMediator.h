#pragma once
// The treasure chest's presenter; the popup base's behaviour is all it needs.
#include "app/popups/PopupMediator.h"

namespace Obrin::QELWorld {

class PopupChestUnlockMediator : public PopupMediator {
public:
    using PopupMediator::PopupMediator;
};

}  // namespace Obrin::QELWorld
