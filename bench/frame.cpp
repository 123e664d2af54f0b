// Frame cost of the running app: the home view with a two-button dialog over it, drawn offscreen
// at phone resolutions, redrawn in full or left alone when nothing changed (with the heap
// allocations such an idle frame makes).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>

#include "app/frame/FrameworkEnums.h"
#include "app/frame/Notifications.h"
#include "app/launch/AppRuntime.h"
#include "app/frame/PopupToken.h"
#include "app/views/ViewManager.h"
#include "engine/app/Presentation.h"
#include "engine/render/Renderer.h"
#include "mvc/Facade.h"

#include "bench/support/HeapCount.h"

namespace {

using namespace Obrin::QELWorld;

// The constructor boots the app, waits for Home and requests the dialog; after that each Frame()
// call advances it by one step. A failed start still yields an object, so callers check Ok()
// before stepping.
class HomeWithDialog {
public:
    HomeWithDialog(int pWidth, int pHeight) {
        // The process id keeps simultaneous runs apart. Scenes within one process share the path,
        // which works because each destructor removes the folder before the next scene is built.
        _state = (std::filesystem::temp_directory_path() / ("qel_bench_frame_" + std::to_string(getpid()))).string();
        AppOptions options;
        options.headless = true;
        options.quietConsole = true;
        options.width = pWidth;
        options.height = pHeight;
        options.dataDir = std::string(QEL_SOURCE_DIR) + "/data";
        options.stateDir = _state;
        options.streamingAssets = std::string(QEL_BINARY_DIR) + "/StreamingAssets";
        options.sets = {"splash.minDelay=0", "scaffold.viewAfterSplash=Home"};
        std::string error;
        // A failed Boot skips the wait. Checking the transition as well as the name keeps the wait
        // from ending while Home is still moving in.
        _ok = _app.Boot(options, &error) &&
              _app.RunUntil([] { return ViewManager::CurrentViewName() == ViewName::Home &&
                                        !ViewManager::CurrentlyTransitioning(); },
                            20);
        if (!_ok) return;
        Mvc::Facade::Instance().SendNotification(
            Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP,
            Mvc::Body(std::make_shared<PopupModalToken>(PopupName::PopupModal, nullptr, false, "Enter the sweepstakes?",
                                                        "It costs 10 tokens.", "YES", "NO")));
        // The condition is never true, so this runs to its limit of 2 and gives the dialog time to
        // load and appear before anything is measured.
        _app.RunUntil([] { return false; }, 2);
    }
    ~HomeWithDialog() {
        // The app goes down first, so that it is no longer using the state folder when that is
        // deleted.
        _app.Shutdown();
        std::filesystem::remove_all(_state);
    }
    // Decided before the dialog is requested, so it speaks for reaching Home only.
    bool Ok() const { return _ok; }
    void Frame() { _app.StepFrame(); }

private:
    AppRuntime _app;
    std::string _state;
    bool _ok = false;
};

void FullFrame(benchmark::State& pState, int pWidth, int pHeight) {
    HomeWithDialog scene(pWidth, pHeight);
    if (!scene.Ok()) {
        pState.SkipWithError("the app did not reach Home");
        return;
    }
    for (auto _ : pState) {
        // Without this the unchanged scene would not be redrawn, and the loop would time idle
        // frames.
        Engine::ActiveRenderer()->Invalidate();
        scene.Frame();
    }
}

void BM_HomeWithDialog_540x960(benchmark::State& pState) { FullFrame(pState, 540, 960); }
void BM_HomeWithDialog_1080x1920(benchmark::State& pState) { FullFrame(pState, 1080, 1920); }
BENCHMARK(BM_HomeWithDialog_540x960)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeWithDialog_1080x1920)->Unit(benchmark::kMillisecond);

void BM_IdleFrame_540x960(benchmark::State& pState) {
    HomeWithDialog scene(540, 960);
    if (!scene.Ok()) {
        pState.SkipWithError("the app did not reach Home");
        return;
    }
    // One untimed frame first, so that work left over from the setup is not counted as idle cost.
    scene.Frame();
    size_t allocations = 0;
    long frames = 0;
    for (auto _ : pState) {
        // Taking the difference around the step alone leaves out allocations made by the benchmark
        // loop.
        size_t before = QelBench::HeapAllocations();
        scene.Frame();
        allocations += QelBench::HeapAllocations() - before;
        ++frames;
    }
    // Looks at the last frame only; 0 confirms that it was left undrawn.
    pState.counters["redrawn"] = Engine::ActiveRenderer()->LastFrameDrawn() ? 1 : 0;
    // For example, 30 allocations over 10 frames give 3; with no frames the result is 0 instead of
    // a division by zero.
    pState.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_IdleFrame_540x960)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
