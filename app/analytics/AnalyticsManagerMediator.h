#pragma once
// The analytics manager's presenter: usage events, user attributes, attribution events and the
// launch count.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/AnalyticsToken.h"
#include "app/frame/Mediator.h"

namespace Obrin::QELWorld {

class AnalyticsManager;

class AnalyticsManagerMediator : public Mediator {
public:
    static constexpr const char* NAME = "AnalyticsManagerMediator";
    // Reads a user-attribute body as texts; none for a body of another kind. The attribute
    // record belongs to a library above this one, so start-up installs the reader.
    using AttributeReader = std::function<std::optional<AnalyticsParams>(const Mvc::Body&)>;
    static void SetAttributeReader(AttributeReader pReader);

    AnalyticsManagerMediator(std::string pName, AnalyticsManager* pManager);

    std::vector<std::string> ListNotificationInterests() const override;
    void HandleNotification(Mvc::Notification& pNotification) override;
};

}  // namespace Obrin::QELWorld
