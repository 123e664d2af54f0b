/*
 * Sends a popup's close request and the ends of its animations as notifications.
 * PopupManagerMediator turns the close request and the animate-out end into manager calls.
 */
#include "app/popups/PopupMediator.h"

#include "app/frame/Notifications.h"
#include "app/popups/Popup.h"
#include "app/frame/PopupToken.h"

namespace Obrin::QELWorld {

PopupMediator::PopupMediator(std::string pName, Popup* pPopup) : Mediator(std::move(pName), pPopup) {}

Popup* PopupMediator::GetPopup() const {
    return GetViewComponentAs<Popup>();
}

Mvc::Body PopupMediator::TokenBody() const {
    Popup* popup = GetPopup();
    // Without a popup the body is empty, so the notification still goes out but names no popup.
    return popup ? Mvc::Body(popup->Token()) : Mvc::Body();
}

void PopupMediator::RequestClose() {
    SendNotification(Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUP, TokenBody());
}

void PopupMediator::NotifyPopupAnimateInComplete() {
    SendNotification(Notifications::POPUP_MANAGER_POPUP_ANIMATE_IN_COMPLETE, TokenBody());
}

void PopupMediator::NotifyPopupAnimateOutComplete() {
    SendNotification(Notifications::POPUP_MANAGER_POPUP_ANIMATE_OUT_COMPLETE, TokenBody());
}

}  // namespace Obrin::QELWorld
