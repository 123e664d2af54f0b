#include "engine/app/EngineModules.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "engine/anim/TweenEngine.h"
#include "engine/app/AppLoop.h"
#include "engine/app/Trace.h"
#include "engine/assets/DownloadCache.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/routine/RoutineRunner.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/store/ProtectedStore.h"

namespace fs = std::filesystem;

namespace Engine {

namespace {

bool gInstalled = false;
std::chrono::steady_clock::time_point gLastFrame;

void TraceRequest(const WebRequest& pRequest) {
    if (!Trace::IsOpen()) return;
    Trace::Write("http", {{"method", pRequest.Method()},
                          {"path", WebRequest::PathOf(pRequest.Url())},
                          {"status", static_cast<double>(pRequest.Status())},
                          {"ms", static_cast<double>(pRequest.ElapsedMs())}});
}

}  // namespace

bool InstallEngineModules(const EngineModuleOptions& pOptions, std::string* pError) {
    UninstallEngineModules();
    Time::Reset();
    AppLoop::Instance().Reset();
    AppLoop::Instance().SetFixedStep(pOptions.fixedStep);
    gLastFrame = std::chrono::steady_clock::now();
    if (!pOptions.stateFolder.empty()) {
        std::error_code ec;
        fs::create_directories(pOptions.stateFolder, ec);
        if (ec) {
            if (pError) *pError = "cannot create the state folder " + pOptions.stateFolder + ": " + ec.message();
            return false;
        }
        PlayerPrefs::SetFile((fs::path(pOptions.stateFolder) / "prefs.json").string());
        ProtectedStore::Default().SetFile((fs::path(pOptions.stateFolder) / "protected.dat").string());
        DownloadCache::Default().SetFolder((fs::path(pOptions.stateFolder) / "cache").string());
    }
    if (!pOptions.caFile.empty() && !fs::exists(pOptions.caFile)) {
        if (pError) *pError = "the CA file does not exist: " + pOptions.caFile;
        return false;
    }
    auto& web = WebRequestSystem::Default();
    web.SetCaFile(pOptions.caFile);
    web.SetCompletionObserver(TraceRequest);

    auto& loop = AppLoop::Instance();
    loop.AddHook(FramePhase::Network, [] { WebRequestSystem::Default().Update(); });
    loop.AddHook(FramePhase::Routines, [] { RoutineRunner::Default().Update(); });
    loop.AddHook(FramePhase::Tweens,
                 [] { TweenEngine::Default().Update(Time::deltaTime(), Time::unscaledDeltaTime()); });
    gInstalled = true;
    return true;
}

void StepFrame() {
    auto& loop = AppLoop::Instance();
    if (loop.IsSimulated()) {
        WebRequestSystem::Default().WaitForActivity(static_cast<int>(loop.FixedStep() * 1000));
        loop.Step(loop.FixedStep());
        return;
    }
    auto now = std::chrono::steady_clock::now();
    float delta = std::chrono::duration<float>(now - gLastFrame).count();
    gLastFrame = now;
    loop.Step(delta);
}

void UninstallEngineModules() {
    if (!gInstalled) return;
    gInstalled = false;
    AppLoop::Instance().Reset();
    TweenEngine::Default().KillAll();
    RoutineRunner::Default().StopAll();
    WebRequestSystem::Default().SetCompletionObserver(nullptr);
    WebRequestSystem::Default().Shutdown();
    PlayerPrefs::Save();
}

}  // namespace Engine
