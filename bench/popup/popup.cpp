// Frame cost of a popup opening over the world map, at 540x960 and 1080x1920, against the local
// service: a member on the settled map, then a two-button dialog requested as the app requests
// one, and every frame timed from the request until its blackout has faded in (the dialog's own
// entrance runs alongside). Between openings the dialog is closed and the map left to settle,
// untimed. Counters: the frames' p50, p99 and maximum, and the frames per opening.
// Each frame is the app's own StepFrame, on the simulated clock with a fixed seed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/FrameworkEnums.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/popups/IPopup.h"
#include "app/popups/PopupBlackout.h"
#include "app/popups/PopupManager.h"
#include "app/views/ViewManager.h"
#include "app/world/ViewWorldMap.h"
#include "bench/support/MemberOnMap.h"
#include "bench/support/Percentile.h"
#include "engine/store/PlayerPrefs.h"
#include "mvc/Facade.h"

namespace {

using namespace Obrin::QELWorld;

constexpr int MAX_OPENING_FRAMES = 600;

class PopupOverMap {
public:
    PopupOverMap(int pWidth, int pHeight) : _scene("benchpopup", 1, pWidth, pHeight) {
        if (!_scene.Booted()) return;
        Engine::PlayerPrefs::SetInt(ViewWorldMap::HIW_SEEN, 1);  // no how-it-works card over the map
        bool onMap = _app.RunUntil([] { return ViewManager::CurrentViewName() == ViewName::WorldMap &&
                                              !ViewManager::CurrentlyTransitioning(); },
                                   60);
        if (!onMap) {
            _error = "the app did not reach the world map";
            return;
        }
        Settle();
        if (PopupManager::ActivePopups() != 0) _error = "a popup stayed open over the map";
    }
    const std::string& Error() const { return _error; }

    // Requests the dialog; the next frame handles the request.
    void Request() {
        _requested = std::make_shared<PopupModalToken>(PopupName::PopupModal, nullptr, false, "Enter the sweepstakes?",
                                                       "It costs 10 tokens.", "YES", "NO");
        Mvc::Facade::Instance().SendNotification(Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP, Mvc::Body(_requested));
    }
    double Frame() {
        auto start = std::chrono::steady_clock::now();
        _app.StepFrame();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // The requested dialog is shown and its blackout is done fading in.
    bool Opened() const {
        PopupManager* popups = PopupManager::Active();
        if (!popups) return false;
        for (IPopup* popup : popups->OpenPopups()) {
            if (popup->Token() != _requested) continue;
            auto* blackout = dynamic_cast<PopupBlackout*>(popup->Blackout());
            if (!blackout || _target <= 0) return blackout != nullptr;
            return std::fabs(blackout->Opacity() - _target) < 1e-3f;
        }
        return false;
    }
    // The opacity the blackout settles at, read from the first opening.
    void LearnTarget() {
        PopupManager* popups = PopupManager::Active();
        if (!popups) return;
        for (IPopup* popup : popups->OpenPopups())
            if (auto* blackout = dynamic_cast<PopupBlackout*>(popup->Blackout())) _target = blackout->Opacity();
    }
    bool Close() {
        Mvc::Facade::Instance().SendNotification(Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL);
        if (!_app.RunUntil([] { return PopupManager::ActivePopups() == 0; }, 10)) return false;
        _app.RunUntil([] { return false; }, 0.5);
        return true;
    }

private:
    void Settle() { _app.RunUntil([] { return false; }, 3); }

    QelBench::MemberOnMap _scene;
    Obrin::QELWorld::AppRuntime& _app = _scene.App();
    std::string& _error = _scene.Error();
    std::shared_ptr<PopupModalToken> _requested;
    float _target = 0;
};

void PopupOpening(benchmark::State& pState, int pWidth, int pHeight) {
    PopupOverMap scene(pWidth, pHeight);
    if (!scene.Error().empty()) {
        pState.SkipWithError(scene.Error().c_str());
        return;
    }
    // One untimed opening: the dialog's template is loaded and the blackout's resting opacity known.
    scene.Request();
    for (int i = 0; i < MAX_OPENING_FRAMES && !scene.Opened(); ++i) scene.Frame();
    scene.Frame();
    for (int i = 0; i < 120; ++i) scene.Frame();
    scene.LearnTarget();
    if (!scene.Close()) {
        pState.SkipWithError("the dialog did not close");
        return;
    }
    std::vector<double> frameMs;
    int openings = 0;
    for (auto _ : pState) {
        scene.Request();
        int frames = 0;
        double total = 0;
        do {
            double ms = scene.Frame();
            frameMs.push_back(ms);
            total += ms;
        } while (!scene.Opened() && ++frames < MAX_OPENING_FRAMES);
        if (!scene.Opened()) {
            pState.SkipWithError("the dialog did not open");
            return;
        }
        ++openings;
        pState.SetIterationTime(total / 1e3);
        pState.PauseTiming();
        bool closed = scene.Close();
        pState.ResumeTiming();
        if (!closed) {
            pState.SkipWithError("the dialog did not close");
            return;
        }
    }
    pState.counters["p50_ms"] = QelBench::Percentile(frameMs, 0.50);
    pState.counters["p99_ms"] = QelBench::Percentile(frameMs, 0.99);
    pState.counters["max_ms"] = QelBench::Percentile(frameMs, 1.0);
    pState.counters["frames_per_opening"] = static_cast<double>(frameMs.size()) / std::max(1, openings);
}

void BM_PopupOpeningOverMap_540x960(benchmark::State& pState) { PopupOpening(pState, 540, 960); }
void BM_PopupOpeningOverMap_1080x1920(benchmark::State& pState) { PopupOpening(pState, 1080, 1920); }
BENCHMARK(BM_PopupOpeningOverMap_540x960)->Unit(benchmark::kMillisecond)->Iterations(40)->UseManualTime();
BENCHMARK(BM_PopupOpeningOverMap_1080x1920)->Unit(benchmark::kMillisecond)->Iterations(40)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
