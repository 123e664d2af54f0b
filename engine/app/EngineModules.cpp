#include "engine/app/EngineModules.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <system_error>
#include <thread>

#include "engine/anim/TweenEngine.h"
#include "engine/app/AppLoop.h"
#include "engine/app/Trace.h"
#include "engine/assets/DownloadCache.h"
#include "engine/assets/ImageDecodes.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/platform/AdMediation.h"
#include "engine/platform/Attribution.h"
#include "engine/routine/RoutineRunner.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/store/ProtectedStore.h"

namespace fs = std::filesystem;

namespace Engine {

namespace {

bool gInstalled = false;
bool gRunSaved = false;
bool gPaced = false;
std::chrono::steady_clock::time_point gLastFrame;

// Set by the signal handler, read by StepFrame: the handler itself may do nothing else.
volatile std::sig_atomic_t gQuitSignal = 0;
struct sigaction gPreviousInt{};
struct sigaction gPreviousTerm{};

extern "C" void OnQuitSignal(int) { gQuitSignal = 1; }

void InstallQuitSignals() {
    gQuitSignal = 0;
    struct sigaction action{};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // One-shot: a second signal finds the default handling and ends a run that no longer
    // steps its frames. Interrupted system calls elsewhere (the audio thread) carry on.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, &gPreviousInt);
    sigaction(SIGTERM, &action, &gPreviousTerm);
}

void UninstallQuitSignals() {
    sigaction(SIGINT, &gPreviousInt, nullptr);
    sigaction(SIGTERM, &gPreviousTerm, nullptr);
    gQuitSignal = 0;
}

void TraceRequest(const WebRequest& pRequest) {
    if (!Trace::IsOpen()) return;
    Trace::Fields fields = {{"method", pRequest.Method()},
                            {"path", WebRequest::PathOf(pRequest.Url())},
                            {"status", static_cast<double>(pRequest.Status())},
                            {"ms", static_cast<double>(pRequest.ElapsedMs())}};
    // Only a request that got no reply says why.
    if (pRequest.Failure() != WebRequest::FailureKind::None)
        fields.emplace("failure", std::string(WebRequest::FailureName(pRequest.Failure())));
    Trace::Write("http", fields);
}

void TraceAd(const AdRecord& pRecord) {
    if (!Trace::IsOpen()) return;
    Trace::Fields fields = {{"event", pRecord.event}, {"unit", pRecord.unit},
                            {"format", std::string(AdFormatName(pRecord.format))}};
    if (!pRecord.error.empty()) fields.emplace("error", pRecord.error);
    Trace::Write("ad", fields);
}

void TraceLink(const std::string& pLinkWithoutQuery) {
    if (Trace::IsOpen()) Trace::Write("link", {{"url", pLinkWithoutQuery}});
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
    web.SetTimeoutLimit(0);
    web.SetCompletionObserver(TraceRequest);
    AdMediation::Reset();
    AdMediation::SetRecorder(TraceAd);
    Attribution::Reset();
    Attribution::SetRecorder(TraceLink);

    auto& loop = AppLoop::Instance();
    loop.AddHook(FramePhase::Network, [] { WebRequestSystem::Default().Update(); });
    // Ad networks answer like the network does, on the real clock (an ad's countdown ignores the time scale).
    loop.AddHook(FramePhase::Network, [] { AdMediation::Update(Time::unscaledDeltaTime()); });
    // Launch links reach the app's handler on the main loop, once it has installed one.
    loop.AddHook(FramePhase::Network, [] { Attribution::Update(); });
    loop.AddHook(FramePhase::Routines, [] { RoutineRunner::Default().Update(); });
    loop.AddHook(FramePhase::Tweens,
                 [] { TweenEngine::Default().Update(Time::deltaTime(), Time::unscaledDeltaTime()); });
    gPaced = false;
    InstallQuitSignals();
    gInstalled = true;
    gRunSaved = false;
    return true;
}

void StepFrame() {
    using Clock = std::chrono::steady_clock;
    auto& loop = AppLoop::Instance();
    if (loop.IsSimulated()) {
        if (gPaced) {
            // Due one step after the previous frame started. A late frame starts at once and the
            // pace goes on from there: a stall is not made up with a burst of frames.
            auto due = gLastFrame + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<float>(loop.FixedStep()));
            auto now = Clock::now();
            if (now < due) {
                std::this_thread::sleep_until(due);
                now = due;
            }
            gLastFrame = now;
        } else {
            WebRequestSystem::Default().WaitForActivity(static_cast<int>(loop.FixedStep() * 1000));
        }
        loop.Step(loop.FixedStep());
    } else {
        auto now = Clock::now();
        float delta = std::chrono::duration<float>(now - gLastFrame).count();
        gLastFrame = now;
        loop.Step(delta);
    }
    if (gQuitSignal && !loop.QuitRequested()) loop.RequestQuit(0);
}

void PaceFramesToRealTime(bool pOn) {
    if (pOn && !gPaced) gLastFrame = std::chrono::steady_clock::now();
    gPaced = pOn;
}

void SaveEngineRun() {
    if (!gInstalled || gRunSaved) return;
    gRunSaved = true;
    // How often each picture of the run was decoded, for the trace.
    Log::Info(ImageDecodes::Summary());
    PlayerPrefs::Save();
}

void UninstallEngineModules() {
    if (!gInstalled) return;
    SaveEngineRun();
    gInstalled = false;
    gPaced = false;
    UninstallQuitSignals();
    AppLoop::Instance().Reset();
    TweenEngine::Default().KillAll();
    RoutineRunner::Default().StopAll();
    WebRequestSystem::Default().SetCompletionObserver(nullptr);
    WebRequestSystem::Default().Shutdown();
    AdMediation::Reset();
    AdMediation::SetRecorder(nullptr);
    Attribution::Reset();
    Attribution::SetRecorder(nullptr);
    // Anything stored while the modules stopped.
    PlayerPrefs::Save();
}

}  // namespace Engine
