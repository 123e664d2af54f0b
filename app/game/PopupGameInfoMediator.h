#pragma once
// The destination dialog's presenter: a plain popup mediator that can also ask the world map to
// load its game data again.
#include "app/popups/PopupMediator.h"

namespace Obrin::QELWorld {

class PopupGameInfoMediator : public PopupMediator {
public:
    using PopupMediator::PopupMediator;

    void RequestGameDataReload();
};

}  // namespace Obrin::QELWorld
