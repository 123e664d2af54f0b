/*
 * Translates application notifications into calls on the header and sends the header's own two
 * messages back out. ListNotificationInterests names what is delivered and HandleNotification
 * picks the reaction by name, so a new reaction needs an entry in both. No state is kept here:
 * each call looks up the header again and reads what it needs from the notification's body.
 */
#include "app/hud/PersistentHUDMediator.h"

#include "app/frame/Notifications.h"
#include "app/frame/ViewToken.h"
#include "app/hud/PersistentHUD.h"
#include "app/model/PersistentHUDUrlToken.h"
#include "app/model/TokenBalanceBody.h"
#include "mvc/Notification.h"

namespace Obrin::QELWorld {

PersistentHUDMediator::PersistentHUDMediator(PersistentHUD* pHud) : Mediator(NAME, pHud) {}

std::vector<std::string> PersistentHUDMediator::ListNotificationInterests() const {
    // Starts from the base class's list so that its interests are kept.
    auto names = Mediator::ListNotificationInterests();
    names.insert(
        names.end(),
        {Notifications::VIEW_MANAGER_LOAD_VIEW, Notifications::VIEW_MANAGER_VIEW_ADDED,
         Notifications::VIEW_MANAGER_VIEW_ANIMATE_IN_COMPLETE, Notifications::QEL_PLAYER_TOKEN_BALANCE,
         Notifications::QEL_PLAYER_LOGOUT, Notifications::QEL_URLS_LOADED,
         Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUP, Notifications::HUD_MENU_OPTION_SELECTED});
    return names;
}

void PersistentHUDMediator::HandleNotification(Mvc::Notification& pNotification) {
    PersistentHUD* hud = GetViewComponentAs<PersistentHUD>();
    if (!hud) return;
    const std::string& name = pNotification.GetName();
    const Mvc::Body& body = pNotification.GetBody();
    // Gives NONE when the body holds no view token. NONE equals none of the views tested below, so
    // such a notification moves nothing.
    auto view = [&body] {
        auto token = body.As<ViewToken>();
        return token ? token->GetViewName() : ViewName::NONE;
    };
    if (name == Notifications::VIEW_MANAGER_LOAD_VIEW) {
        // Any view load slides the header out; whether it returns is decided when the new view has
        // finished coming in.
        hud->AnimateOut();
    } else if (name == Notifications::VIEW_MANAGER_VIEW_ADDED) {
        if (view() == ViewName::TokenToss) hud->AnimateOut();
    } else if (name == Notifications::VIEW_MANAGER_VIEW_ANIMATE_IN_COMPLETE) {
        const ViewName shown = view();
        if (shown == ViewName::WorldMap || shown == ViewName::Home) hud->AnimateIn();
    } else if (name == Notifications::QEL_PLAYER_TOKEN_BALANCE) {
        auto balance = body.As<TokenBalanceBody>();
        // An answer without a balance body shows zeros instead of leaving the previous counts
        // standing.
        if (balance)
            hud->UpdateTokenBalance(balance->Response.balance, balance->Response.earned_alltime);
        else
            hud->UpdateTokenBalance(0, 0);
    } else if (name == Notifications::QEL_PLAYER_LOGOUT) {
        hud->UpdateTokenBalance(0, 0);
    } else if (name == Notifications::QEL_URLS_LOADED) {
        auto urls = body.As<PersistentHUDUrlToken>();
        // Without a body the addresses are replaced by those of a default token, so old ones do
        // not linger.
        hud->SetUrls(urls ? *urls : PersistentHUDUrlToken());
    } else if (name == Notifications::HUD_MENU_OPTION_SELECTED) {
        if (const std::string* option = body.AsString()) hud->TrackMenuOption(*option);
    }
    // "PopupManagerClosePopup": listened to, nothing to do.
}

void PersistentHUDMediator::SendMenuButtonPressed() {
    SendNotification(Notifications::HUD_MENU_BUTTON_PRESSED);
}

void PersistentHUDMediator::SendSlidOut() {
    SendNotification(Notifications::HUD_SLID_OUT);
}

}  // namespace Obrin::QELWorld
