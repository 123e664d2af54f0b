/*
 * Runs two independent jobs from Start: a dependency check that publishes the reporter through two
 * static atomics, and the upload of a crash report left on disk. Update polls both on the main
 * loop, logging a failed check and settling the upload once its request is done. The check's
 * callback hands its result over only through atomics, so it touches no member of the component.
 */
#include "app/analytics/CrashReportingInit.h"

#include "app/messages/ApiConstants.h"
#include "engine/app/Paths.h"
#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/platform/CrashReporter.h"

namespace Obrin::QELWorld {

std::atomic<Engine::CrashReporter*> CrashReportingInit::ReporterInstance{nullptr};
std::atomic<bool> CrashReportingInit::ReporterInitialized{false};

namespace {
constexpr int CRASH_INIT_NO_FAILURE = -1;
constexpr double CRASH_SEND_TIMEOUT = 10;
}  // namespace

void CrashReportingInit::Start() {
    _failedStatus = std::make_shared<std::atomic<int>>(CRASH_INIT_NO_FAILURE);
    Engine::CrashReporter& reporter = Engine::CrashReporter::DefaultInstance();
    // The worker may answer after this component is gone: it holds its own share of the status.
    reporter.CheckAndFixDependencies(
        [failed = _failedStatus, &reporter](Engine::CrashReporter::Status pStatus) {
            if (pStatus == Engine::CrashReporter::Status::Available) {
                // The pointer is stored before the flag, so a thread that reads the flag as true
                // also finds the pointer set.
                ReporterInstance = &reporter;
                ReporterInitialized = true;
            } else {
                *failed = static_cast<int>(pStatus);
            }
        });
    SendPendingReport();
}

void CrashReportingInit::SendPendingReport() {
    const std::string& state = Engine::Paths::StateFolder();
    auto report = Engine::CrashReporter::PendingReport(state);
    const std::string& base = ApiConstants::BASE_PROD_URL();
    if (!report || base.empty()) return;
    if (report->size() > MAX_REPORT_BYTES) report->resize(MAX_REPORT_BYTES);
    _send = std::make_shared<Engine::WebRequest>(Engine::WebRequest::POST, base + "crash");
    _send->SetHeader("Content-Type", "text/plain; charset=utf-8");
    _send->SetBody(std::move(*report));
    _send->SetTimeout(CRASH_SEND_TIMEOUT);
    Engine::WebRequestSystem::Default().Send(_send);
}

void CrashReportingInit::Update() {
    if (_failedStatus) {
        // Reading swaps the no-failure value back in, so one failed check is logged once and not
        // on every frame.
        int status = _failedStatus->exchange(CRASH_INIT_NO_FAILURE);
        if (status != CRASH_INIT_NO_FAILURE)
            Engine::Log::Error(
                std::string("Could not resolve all dependencies of the crash reporter: ") +
                Engine::CrashReporter::StatusName(static_cast<Engine::CrashReporter::Status>(status)));
    }
    if (!_send || !_send->IsDone()) return;
    // Only a 2xx answer deletes the report: 204 removes it, while 404, 500 or a time-out leaves it
    // on disk.
    if (_send->Status() >= 200 && _send->Status() < 300) {
        Engine::CrashReporter::RemoveReport(Engine::Paths::StateFolder());
        Engine::Log::Info("CrashReporter: the crash report of an earlier run was sent");
    } else {
        Engine::Log::Warning(
            "CrashReporter: the crash report of an earlier run is kept for the next start (" +
            (_send->Failure() != Engine::WebRequest::FailureKind::None
                 ? _send->FailureText()
                 : "status " + std::to_string(_send->Status())) +
            ")");
    }
    // Dropping the request stops the polling, so each Start makes at most one attempt.
    _send.reset();
}

}  // namespace Obrin::QELWorld
