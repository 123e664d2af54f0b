/*
 * Links the header's notifications to the side menu: a pressed menu button shows it, a header that
 * slid out hides it, and a chosen option goes back out as a notification.
 */
#include "app/hud/HamburgerMenuMediator.h"

#include "app/frame/Notifications.h"
#include "app/hud/HamburgerMenuController.h"
#include "mvc/Notification.h"

namespace Obrin::QELWorld {

HamburgerMenuMediator::HamburgerMenuMediator(HamburgerMenuController* pMenu) : Mediator(NAME, pMenu) {}

// Each name listed here has its branch in HandleNotification; a new one needs both.
std::vector<std::string> HamburgerMenuMediator::ListNotificationInterests() const {
    return {Notifications::HUD_MENU_BUTTON_PRESSED, Notifications::HUD_SLID_OUT};
}

void HamburgerMenuMediator::HandleNotification(Mvc::Notification& pNotification) {
    HamburgerMenuController* menu = GetViewComponentAs<HamburgerMenuController>();
    if (!menu) return;
    const std::string& name = pNotification.GetName();
    if (name == Notifications::HUD_MENU_BUTTON_PRESSED)
        menu->ShowMenu();
    else if (name == Notifications::HUD_SLID_OUT)
        menu->HideMenu();
}

void HamburgerMenuMediator::SendOptionSelected(const std::string& pText) {
    SendNotification(Notifications::HUD_MENU_OPTION_SELECTED, Mvc::Body(pText));
}

}  // namespace Obrin::QELWorld
