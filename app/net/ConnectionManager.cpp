/*
 * Keeps a shared yes-or-no answer on whether the check address can be reached. Awake starts a
 * routine that calls CheckConnection at a fixed interval, and other code may call it in between
 * with a callback. The result is held in static state, so it can be read without an instance.
 */
#include "app/net/ConnectionManager.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/SoleInstance.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/routine/RoutineRunner.h"

namespace Obrin::QELWorld {

namespace {
Engine::SoleInstance<ConnectionManager> gConnectionManager;
}

ConnectionManager* ConnectionManager::Instance() {
    return gConnectionManager.Get();
}

ConnectionManager* ConnectionManager::Create() {
    return gConnectionManager.GetOrCreate(OBJECT_NAME);
}

std::string ConnectionManager::ConnectionErrorMsg() {
    // Uses the stored result and starts no check, so before the first one completes the network
    // message is given.
    return _isConnected ? POPUP_ERROR_SERVER_MAINTENANCE : POPUP_ERROR_CHECK_INTERNET;
}

void ConnectionManager::Awake() {
    if (!gConnectionManager.Claim(this)) return;
    if (!gameObject()->parent()) Engine::DontDestroyOnLoad(gameObject());
    Engine::RoutineRunner::Default().Start(this, CheckEveryInterval());
}

void ConnectionManager::OnDestroy() {
    if (!gConnectionManager.Release(this)) return;
    // The flag is static and would otherwise outlive the instance with a stale result.
    _isConnected = false;
}

Engine::Routine ConnectionManager::CheckEveryInterval() {
    for (;;) {
        CheckConnection();
        // CheckConnection does not wait for its request, so the interval runs from the start of
        // one check to the next.
        co_await Engine::WaitRealSeconds(CHECK_INTERVAL);
    }
}

void ConnectionManager::CheckConnection(std::function<void(bool)> pOnCheckComplete) {
    // When the probe says no, the callback runs before this call returns and no request is sent.
    if (_reachability && !_reachability()) {
        _isConnected = false;
        if (pOnCheckComplete) pOnCheckComplete(false);
        return;
    }
    Engine::RoutineRunner::Default().Start(this, RunCheck(std::move(pOnCheckComplete)));
}

Engine::Routine ConnectionManager::RunCheck(std::function<void(bool)> pOnCheckComplete) {
    auto request = std::make_shared<Engine::WebRequest>(Engine::WebRequest::GET, _checkUrl);
    request->SetTimeout(CHECK_TIMEOUT);
    Engine::WebRequestSystem::Default().Send(request);
    co_await Engine::WaitFor(request);
    bool wasConnected = _isConnected;
    // Redirect answers count as reachable: 204 and 302 pass, 404 and 503 do not.
    _isConnected = request->Error().empty() && request->Status() >= 200 && request->Status() < 400;
    // Said once each time the service goes out of reach, not at every check.
    if (!_isConnected && (wasConnected || !_failureLogged)) {
        std::string why = !request->FailureText().empty() ? request->FailureText()
                                                           : "HTTP " + std::to_string(request->Status()) + " from " +
                                                                 Engine::WebRequest::UrlForLog(request->Url());
        Engine::Log::Warning("[ConnectionManager] the service is out of reach: " + why);
        _failureLogged = true;
    }
    if (_isConnected) _failureLogged = false;
    if (pOnCheckComplete) pOnCheckComplete(_isConnected);
}

}  // namespace Obrin::QELWorld
