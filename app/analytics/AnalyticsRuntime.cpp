/*
 * Starts and stops the analytics services for a run. Installing opens the engagement and
 * attribution queues, gives both the same sender and trace recorder, and adds a frame hook that
 * advances them. The managers are created last, once queues, reader and user-id listener are in
 * place. Uninstalling removes the hook first and then detaches and closes the queues.
 */
#include "app/analytics/AnalyticsRuntime.h"

#include <filesystem>
#include <memory>

#include "app/analytics/AnalyticsManager.h"
#include "app/analytics/AttributionManager.h"
#include "app/api/AuthDataManager.h"
#include "app/messages/ApiConstants.h"
#include "engine/app/AppLoop.h"
#include "engine/app/Trace.h"
#include "engine/core/Log.h"
#include "engine/app/Paths.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/platform/Attribution.h"
#include "engine/platform/Engagement.h"
#include "engine/store/ProtectedStore.h"

namespace Obrin::QELWorld {
namespace {

constexpr double ANALYTICS_SEND_TIMEOUT = 5.0;
// Negative means no hook is installed.
int gAnalyticsFrameHook = -1;

// POST <service>/analytics; the sink answers 200 once it holds the batch.
Engine::EngagementQueue::Poll AnalyticsSend(const std::string& pBody) {
    std::string base = ApiConstants::BASE_PROD_URL();
    if (base.empty()) return nullptr;
    // Adds the slash only when it is missing, so the path never runs into the base or gets a
    // doubled slash from this step.
    if (base.back() != '/') base += '/';
    auto request = std::make_shared<Engine::WebRequest>(Engine::WebRequest::POST, base + "analytics");
    request->SetHeader("Content-Type", "application/json");
    request->SetBody(pBody);
    request->SetTimeout(ANALYTICS_SEND_TIMEOUT);
    Engine::WebRequestSystem::Default().Send(request);
    // The poll shares ownership of the request, keeping it alive until the answer is read. It
    // gives no value while the request runs, true when the batch is finished with and false
    // otherwise: 200 and 404 give true, 503 gives false.
    return [request]() -> std::optional<bool> {
        if (!request->IsDone()) return std::nullopt;
        // A batch the sink refuses would be refused again: it goes, rather than hold up the rest.
        if (request->Status() >= 400 && request->Status() < 500) {
            Engine::Log::Warning("Analytics: the sink refused a batch (" + std::to_string(request->Status()) + ")");
            return true;
        }
        return request->Status() == 200;
    };
}

void AnalyticsTrace(const std::string& pClient, const std::string& pEvent, const Engine::EngagementParams& pShown) {
    if (!Engine::Trace::IsOpen()) return;
    Engine::Trace::Fields fields;
    for (const auto& [key, value] : pShown) fields[key] = value;
    // Written after the parameters, so a parameter named "client" or "event" cannot replace these
    // two.
    fields["client"] = pClient;
    fields["event"] = pEvent;
    Engine::Trace::Write("analytics", fields);
}

bool AnalyticsOpen(Engine::EngagementQueue& pQueue, const std::string& pKeyFile) {
    Engine::EngagementQueue::Options options;
    options.folder = Engine::Paths::StateFolder();
    options.keyFile = pKeyFile;
    std::string error;
    // A queue that fails to open gets no sender or recorder.
    if (!pQueue.Open(options, &error)) {
        Engine::Log::Error("Analytics: the " + pQueue.Client() + " queue cannot be used: " + error);
        return false;
    }
    pQueue.SetMaskedKeys({"UGMT"});
    pQueue.SetSender(&AnalyticsSend);
    pQueue.SetRecorder(&AnalyticsTrace);
    return true;
}

}  // namespace

bool InstallAnalytics(AnalyticsManagerMediator::AttributeReader pAttributeReader) {
    std::string keyFile = Engine::ProtectedStore::Default().KeyFile();
    // Both queues use the protected store's key file; if it names none, a file in the state folder
    // takes its place.
    if (keyFile.empty()) keyFile = (std::filesystem::path(Engine::Paths::StateFolder()) / "protected.dat.key").string();
    bool ok = AnalyticsOpen(Engine::Engagement::Client(), keyFile);
    // The call stands left of the && so that the second queue is opened even when the first
    // failed. A failure changes only the returned result; the rest of the set-up still runs.
    ok = AnalyticsOpen(Engine::Attribution::Events(), keyFile) && ok;
    AnalyticsManagerMediator::SetAttributeReader(std::move(pAttributeReader));
    AuthDataManager::SetUserIdListener(&AnalyticsManager::SetUserId);
    gAnalyticsFrameHook = Engine::AppLoop::Instance().AddHook(Engine::FramePhase::Network, [] {
        // Unscaled time keeps the queues advancing at the real pace when game time is slowed or
        // paused.
        double step = Engine::Time::unscaledDeltaTime();
        Engine::Engagement::Client().Update(step);
        Engine::Attribution::Events().Update(step);
    });
    AnalyticsManager::Create();
    AttributionManager::Create();
    return ok;
}

void UninstallAnalytics() {
    // The hook goes before the queues close, so no later frame updates a closed queue. Resetting
    // the id lets a second call skip the removal.
    if (gAnalyticsFrameHook >= 0) Engine::AppLoop::Instance().RemoveHook(gAnalyticsFrameHook);
    gAnalyticsFrameHook = -1;
    AuthDataManager::SetUserIdListener(nullptr);
    AnalyticsManagerMediator::SetAttributeReader(nullptr);
    for (Engine::EngagementQueue* queue : {&Engine::Engagement::Client(), &Engine::Attribution::Events()}) {
        queue->SetSender(nullptr);
        queue->SetRecorder(nullptr);
        queue->SetUserId("");
        queue->Close();
    }
}

}  // namespace Obrin::QELWorld
