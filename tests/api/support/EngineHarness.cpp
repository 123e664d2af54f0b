/*
 * Runs the engine's modules without a scene for the client tests. Start applies the settings,
 * chooses a state folder, installs the modules and hooks up two recorders that fill logLines and
 * notifications. RunUntil and Advance both step frames and measure time on the engine's own clock.
 * Stop takes everything down again and does nothing when the harness is not started, so the
 * destructor can call it in any case.
 */
#include "tests/api/support/EngineHarness.h"

#include <filesystem>

#include "app/api/ApiSetup.h"
#include "app/launch/AppRuntime.h"
#include "engine/app/EngineModules.h"
#include "engine/app/Paths.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "mvc/Facade.h"
#include "mvc/Notification.h"
#include "tests/support/AppProcess.h"

namespace QelApiTest {

EngineHarness::~EngineHarness() {
    Stop();
}

bool EngineHarness::Start(const std::vector<std::string>& pSets, std::string* pError,
                          const std::string& pStateDir) {
    Stop();
    // A folder passed in is not owned and survives Stop, so a later Start can continue from the
    // same stored state.
    _ownsState = pStateDir.empty();
    _stateDir = _ownsState ? QelTest::MakeTempFolder("qel_api") : pStateDir;
    // Has to come before the modules are set up, because api.caFile is read from these settings
    // below.
    if (!Obrin::QELWorld::AppRuntime::ApplySettings(pSets, pError)) return false;
    auto& settings = Engine::Settings::Instance();
    Engine::Log::SetConsoleEnabled(false);
    Engine::Resources::SetDataFolder(std::string(QEL_SOURCE_DIR) + "/data");
    Engine::Paths::SetStateFolder(_stateDir);
    Engine::EngineModuleOptions modules;
    modules.stateFolder = _stateDir;
    modules.caFile = settings.TextOr("api.caFile", "");
    modules.fixedStep = STEP;
    if (!Engine::InstallEngineModules(modules, pError)) return false;
    _started = true;
    _logObserver = Engine::Log::AddObserver(
        [this](Engine::LogLevel, const std::string& pText) { logLines.push_back(pText); });
    Mvc::Facade::Instance().SetSendObserver([this](const Mvc::Notification& pNotification) {
        notifications.push_back({pNotification.GetName(), pNotification.GetBody()});
    });
    // Runs last, so the recorders see what it sends or logs. If it fails, _started is already true
    // and Stop still cleans up.
    return Obrin::QELWorld::ApplyApiSettings(pError);
}

void EngineHarness::Stop() {
    if (!_started) return;
    _started = false;
    // The world and the facade go while the modules are still installed, and the log observer goes
    // after them, so lines written during the shutdown are still recorded.
    Engine::World::Instance().Reset();
    Mvc::Facade::ResetInstance();
    Engine::UninstallEngineModules();
    if (_logObserver) Engine::Log::RemoveObserver(_logObserver);
    _logObserver = 0;
    if (_ownsState) {
        std::error_code ec;
        std::filesystem::remove_all(_stateDir, ec);
    }
}

void EngineHarness::StepFrame() {
    Engine::StepFrame();
}

bool EngineHarness::RunUntil(const std::function<bool()>& pDone, double pMaxSeconds) {
    double end = Engine::Time::realtimeSinceStartup() + pMaxSeconds;
    while (!pDone()) {
        // When time is up the condition gets one last look. With pMaxSeconds 0 no frame is stepped
        // and the answer is simply whether pDone() holds now.
        if (Engine::Time::realtimeSinceStartup() >= end) return pDone();
        StepFrame();
    }
    return true;
}

void EngineHarness::Advance(double pSeconds) {
    double end = Engine::Time::realtimeSinceStartup() + pSeconds;
    while (Engine::Time::realtimeSinceStartup() < end) StepFrame();
}

std::vector<std::string> EngineHarness::NotificationNames() const {
    std::vector<std::string> names;
    for (const auto& n : notifications) names.push_back(n.name);
    return names;
}

}  // namespace QelApiTest
