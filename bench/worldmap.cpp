// Frame cost of the world map at 540x960 and 1080x1920 against the local service: a member with
// the first five worlds complete (so all six are revealed and the scroll range spans them all),
// the how-it-works card dismissed with its OK button, then
//  - a finger dragging the page up and down across all six worlds, one frame per iteration, with
//    the frame time's p50, p99 and maximum over the whole run;
//  - the map left alone once its animations have settled, with the heap allocations per frame.
// Each frame is the app's own StepFrame (input, update, tweens, drawing what changed), on the
// simulated clock with a fixed seed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/api/StoredCredentials.h"
#include "app/frame/FrameworkEnums.h"
#include "app/launch/AppRuntime.h"
#include "app/launch/ScriptRunner.h"
#include "app/views/ViewManager.h"
#include "app/world/PageScroll.h"
#include "bench/support/MemberOnMap.h"
#include "bench/support/Percentile.h"
#include "engine/app/Presentation.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTree.h"
#include "tests/support/AppProcess.h"
#include "tests/support/HeadlessOptions.h"
#include "tests/support/Pointer.h"
#include "tests/support/ServiceProcess.h"

#include "bench/support/HeapCount.h"

namespace {

using namespace Obrin::QELWorld;

constexpr int COMPLETED_WORLDS = 5;  // the sixth is revealed, not complete: no all-complete message
constexpr float SETTLE_SECONDS = 5;

class WorldMapScene {
public:
    WorldMapScene(int pWidth, int pHeight) : _scene("bench", COMPLETED_WORLDS, pWidth, pHeight) {
        if (!_scene.Booted()) return;
        PageScroll::Clear();
        if (!_app.RunUntil([] { return ViewManager::CurrentViewName() == ViewName::WorldMap &&
                                       !ViewManager::CurrentlyTransitioning(); },
                           60)) {
            _error = "the app did not reach the world map";
            return;
        }
        if (!DismissHowItWorks()) return;
        Engine::GameObject* scroll = ScriptRunner::FindNode("//ViewWorldMap/Scroll");
        _scroll = scroll ? scroll->GetComponent<PageScroll>() : nullptr;
        if (!_scroll) {
            _error = "the map has no page scroll";
            return;
        }
        // The newest node's scroll, the clouds and the card's fade finish before anything is timed.
        _app.RunUntil([this] { return !_scroll->IsDragging() && !_scroll->TweenActive(); }, 10);
        _app.RunUntil([] { return false; }, SETTLE_SECONDS);
    }
    const std::string& Error() const { return _error; }
    PageScroll* Scroll() const { return _scroll; }
    void Frame() { _app.StepFrame(); }

private:
    // Taps the card's OK button once it can be reached, then waits for the card to be gone.
    bool DismissHowItWorks() {
        const std::string ok = "//PopupFirstTime/Panel/ButtonOk";
        bool ready = _app.RunUntil([&] {
            Engine::GameObject* button = ScriptRunner::FindNode(ok);
            return button && Engine::EventSystem::Instance().IsReachable(button);
        }, 10);
        if (!ready) {
            _error = "the how-it-works card did not open";
            return false;
        }
        Engine::Vec2 centre = Engine::UiTree::ScreenCenter(ScriptRunner::FindNode(ok));
        QelTest::SendPointer(Engine::PointerAction::Down, centre);
        _app.StepFrame();
        QelTest::SendPointer(Engine::PointerAction::Up, centre);
        if (!_app.RunUntil([] { return ScriptRunner::FindNode("//PopupFirstTime") == nullptr; }, 10)) {
            _error = "the how-it-works card did not close";
            return false;
        }
        return true;
    }

    QelBench::MemberOnMap _scene;
    AppRuntime& _app = _scene.App();
    std::string& _error = _scene.Error();
    PageScroll* _scroll = nullptr;
};

// A finger on the middle of the screen: strokes of STROKE_FRAMES moves, each a press, the moves
// and a release; it drags towards the top world until the soft limit is passed, then back to the
// bottom, and so on.
class Finger {
public:
    static constexpr int STROKE_FRAMES = 40;
    // At 540x960; the same strokes scaled to other picture sizes.
    static constexpr float TOP = 150, BOTTOM = 810, X = 270;

    Finger(const PageScroll& pScroll, float pScale) : _scroll(pScroll), _scale(pScale) {
        _towardsTop = _scroll.ContentY() > -_scroll.ScrollSoftLimit / 2;
    }

