#pragma once
// Hands the popup requests of the whole app to the popup manager and announces what it attached
// and removed.
#include <memory>

#include "app/frame/Mediator.h"

namespace Obrin::QELWorld {

class PopupManager;
class PopupToken;

class PopupManagerMediator : public Mediator {
public:
    static constexpr const char* NAME = "PopupManagerMediator";

    explicit PopupManagerMediator(PopupManager* pManager);

    std::vector<std::string> ListNotificationInterests() const override;
    void HandleNotification(Mvc::Notification& pNotification) override;

    void NotifyPopupAdded(std::shared_ptr<PopupToken> pToken);
    void NotifyPopupRemoved(std::shared_ptr<PopupToken> pToken);
    void NotifyPopupRemovedAll();

private:
    PopupManager* Manager() const;
};

}  // namespace Obrin::QELWorld
