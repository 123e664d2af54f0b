/*
 * Turns the dialog's reload request into a notification that carries no body.
 */
#include "app/game/PopupGameInfoMediator.h"

#include "app/frame/Notifications.h"

namespace Obrin::QELWorld {

void PopupGameInfoMediator::RequestGameDataReload() {
    SendNotification(Notifications::QEL_LOAD_GAME_DATA);
}

}  // namespace Obrin::QELWorld
