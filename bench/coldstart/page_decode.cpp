// Decoding the world map bundle's atlas pages as the app ships them (QOI) and as the same pixels
// in PNG, the form they had before: each side turns every page into SDL surfaces the way the
// renderer receives them. Run after the bundles are built (target qel_bundles).
#include <SDL2/SDL_surface.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/ImageDecodes.h"
#include "engine/assets/RgbaImage.h"

namespace {

struct PageDecodePages {
    std::vector<std::vector<uint8_t>> qoi, png;
    size_t pixels = 0;
};

const PageDecodePages& PageDecodeLoad() {
    static PageDecodePages pages = [] {
        PageDecodePages result;
        std::string why;
        auto bundle = Engine::AssetBundle::LoadFromFile(QEL_BUNDLE_DIR "/worldmap.bundle", &why);
        if (!bundle) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return result;
        }
        for (const std::string& name : bundle->GetAtlasNames())
            for (const std::string& page : bundle->GetSpriteAtlas(name)->Pages()) {
                auto bytes = bundle->LoadBytes(page);
                auto image = bytes ? Engine::RgbaImage::Decode(*bytes, nullptr) : std::nullopt;
                auto png = image ? Engine::RgbaImage::EncodePng(*image, nullptr) : std::nullopt;
                if (!png) continue;
                result.pixels += size_t(image->width) * image->height;
                result.qoi.push_back(std::move(*bytes));
                result.png.push_back(std::move(*png));
            }
        return result;
    }();
    return pages;
}

void PageDecode(benchmark::State& pState, bool pQoi) {
    const PageDecodePages& pages = PageDecodeLoad();
    const auto& set = pQoi ? pages.qoi : pages.png;
    if (set.empty()) {
        pState.SkipWithError("no pages: build qel_bundles first");
        return;
    }
    for (auto _ : pState)
        for (const auto& bytes : set) {
            SDL_Surface* surface = Engine::ImageDecodes::Decode(bytes.data(), bytes.size(), "");
            benchmark::DoNotOptimize(surface);
            SDL_FreeSurface(surface);
        }
    pState.counters["pages"] = double(set.size());
    pState.counters["Mpixels/s"] =
        benchmark::Counter(double(pages.pixels) * double(pState.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_WorldMapPagesQoi(benchmark::State& pState) { PageDecode(pState, true); }
void BM_WorldMapPagesPng(benchmark::State& pState) { PageDecode(pState, false); }
BENCHMARK(BM_WorldMapPagesQoi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldMapPagesPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
