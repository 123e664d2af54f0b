#pragma once
// The engine without a scene: web requests, routines, tweens, stored preferences and protected
// storage in a fresh state folder, on the simulated clock of headless runs, with the API
// settings of a service. Records notifications and log lines.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mvc/Body.h"

namespace QelApiTest {

struct SentNotification {
    std::string name;
    Mvc::Body body;
};

class EngineHarness {
public:
    static constexpr float STEP = 1.0f / 60.0f;

    EngineHarness() = default;
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    // pStateDir: "" makes a fresh one (removed by Stop); pSets: app settings ("key=value").
    bool Start(const std::vector<std::string>& pSets, std::string* pError, const std::string& pStateDir = "");
    void Stop();

    // One frame; while a request is out it lasts until network activity, at most one step of real time.
    void StepFrame();
    // Steps until pDone() holds or pMaxSeconds of simulated time pass.
    bool RunUntil(const std::function<bool()>& pDone, double pMaxSeconds = 30);
    // Steps frames for pSeconds of simulated time.
    void Advance(double pSeconds);

    const std::string& StateDir() const { return _stateDir; }
    std::vector<SentNotification> notifications;
    std::vector<std::string> logLines;
    // Names of the notifications sent so far, in order.
    std::vector<std::string> NotificationNames() const;

private:
    bool _started = false;
    bool _ownsState = false;
    std::string _stateDir;
    int _logObserver = 0;
};

}  // namespace QelApiTest
