#pragma once
// Hands the app's usage events to the engagement client; made once for the whole run.
#include <memory>
#include <string>

#include "app/frame/AnalyticsToken.h"
#include "engine/core/GameObject.h"

namespace Obrin::QELWorld {

class AnalyticsManagerMediator;

class AnalyticsManager : public Engine::Component {
public:
    static constexpr const char* OBJECT_NAME = "AnalyticsManager";

    static AnalyticsManager* Instance();
    static AnalyticsManager* Create();

    virtual void TrackEvent(const std::shared_ptr<AnalyticsToken>& pToken);
    virtual void TrackEventWithEngagement(const std::shared_ptr<AnalyticsToken>& pToken);
    // A hook for a second analytics service; none is wired.
    virtual void TrackEventWithSecondary(const std::shared_ptr<AnalyticsToken>& pToken);
    virtual void CreateMediator();

    // The engagement client's user id: the member's global member token.
    static void SetUserId(const std::string& pId);

    void Awake() override;
    void OnDestroy() override;

private:
    std::shared_ptr<AnalyticsManagerMediator> _mediator;
};

}  // namespace Obrin::QELWorld
