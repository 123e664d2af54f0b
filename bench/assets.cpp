// Costs that land on the main thread when bundles arrive: opening a bundle (done in the frame
// that a download completes), reading an atlas page, and an idle web-request step per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AtlasBuilder.h"
#include "engine/assets/BundleWriter.h"
#include "engine/net/WebRequestSystem.h"

namespace {

// About the size of the app's common bundle: 60 sprites on one page plus a few plain assets.
const std::vector<uint8_t>& TypicalBundle() {
    static const std::vector<uint8_t> BYTES = [] {
        Engine::AtlasBuilder builder("Common");
        std::string why;
        for (int i = 0; i < 60; ++i) {
            Engine::RgbaImage image(40 + (i * 37) % 120, 30 + (i * 53) % 90);
            for (size_t p = 0; p < image.pixels.size(); ++p)
                image.pixels[p] = static_cast<uint8_t>(p * 31 + i);
            builder.Add("sprite_" + std::to_string(i), std::move(image), {}, &why);
        }
        Engine::BuiltAtlas atlas;
        builder.Build(&atlas, &why);
        Engine::BundleWriter writer("common");
        writer.AddAtlas(atlas, &why);
        for (int i = 0; i < 8; ++i)
            writer.AddAsset("data/" + std::to_string(i) + ".json", std::vector<uint8_t>(4096, '{'), &why);
        return writer.Build(&why).value_or(std::vector<uint8_t>{});
    }();
    return BYTES;
}

void BM_OpenBundle(benchmark::State& pState) {
    const std::vector<uint8_t>& bytes = TypicalBundle();
    for (auto _ : pState) {
        auto bundle = Engine::AssetBundle::LoadFromMemory(bytes, nullptr);
        benchmark::DoNotOptimize(bundle);
    }
    pState.SetBytesProcessed(int64_t(pState.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_OpenBundle)->Unit(benchmark::kMicrosecond);

void BM_ReadAtlasPage(benchmark::State& pState) {
    auto bundle = Engine::AssetBundle::LoadFromMemory(TypicalBundle(), nullptr);
    std::string page = bundle->GetSpriteAtlas("Common")->Pages().front();
    for (auto _ : pState) benchmark::DoNotOptimize(bundle->LoadBytes(page));
}
BENCHMARK(BM_ReadAtlasPage)->Unit(benchmark::kMicrosecond);

void BM_IdleWebRequestUpdate(benchmark::State& pState) {
    Engine::WebRequestSystem system;
    for (auto _ : pState) system.Update();
}
BENCHMARK(BM_IdleWebRequestUpdate);

}  // namespace

BENCHMARK_MAIN();
