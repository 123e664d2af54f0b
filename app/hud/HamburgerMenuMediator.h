#pragma once
// The side menu's presenter: shows the menu when the header's menu button is pressed, hides it
// when the header slides out, and sends the menu's requests (popups, views, the chosen option).
#include <string>
#include <vector>

#include "app/frame/Mediator.h"

namespace Obrin::QELWorld {

class HamburgerMenuController;

class HamburgerMenuMediator : public Mediator {
public:
    static constexpr const char* NAME = "HamburgerMenuMediator";

    explicit HamburgerMenuMediator(HamburgerMenuController* pMenu);

    std::vector<std::string> ListNotificationInterests() const override;
    void HandleNotification(Mvc::Notification& pNotification) override;

    // The option's text as "HudMenuOptionSelected".
    void SendOptionSelected(const std::string& pText);
};

}  // namespace Obrin::QELWorld
