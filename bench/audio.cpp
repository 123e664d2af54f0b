// Cost of the audio phase: one frame's mix with every source of the app playing, a frame's mix of
// the map music as it streams through its window (decoding included, looping at its end), and
// decoding a music loop whole (what Data() costs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

namespace {

constexpr float FRAME = 1.0f / 60;
constexpr int SOURCES = 10;  // two music tracks and eight shared effect sources

std::shared_ptr<Engine::AudioClip> Tone(float pSeconds, float pFrequency) {
    size_t frames = static_cast<size_t>(pSeconds * Engine::AudioClip::FREQUENCY);
    std::vector<int16_t> pcm(frames * 2);
    for (size_t i = 0; i < frames; ++i)
        pcm[i * 2] = pcm[i * 2 + 1] =
            static_cast<int16_t>(8000 * std::sin(6.2831853 * pFrequency * static_cast<double>(i) / 44100));
    return Engine::AudioClip::FromPcm("tone", std::move(pcm));
}

void MixFrame(benchmark::State& pState) {
    auto& audio = Engine::AudioSystem::Default();
    audio.Open(Engine::AudioBackendKind::Silent, nullptr);
    auto mixer = Engine::AudioMixer::Create("Bench");
    mixer->AddSnapshot("Unmuted", {{"Master", 0.0f}});
    auto clip = Tone(20, 220);
    std::vector<std::unique_ptr<Engine::AudioSource>> sources;
    for (int i = 0; i < SOURCES; ++i) {
        auto source = std::make_unique<Engine::AudioSource>();
        source->SetClip(clip);
        source->SetLoop(true);
        source->SetVolume(0.5f + 0.05f * static_cast<float>(i));  // a volume change ramps every frame
        source->SetOutputAudioMixerGroup(mixer->FindGroup("Master"));
        source->Play();
        sources.push_back(std::move(source));
    }
    for (auto _ : pState) {
        for (auto& source : sources) source->SetVolume(1.0f - source->volume() * 0.5f);
        audio.Update(FRAME);
    }
}
BENCHMARK(MixFrame)->Unit(benchmark::kMicrosecond);

std::vector<uint8_t> MapMusicBytes() {
    std::filesystem::path path =
        std::filesystem::path(QEL_BINARY_DIR) / "art-build/audio/world01-map-music.ogg";
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void MixStreamedMusicFrame(benchmark::State& pState) {
    auto clip = Engine::AudioClip::Decode("music", MapMusicBytes(), nullptr);
    if (!clip) {
        pState.SkipWithError("build qel_audio_clips first");
        return;
    }
    auto& audio = Engine::AudioSystem::Default();
    audio.Open(Engine::AudioBackendKind::Silent, nullptr);
    Engine::AudioSource source;
    source.SetClip(clip);
    source.SetLoop(true);
    source.Play();
    for (auto _ : pState) audio.Update(FRAME);
    source.Stop();
}
BENCHMARK(MixStreamedMusicFrame)->Unit(benchmark::kMicrosecond);

void DecodeMusicLoop(benchmark::State& pState) {
    std::vector<uint8_t> bytes = MapMusicBytes();
    if (bytes.empty()) {
        pState.SkipWithError("build qel_audio_clips first");
        return;
    }
    // The whole loop: a clip decodes as it is played, Data() asks for all of it.
    for (auto _ : pState) {
        auto clip = Engine::AudioClip::Decode("music", bytes, nullptr);
        benchmark::DoNotOptimize(clip ? clip->Data() : nullptr);
    }
}
BENCHMARK(DecodeMusicLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
