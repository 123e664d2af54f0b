#pragma once
// Base of the popup mediators: asks the manager to close its popup and relays the ends of the
// popup's animations, each with the popup's token.
#include <string>

#include "app/frame/Mediator.h"

namespace Obrin::QELWorld {

class Popup;

class PopupMediator : public Mediator {
public:
    PopupMediator(std::string pName, Popup* pPopup);

    virtual void RequestClose();
    virtual void NotifyPopupAnimateInComplete();
    virtual void NotifyPopupAnimateOutComplete();

private:
    Popup* GetPopup() const;
    Mvc::Body TokenBody() const;
};

// The mediator of the message and question dialog; it adds nothing to its base.
class PopupModalMediator : public PopupMediator {
public:
    using PopupMediator::PopupMediator;
};

}  // namespace Obrin::QELWorld
