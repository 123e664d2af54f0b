#pragma once
// The how-it-works card's presenter; the popup base's behaviour is all it needs.
#include "app/popups/PopupMediator.h"

namespace Obrin::QELWorld {

class PopupFirstTimeMediator : public PopupMediator {
public:
    using PopupMediator::PopupMediator;
};

}  // namespace Obrin::QELWorld
