/*
 * Sends a view's ready and animation reports as notifications that carry its token, and tells the
 * view when its own transition is complete.
 */
#include "app/views/ViewMediator.h"

#include "app/frame/Notifications.h"
#include "app/views/View.h"
#include "mvc/Notification.h"

namespace Obrin::QELWorld {

ViewMediator::ViewMediator(std::string pName, View* pView) : Mediator(std::move(pName), pView) {}

View* ViewMediator::GetView() const { return GetViewComponentAs<View>(); }

std::vector<std::string> ViewMediator::ListNotificationInterests() const {
    auto names = Mediator::ListNotificationInterests();
    names.push_back(Notifications::VIEW_MANAGER_VIEW_TRANSITION_COMPLETE);
    return names;
}

void ViewMediator::HandleNotification(Mvc::Notification& pNotification) {
    if (pNotification.GetName() == Notifications::VIEW_MANAGER_VIEW_TRANSITION_COMPLETE) {
        View* view = GetView();
        auto token = pNotification.GetBody().As<ViewToken>();
        // The completion notice reaches each registered view mediator, so the token picks out the
        // view it concerns. Null tokens match nothing.
        if (view && token && token == view->Token()) view->HandleViewTransitionComplete();
        return;
    }
    Mediator::HandleNotification(pNotification);
}

void ViewMediator::NotifyViewReady() {
    View* view = GetView();
    // Only the first ready report per stay out of stasis is sent; View::EnterStasis clears the
    // flag.
    if (!view || view->Ready) return;
    // Set before sending, so a repeated call made while listeners run is ignored.
    view->Ready = true;
    SendNotification(Notifications::VIEW_MANAGER_VIEW_READY, Mvc::Body(view->Token()));
}

void ViewMediator::NotifyViewAnimateInComplete() {
    View* view = GetView();
    SendNotification(Notifications::VIEW_MANAGER_VIEW_ANIMATE_IN_COMPLETE,
                     view ? Mvc::Body(view->Token()) : Mvc::Body());
}

void ViewMediator::NotifyViewAnimateOutComplete() {
    View* view = GetView();
    SendNotification(Notifications::VIEW_MANAGER_VIEW_ANIMATE_OUT_COMPLETE,
                     view ? Mvc::Body(view->Token()) : Mvc::Body());
}

}  // namespace Obrin::QELWorld