    // Queues this frame's pointer event.
    void Next() {
        if (_frame == 0) {
            // Pointer moving down the screen pulls the content down: the worlds above come in.
            if (_towardsTop && _scroll.ContentY() <= -_scroll.ScrollSoftLimit) {
                _towardsTop = false;
                ++_sweeps;
            } else if (!_towardsTop && _scroll.ContentY() >= _scroll.RestPosition()) {
                _towardsTop = true;
                ++_sweeps;
            }
            Send(Engine::PointerAction::Down, Start());
        } else if (_frame <= STROKE_FRAMES) {
            float t = static_cast<float>(_frame) / STROKE_FRAMES;
            Send(Engine::PointerAction::Move, Start() + (End() - Start()) * t);
        } else {
            Send(Engine::PointerAction::Up, End());
        }
        _frame = (_frame + 1) % (STROKE_FRAMES + 2);
    }
    // Ends a stroke under way, so the next boot starts with no pointer pressed.
    void Lift() {
        if (_frame != 0) Send(Engine::PointerAction::Up, End());
        _frame = 0;
    }
    int Sweeps() const { return _sweeps; }

private:
    float Start() const { return _towardsTop ? TOP : BOTTOM; }
    float End() const { return _towardsTop ? BOTTOM : TOP; }
    void Send(Engine::PointerAction pAction, float pY) const { QelTest::SendPointer(pAction, {X * _scale, pY * _scale}); }

    const PageScroll& _scroll;
    float _scale;
    int _frame = 0;
    bool _towardsTop = true;
    int _sweeps = 0;
};

using QelBench::Percentile;

void WorldMapScroll(benchmark::State& pState, int pWidth, int pHeight) {
    WorldMapScene scene(pWidth, pHeight);
    if (!scene.Error().empty()) {
        pState.SkipWithError(scene.Error().c_str());
        return;
    }
    PageScroll& scroll = *scene.Scroll();
    Finger finger(scroll, pWidth / 540.0f);
    std::vector<double> frameMs;
    frameMs.reserve(static_cast<size_t>(pState.max_iterations));
    float lowest = scroll.ContentY(), highest = scroll.ContentY();
    int drawn = 0;
    for (auto _ : pState) {
        finger.Next();
        auto start = std::chrono::steady_clock::now();
        scene.Frame();
        frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        lowest = std::min(lowest, scroll.ContentY());
        highest = std::max(highest, scroll.ContentY());
        drawn += Engine::ActiveRenderer()->LastFrameDrawn() ? 1 : 0;
    }
    finger.Lift();
    scene.Frame();
    if (highest - lowest < 1) {
        pState.SkipWithError("the drag did not move the page");
        return;
    }
    pState.counters["p50_ms"] = Percentile(frameMs, 0.50);
    pState.counters["p99_ms"] = Percentile(frameMs, 0.99);
    pState.counters["max_ms"] = Percentile(frameMs, 1.0);
    pState.counters["sweeps"] = finger.Sweeps();
    pState.counters["range"] = highest - lowest;       // canvas units the content travelled over
    pState.counters["soft_limit"] = scroll.ScrollSoftLimit;  // the revealed worlds' scroll range
    pState.counters["drawn_pct"] = 100.0 * drawn / static_cast<double>(frameMs.size());
}
void BM_WorldMapScroll_540x960(benchmark::State& pState) { WorldMapScroll(pState, 540, 960); }
void BM_WorldMapScroll_1080x1920(benchmark::State& pState) { WorldMapScroll(pState, 1080, 1920); }
// About six sweeps across the six worlds.
BENCHMARK(BM_WorldMapScroll_540x960)->Unit(benchmark::kMillisecond)->Iterations(3000)->UseRealTime();
BENCHMARK(BM_WorldMapScroll_1080x1920)->Unit(benchmark::kMillisecond)->Iterations(3000)->UseRealTime();

void WorldMapIdle(benchmark::State& pState, int pWidth, int pHeight) {
    WorldMapScene scene(pWidth, pHeight);
    if (!scene.Error().empty()) {
        pState.SkipWithError(scene.Error().c_str());
        return;
    }
    int drawn = 0;
    long frames = 0;
    std::vector<double> frameUs;
    frameUs.reserve(1 << 20);
    size_t allocations = 0;
    int64_t inPartBefore = Engine::ActiveRenderer()->FramesDrawnInPart();
    for (auto _ : pState) {
        size_t before = QelBench::HeapAllocations();
        auto start = std::chrono::steady_clock::now();
        scene.Frame();
        auto end = std::chrono::steady_clock::now();
        allocations += QelBench::HeapAllocations() - before;
        if (frameUs.size() < frameUs.capacity())
            frameUs.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        drawn += Engine::ActiveRenderer()->LastFrameDrawn() ? 1 : 0;
        ++frames;
    }
    // Above zero: something on the settled map still changes every frame and is drawn again.
    pState.counters["drawn_pct"] = frames ? 100.0 * drawn / static_cast<double>(frames) : 0;
    // Frames drawn only where they changed (over the last frame's pixels).
    pState.counters["partial_pct"] =
        frames ? 100.0 * static_cast<double>(Engine::ActiveRenderer()->FramesDrawnInPart() - inPartBefore) / static_cast<double>(frames) : 0;
    pState.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    pState.counters["p50_us"] = QelBench::Percentile(frameUs, 0.50);
    pState.counters["p99_us"] = QelBench::Percentile(frameUs, 0.99);
}
void BM_WorldMapIdle_540x960(benchmark::State& pState) { WorldMapIdle(pState, 540, 960); }
void BM_WorldMapIdle_1080x1920(benchmark::State& pState) { WorldMapIdle(pState, 1080, 1920); }
BENCHMARK(BM_WorldMapIdle_540x960)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WorldMapIdle_1080x1920)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
