// Cost of one frame of the tween engine with many live tweens.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/anim/TweenEngine.h"
#include "engine/core/Time.h"

namespace {

constexpr int LIVE_TWEENS = 10000;
constexpr float FRAME = 1.0f / 60;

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
    for (auto _ : pState) {
        Frame(engine);
        benchmark::DoNotOptimize(values.data());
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
    for (auto _ : pState) {
        Frame(engine);
        benchmark::DoNotOptimize(values.data());
    }
    pState.counters["top_level"] = double(engine.ActiveCount());
    pState.counters["callbacks"] = double(calls);
    pState.SetItemsProcessed(pState.iterations() * LIVE_TWEENS);
}
BENCHMARK(SequenceMix)->Unit(benchmark::kMicrosecond);

// Churn: every frame 500 short tweens and timed calls are made and as many end.
void CreateAndEnd(benchmark::State& pState) {
    Engine::Time::Reset();
    Engine::TweenEngine engine;
    float value = 0;
    int calls = 0;
    for (auto _ : pState) {
        for (int i = 0; i < 250; ++i) {
            engine.To([&value] { return value; }, [&value](float v) { value = v; }, 1.0f, FRAME * 3)
                .SetId("churn");
            engine.DelayedCall(FRAME * 2, [&calls] { ++calls; }).SetTarget(nullptr);
        }
        Frame(engine);
    }
    benchmark::DoNotOptimize(calls);
    pState.counters["live"] = double(engine.ActiveCount());
    pState.SetItemsProcessed(pState.iterations() * 500);
}
BENCHMARK(CreateAndEnd)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
