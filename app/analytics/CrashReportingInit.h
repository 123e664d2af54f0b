#pragma once
// Starts the crash reporter's use: when its object starts it asks the reporter to check its
// dependencies and keeps the reporter once they are available; it also hands the report a crash
// of an earlier run left to the local service's crash sink, removing it once the sink took it
// (kept for the next start when the service does not answer).
#include <atomic>
#include <memory>

#include "engine/core/GameObject.h"

namespace Engine {
class CrashReporter;
class WebRequest;
}  // namespace Engine

namespace Obrin::QELWorld {

class CrashReportingInit : public Engine::Component {
public:
    // Set from the dependency check's worker thread; nothing else reads them.
    static std::atomic<Engine::CrashReporter*> ReporterInstance;
    static std::atomic<bool> ReporterInitialized;

    // The sink's limit: a longer report is cut to it.
    static constexpr size_t MAX_REPORT_BYTES = 48 * 1024;

    void Start() override;
    void Update() override;

private:
    void SendPendingReport();
    std::shared_ptr<Engine::WebRequest> _send;
    // The check's status when it was not "available", reported on the main loop.
    std::shared_ptr<std::atomic<int>> _failedStatus;
};

}  // namespace Obrin::QELWorld
