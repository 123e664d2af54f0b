#pragma once
// Start-up and shutdown of the engagement and attribution clients for one run: their queues in
// the state folder under the protected store's key, the service's sink as their destination,
// the trace, the session's user id, the per-frame delivery and the two managers.
#include "app/analytics/AnalyticsManagerMediator.h"

namespace Obrin::QELWorld {

// False (logged) when a queue cannot be opened: events then are not kept, the run goes on.
bool InstallAnalytics(AnalyticsManagerMediator::AttributeReader pAttributeReader);
// Sends nothing more; what is queued stays on disk for the next run.
void UninstallAnalytics();

}  // namespace Obrin::QELWorld
