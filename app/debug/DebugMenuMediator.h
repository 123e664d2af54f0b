#pragma once
// The debug panel's presenter: sends its message dialogs to the popup manager.
#include <string>
#include <vector>

#include "app/frame/Mediator.h"

namespace Obrin::QELWorld {

class DebugMenu;

class DebugMenuMediator : public Mediator {
public:
    static constexpr const char* NAME = "DebugMenuMediator";

    explicit DebugMenuMediator(DebugMenu* pMenu);

    std::vector<std::string> ListNotificationInterests() const override { return {}; }
    void HandleNotification(Mvc::Notification&) override {}
};

}  // namespace Obrin::QELWorld
