#pragma once
// The header's presenter: slides it out when a view change starts or the token toss view is
// added and back in when the map or the home view has come in, shows the balance answers, a
// sign-out's zero, the page addresses of the game data, and tracks the side menu's options.
#include <string>
#include <vector>

#include "app/frame/Mediator.h"

namespace Obrin::QELWorld {

class PersistentHUD;

class PersistentHUDMediator : public Mediator {
public:
    static constexpr const char* NAME = "PersistentHUDMediator";

    explicit PersistentHUDMediator(PersistentHUD* pHud);

    std::vector<std::string> ListNotificationInterests() const override;
    void HandleNotification(Mvc::Notification& pNotification) override;

    // Asks the side menu to show.
    void SendMenuButtonPressed();
    // Tells the side menu that the header is leaving, so that it hides too.
    void SendSlidOut();
};

}  // namespace Obrin::QELWorld
