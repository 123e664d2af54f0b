// Cost of one frame of the tween engine with many live tweens. Each program reports the time of
// one frame (frame_us), its share of the 0.2 ms frame budget for 10,000 live tweens (budget) and
// the heap allocations made per frame (allocs_per_frame), counted by the global operator new.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/anim/TweenEngine.h"
#include "engine/core/Time.h"

#include "bench/support/HeapCount.h"

namespace {

constexpr int LIVE_TWEENS = 10000;
constexpr float FRAME = 1.0f / 60;
// What a frame of 10,000 live tweens may cost.
constexpr double BUDGET_US = 200;

// Times the frames of the benchmark loop and counts the allocations made inside Measure, so
// that the benchmark's own bookkeeping between iterations is left out.
class FrameMeter {
public:
    explicit FrameMeter(benchmark::State& pState)
        : _state(pState), _start(std::chrono::steady_clock::now()) {}
    ~FrameMeter() {
        double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - _start).count();
        double frames = double(std::max<benchmark::IterationCount>(_state.iterations(), 1));
        _state.counters["frame_us"] = us / frames;
        _state.counters["budget"] = us / frames / BUDGET_US;
        _state.counters["allocs_per_frame"] = double(_allocations) / frames;
    }
    FrameMeter(const FrameMeter&) = delete;
    FrameMeter& operator=(const FrameMeter&) = delete;

    template <class Work>
    void Measure(Work&& pWork) {
        uint64_t before = QelBench::HeapAllocations();
        pWork();
        _allocations += QelBench::HeapAllocations() - before;
    }

private:
    benchmark::State& _state;
    uint64_t _allocations = 0;
    std::chrono::steady_clock::time_point _start;
};

void Frame(Engine::TweenEngine& pEngine) {
    Engine::Time::BeginFrame(FRAME);
    pEngine.Update(Engine::Time::deltaTime(), Engine::Time::unscaledDeltaTime());
}

// Endless yoyo loops keep every tween alive for the whole run.
void FloatTweens(benchmark::State& pState) {
    Engine::Time::Reset();
    Engine::TweenEngine engine;
    std::vector<float> values(LIVE_TWEENS, 0.0f);
    for (int i = 0; i < LIVE_TWEENS; ++i) {
        float* value = &values[size_t(i)];
        engine
            .To([value] { return *value; }, [value](float v) { *value = v; }, 1.0f + float(i % 7),
                0.5f + float(i % 5) * 0.1f)
            .SetEase(static_cast<Engine::Ease>(i % Engine::EASE_COUNT))
            .SetLoops(-1, Engine::LoopType::Yoyo);
    }
    Frame(engine);
    {
        FrameMeter meter(pState);
        for (auto _ : pState) {
            meter.Measure([&] { Frame(engine); });
            benchmark::DoNotOptimize(values.data());
        }
    }
    pState.counters["tweens"] = double(engine.ActiveCount());
    pState.SetItemsProcessed(pState.iterations() * LIVE_TWEENS);
}
BENCHMARK(FloatTweens)->Unit(benchmark::kMicrosecond);

// A mix like a busy screen's: plain tweens, delayed tweens and sequences with callbacks, in
// game and real time, 10,000 tweens in all (sequence children counted).
void SequenceMix(benchmark::State& pState) {
    Engine::Time::Reset();
    Engine::TweenEngine engine;
    std::vector<float> values(LIVE_TWEENS, 0.0f);
    int calls = 0;
    int made = 0;
    auto next = [&] {
        float* value = &values[size_t(made++)];
        return engine.To([value] { return *value; }, [value](float v) { *value = v; }, 1.0f, 0.4f);
    };
    while (made + 4 <= LIVE_TWEENS) {
        // One sequence of three parts and a callback, one plain tween with a delay.
        Engine::TweenSequence sequence = engine.Sequence();
        sequence.Append(next().SetEase(Engine::Ease::OutBack))
            .Join(next().SetEase(Engine::Ease::InOutSine))
            .AppendCallback([&calls] { ++calls; })
            .Append(next())
            .SetLoops(-1, (made / 4) % 2 ? Engine::LoopType::Yoyo : Engine::LoopType::Restart)
            .SetUpdate((made / 4) % 3 == 0);
        next().SetDelay(0.1f).SetLoops(-1, Engine::LoopType::Yoyo);
    }
    Frame(engine);
    {
        FrameMeter meter(pState);
        for (auto _ : pState) {
            meter.Measure([&] { Frame(engine); });
            benchmark::DoNotOptimize(values.data());
        }
    }
    pState.counters["top_level"] = double(engine.ActiveCount());
    pState.counters["callbacks"] = double(calls);
    pState.SetItemsProcessed(pState.iterations() * LIVE_TWEENS);
}
BENCHMARK(SequenceMix)->Unit(benchmark::kMicrosecond);

// Churn: every frame 500 short tweens and timed calls are made and as many end (the budget share
// is against the same 0.2 ms).
void CreateAndEnd(benchmark::State& pState) {
    Engine::Time::Reset();
    Engine::TweenEngine engine;
    float value = 0;
    int calls = 0;
    {
        FrameMeter meter(pState);
        for (auto _ : pState) {
            meter.Measure([&] {
                for (int i = 0; i < 250; ++i) {
                    engine.To([&value] { return value; }, [&value](float v) { value = v; }, 1.0f, FRAME * 3)
                        .SetId("churn");
                    engine.DelayedCall(FRAME * 2, [&calls] { ++calls; }).SetTarget(nullptr);
                }
                Frame(engine);
            });
        }
    }
    benchmark::DoNotOptimize(calls);
    pState.counters["live"] = double(engine.ActiveCount());
    pState.SetItemsProcessed(pState.iterations() * 500);
}
BENCHMARK(CreateAndEnd)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
