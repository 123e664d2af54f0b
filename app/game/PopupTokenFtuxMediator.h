#pragma once
// The tutorial card's presenter; the popup base's behaviour is all it needs.
#include "app/popups/PopupMediator.h"

namespace Obrin::QELWorld {

class PopupTokenFtuxMediator : public PopupMediator {
public:
    using PopupMediator::PopupMediator;
};

}  // namespace Obrin::QELWorld
