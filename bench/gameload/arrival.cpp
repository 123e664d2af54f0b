// The app's frames while the game-load reply arrives: a fresh local service and member, the app
// booted headless at 540x960 and signed in during the splash, stepped frame by frame until the
// world map is current and settled. Each frame's CPU time (the main thread's) is recorded; the
// frame in which the game-load reply is handled is the first one after which the API client
// holds the reply's mid-tier addresses. One fresh boot per iteration.
// Counters: the arrival frame's CPU and wall milliseconds and its CPU milliseconds by phase of the
// frame (a hook at the end of each phase takes the time), the slowest frame of the whole run.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "app/api/AuthDataManager.h"
#include "app/frame/FrameworkEnums.h"
#include "app/views/ViewManager.h"
#include "bench/support/MemberOnMap.h"
#include "engine/app/AppLoop.h"

namespace {

using namespace Obrin::QELWorld;

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

bool ReplyHeld() {
    AuthDataManager* api = AuthDataManager::Instance();
    return api && api->MidTierUrls() != nullptr;
}

using Engine::FramePhase;
constexpr size_t PHASES = static_cast<size_t>(FramePhase::EndOfFrame) + 1;
const char* const PHASE_NAMES[PHASES] = {"input", "network", "update", "routines", "tweens",
                                         "late_update", "audio", "layout", "render", "end_of_frame"};

// The CPU time at the end of each phase of the frame under way (the hooks run after the phase's own).
class PhaseClock {
public:
    PhaseClock() {
        for (size_t i = 0; i < PHASES; ++i)
            _hooks.push_back(Engine::AppLoop::Instance().AddHook(static_cast<FramePhase>(i),
                                                                 [this, i] { _ends[i] = ThreadCpuMs(); }));
    }
    ~PhaseClock() {
        for (int id : _hooks) Engine::AppLoop::Instance().RemoveHook(id);
    }
    void Start() {
        _start = ThreadCpuMs();
        _ends.fill(_start);
    }
    // The phases' durations of the frame just stepped.
    std::array<double, PHASES> Durations() const {
        std::array<double, PHASES> out{};
        double at = _start;
        for (size_t i = 0; i < PHASES; ++i) {
            double end = std::max(at, _ends[i]);
            out[i] = end - at;
            at = end;
        }
        return out;
    }

private:
    std::vector<int> _hooks;
    std::array<double, PHASES> _ends{};
    double _start = 0;
};

void BM_GameLoadArrivalFrame(benchmark::State& pState) {
    double arrivalCpu = 0, arrivalWall = 0, slowestCpu = 0, slowestOther = 0;
    std::array<double, PHASES> arrivalPhases{};
    int frames = 0;
    for (auto _ : pState) {
        QelBench::MemberOnMap scene("arrival");
        if (!scene.Booted()) {
            pState.SkipWithError(scene.Error().c_str());
            return;
        }
        PhaseClock phases;
        bool arrived = false, settled = false;
        int settleFrames = 0;
        for (int frame = 0; frame < 20000 && settleFrames < 120; ++frame) {
            bool before = ReplyHeld();
            phases.Start();
            double cpu = ThreadCpuMs();
            auto wall = std::chrono::steady_clock::now();
            scene.App().StepFrame();
            cpu = ThreadCpuMs() - cpu;
            double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
            ++frames;
            slowestCpu = std::max(slowestCpu, cpu);
            if (!before && ReplyHeld()) {
                arrived = true;
                if (cpu >= arrivalCpu) arrivalPhases = phases.Durations();
                arrivalCpu = std::max(arrivalCpu, cpu);
                arrivalWall = std::max(arrivalWall, wallMs);
            } else {
                slowestOther = std::max(slowestOther, cpu);
            }
            settled = ViewManager::CurrentViewName() == ViewName::WorldMap && !ViewManager::CurrentlyTransitioning();
            if (arrived && settled) ++settleFrames;
        }
        if (!arrived || !settled) {
            pState.SkipWithError("the game-load reply did not arrive or the map did not settle");
            return;
        }
    }
    pState.counters["arrival_cpu_ms"] = arrivalCpu;
    pState.counters["arrival_wall_ms"] = arrivalWall;
    pState.counters["other_max_cpu_ms"] = slowestOther;
    pState.counters["max_cpu_ms"] = slowestCpu;
    pState.counters["frames"] = frames;
    for (size_t i = 0; i < PHASES; ++i)
        if (arrivalPhases[i] >= 0.05) pState.counters[std::string("arrival_") + PHASE_NAMES[i] + "_ms"] = arrivalPhases[i];
}
BENCHMARK(BM_GameLoadArrivalFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
