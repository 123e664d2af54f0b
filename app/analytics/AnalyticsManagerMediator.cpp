/*
 * Translates four app notifications into calls on the analytics side. Usage events go through the
 * manager this mediator was made for, attribution events go straight to the attribution manager,
 * and user attributes pass through an installed reader to the engagement client.
 */
#include "app/analytics/AnalyticsManagerMediator.h"

#include "app/analytics/AnalyticsManager.h"
#include "app/analytics/AttributionManager.h"
#include "app/frame/ApplicationProxy.h"
#include "app/frame/Notifications.h"
#include "engine/platform/Engagement.h"
#include "mvc/Notification.h"

namespace Obrin::QELWorld {
namespace {

AnalyticsManagerMediator::AttributeReader gAnalyticsAttributeReader;

}  // namespace

// The reader is shared by all mediators and replaces the previous one; UninstallAnalytics clears
// it with a null.
void AnalyticsManagerMediator::SetAttributeReader(AttributeReader pReader) {
    gAnalyticsAttributeReader = std::move(pReader);
}

AnalyticsManagerMediator::AnalyticsManagerMediator(std::string pName, AnalyticsManager* pManager)
    : Mediator(std::move(pName), pManager) {}

// Names listed here and the branches of HandleNotification have to stay in step.
std::vector<std::string> AnalyticsManagerMediator::ListNotificationInterests() const {
    return {Commands::INITIALIZE_APPLICATION_COMPLETE, Notifications::TRACK_EVENT,
            Notifications::ENGAGEMENT_ATTRIBUTES, Notifications::TRACK_ATTRIBUTION_EVENT};
}

void AnalyticsManagerMediator::HandleNotification(Mvc::Notification& pNotification) {
    const std::string& name = pNotification.GetName();
    const Mvc::Body& body = pNotification.GetBody();
    if (name == Commands::INITIALIZE_APPLICATION_COMPLETE) {
        if (auto proxy = GetApplicationProxy()) proxy->IncrementAppLaunchCount();
    } else if (name == Notifications::TRACK_EVENT) {
        auto* manager = GetViewComponentAs<AnalyticsManager>();
        // A body that yields no token, or a missing manager, ends the event here.
        if (auto token = body.As<AnalyticsToken>(); token && manager) manager->TrackEvent(token);
    } else if (name == Notifications::ENGAGEMENT_ATTRIBUTES) {
        // Until a reader is installed, attribute notifications are dropped and not kept for later.
        if (!gAnalyticsAttributeReader) return;
        if (auto attributes = gAnalyticsAttributeReader(body)) Engine::Engagement::SetUserAttributes(*attributes);
    } else if (name == Notifications::TRACK_ATTRIBUTION_EVENT) {
        auto token = body.As<AnalyticsToken>();
        // Looked up on each event, since the instance may not exist.
        AttributionManager* attribution = AttributionManager::Instance();
        if (token && !token->Name.empty() && attribution)
            attribution->TrackEvent(token->Name, token->Parameters.value_or(AnalyticsParams{}));
    }
}

}  // namespace Obrin::QELWorld
