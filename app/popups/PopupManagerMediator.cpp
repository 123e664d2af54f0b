/*
 * Translates between the app's notifications and direct calls on the popup manager, which is this
 * mediator's view component. Inbound, a popup request becomes one manager call, with the token
 * taken from the notification's body where a single popup is meant. Outbound, the Notify methods
 * broadcast that popups were added or removed.
 */
#include "app/popups/PopupManagerMediator.h"

#include "app/frame/Notifications.h"
#include "app/popups/PopupManager.h"
#include "app/frame/PopupToken.h"
#include "mvc/Notification.h"

namespace Obrin::QELWorld {

PopupManagerMediator::PopupManagerMediator(PopupManager* pManager) : Mediator(NAME, pManager) {}

PopupManager* PopupManagerMediator::Manager() const {
    return GetViewComponentAs<PopupManager>();
}

std::vector<std::string> PopupManagerMediator::ListNotificationInterests() const {
    // Starts from the base list, because HandleNotification passes what it does not match on to
    // the base. A name added here also needs a branch there.
    auto names = Mediator::ListNotificationInterests();
    names.insert(names.end(), {Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP,
                               Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUP,
                               Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUP_TOP,
                               Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL_EXCEPT_TOP,
                               Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL,
                               Notifications::POPUP_MANAGER_POPUP_ANIMATE_OUT_COMPLETE});
    return names;
}

// The last named branch finishes a close: the popup's own mediator sends the animate-out
// notification with the popup's token, and that token tells RemovePopup which popup to take away.
void PopupManagerMediator::HandleNotification(Mvc::Notification& pNotification) {
    PopupManager* manager = Manager();
    const std::string& name = pNotification.GetName();
    // Without a manager the notification is dropped here, and the base handler does not see it
    // either.
    if (!manager) return;
    if (name == Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP)
        manager->LoadPopup(pNotification.GetBody().As<PopupToken>());
    else if (name == Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUP)
        manager->ClosePopup(pNotification.GetBody().As<PopupToken>());
    else if (name == Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUP_TOP)
        manager->ClosePopupTop();
    else if (name == Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL_EXCEPT_TOP)
        manager->ClosePopupsAllExceptTop();
    else if (name == Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL)
        manager->ClosePopupsAll();
    else if (name == Notifications::POPUP_MANAGER_POPUP_ANIMATE_OUT_COMPLETE)
        manager->RemovePopup(pNotification.GetBody().As<PopupToken>());
    else
        Mediator::HandleNotification(pNotification);
}

void PopupManagerMediator::NotifyPopupAdded(std::shared_ptr<PopupToken> pToken) {
    SendNotification(Notifications::POPUP_MANAGER_ADDED, Mvc::Body(std::move(pToken)));
}

void PopupManagerMediator::NotifyPopupRemoved(std::shared_ptr<PopupToken> pToken) {
    SendNotification(Notifications::POPUP_MANAGER_REMOVED, Mvc::Body(std::move(pToken)));
}

void PopupManagerMediator::NotifyPopupRemovedAll() {
    SendNotification(Notifications::POPUP_MANAGER_REMOVED_ALL);
}

}  // namespace Obrin::QELWorld
