#pragma once
// The promotion popup's presenter: no notification interests; the popup base's behaviour is all
// it needs.
#include "app/popups/PopupMediator.h"

namespace Obrin::QELWorld {

class PopupPromoMediator : public PopupMediator {
public:
    using PopupMediator::PopupMediator;
};

}  // namespace Obrin::QELWorld
