/*
 * Brings up just enough of the engine to run web requests and routines without a scene, then steps
 * frames until a caller's condition holds. Start applies the settings first, because the CA file
 * is read from them when the modules go in. Stop takes the run down again, and both the destructor
 * and a repeated Start go through it, so one object can be started several times in a row.
 */
#include "app/launch/AccountRuntime.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/api/ApiSetup.h"
#include "app/frame/RDebug.h"
#include "app/launch/AppRuntime.h"
#include "engine/app/EngineModules.h"
#include "engine/app/Paths.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/net/WebRequestSystem.h"
#include "mvc/Facade.h"

namespace Obrin::QELWorld {

namespace fs = std::filesystem;


AccountRuntime::~AccountRuntime() {
    Stop();
}

bool AccountRuntime::Start(const AccountRuntimeOptions& pOptions, std::string* pError) {
    Stop();
    if (!AppRuntime::ApplySettings(pOptions.sets, pError)) return false;
    auto& settings = Engine::Settings::Instance();

    Engine::Log::SetConsoleEnabled(pOptions.verbose);
    RDebug::logFilter = pOptions.verbose ? (RDebug::Logs | RDebug::Warnings) : 0;
    std::string data = pOptions.dataDir.empty() ? AppRuntime::DefaultDataFolder() : pOptions.dataDir;
    if (!fs::is_directory(data)) {
        if (pError) *pError = "data folder not found: '" + data + "'";
        return false;
    }
    Engine::Resources::SetDataFolder(data);
    std::string state = pOptions.stateDir.empty() ? Engine::Paths::DefaultStateFolder() : pOptions.stateDir;
    Engine::Paths::SetStateFolder(state);

    Engine::EngineModuleOptions modules;
    modules.stateFolder = state;
    modules.caFile = settings.TextOr("api.caFile", "");
    if (!Engine::InstallEngineModules(modules, pError)) return false;
    // Set before the API settings are applied, so that the Stop on their failure uninstalls the
    // modules instead of returning early.
    _started = true;
    if (!ApplyApiSettings(pError)) {
        Stop();
        return false;
    }
    return true;
}

bool AccountRuntime::RunUntil(const std::function<bool()>& pDone, double pMaxSeconds) {
    using Clock = std::chrono::steady_clock;
    // A steady clock, so a change of the system time neither shortens nor extends the wait.
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pMaxSeconds));
    auto& web = Engine::WebRequestSystem::Default();
    while (!pDone()) {
        // The condition is asked once more at the deadline, so one that came true since the loop
        // test still counts.
        if (Clock::now() >= end) return pDone();
        // No window to pace the frames: wait for the network, or a moment when nothing is out.
        if (web.ActiveCount() > 0)
            web.WaitForActivity(16);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Engine::StepFrame();
    }
    return true;
}

void AccountRuntime::Stop() {
    if (!_started) return;
    _started = false;
    Engine::World::Instance().Reset();
    Mvc::Facade::ResetInstance();
    Engine::UninstallEngineModules();
    RDebug::logFilter = 0;
}

}  // namespace Obrin::QELWorld
