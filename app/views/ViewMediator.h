#pragma once
// Base of the view mediators: relays a view's ready and animation reports, and enables the view
// when the transition that brought it in is complete.
#include "app/frame/Mediator.h"

namespace Obrin::QELWorld {

class View;

class ViewMediator : public Mediator {
public:
    ViewMediator(std::string pName, View* pView);

    std::vector<std::string> ListNotificationInterests() const override;
    void HandleNotification(Mvc::Notification& pNotification) override;

    virtual void NotifyViewAnimateInComplete();
    virtual void NotifyViewReady();
    virtual void NotifyViewAnimateOutComplete();

protected:
    View* GetView() const;
};

}  // namespace Obrin::QELWorld
