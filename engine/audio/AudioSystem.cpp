/*
 * Drives the sound of a frame: Update turns elapsed time into a number of frames, advances the
 * mixers, lets each registered source add itself to a float buffer, and converts the sum to 16-bit
 * samples. Submit passes these to the recorder, if there is one, and to the ring that feeds the
 * device. Whether the ring exists is what tells the device backend from the silent one.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavWriter.h"
#include "engine/audio/detail/SampleRing.h"
#include "engine/audio/detail/SdlMixerDevice.h"

namespace Engine {

namespace {

// Larger than MAX_QUEUED_FRAMES and PRIME_FRAMES together (7168), so a mix that Submit accepts has
// room.
constexpr size_t RING_FRAMES = 16384;
// The device is kept at most this far behind the mix; beyond it new sound is dropped, so a
// stalled device never makes the sound lag further and further.
constexpr size_t MAX_QUEUED_FRAMES = 6144;
// Silence put ahead of the sound whenever the device ran dry, so frame jitter does not starve it.
constexpr size_t PRIME_FRAMES = 1024;

bool EnvironmentHasNoDevice() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "none") == 0);
}

}  // namespace

AudioSystem& AudioSystem::Default() {
    // Never destroyed: sources and mixers may outlive any static, and the device thread reads the ring.
    static AudioSystem* system = new AudioSystem();
    return *system;
}

// Defaulted here and not in the header, where the types held by unique_ptr are incomplete.
AudioSystem::AudioSystem() = default;
AudioSystem::~AudioSystem() = default;

bool AudioSystem::Open(AudioBackendKind pKind, std::string* pError) {
    Close();
    if (pKind == AudioBackendKind::Silent) return true;
    if (pKind == AudioBackendKind::Auto && EnvironmentHasNoDevice()) {
        if (pError) *pError = "SDL_AUDIODRIVER names no device: sound is silent";
        return true;
    }
    auto& device = AudioDetail::SdlMixerDevice::Instance();
    std::string why;
    if (!device.Open(nullptr, &why)) {
        if (pError) *pError = "no audio device (" + why + "): sound is silent";
        return pKind == AudioBackendKind::Auto;
    }
    _ring = std::make_unique<AudioDetail::SampleRing>(RING_FRAMES);
    device.SetFeed(_ring.get());
    return true;
}

void AudioSystem::Close() {
    StopRecording();
    if (_ring) {
        auto& device = AudioDetail::SdlMixerDevice::Instance();
        // The feed is detached and the device closed before the ring is freed, because the device
        // thread reads from it.
        device.SetFeed(nullptr);
        device.Close();
        _ring.reset();
    }
}

const char* AudioSystem::BackendName() const {
    return _ring ? "sdl_mixer" : "silent";
}

void AudioSystem::AddSource(AudioSource* pSource) {
    _sources.push_back(pSource);
}

void AudioSystem::RemoveSource(AudioSource* pSource) {
    _sources.erase(std::remove(_sources.begin(), _sources.end(), pSource), _sources.end());
}

void AudioSystem::AddMixer(AudioMixer* pMixer) {
    _mixers.push_back(pMixer);
}

void AudioSystem::RemoveMixer(AudioMixer* pMixer) {
    _mixers.erase(std::remove(_mixers.begin(), _mixers.end(), pMixer), _mixers.end());
}

void AudioSystem::Update(float pSeconds) {
    if (!(pSeconds > 0)) return;
    _clock += pSeconds;
    // Rounding the running total instead of each step keeps errors from adding up: steps worth
    // 800.4 frames give 800, 801, 800, 801 and 800, which is exactly 4002 after five.
    int64_t target = std::llround(_clock * AudioClip::FREQUENCY);
    int64_t frames = target - _mixedFrames;
    _mixedFrames = target;
    // Mixers go first, so sources read the group gains valid at the end of this step. They advance
    // even when the step is too short to yield a frame.
    for (AudioMixer* mixer : _mixers) mixer->Advance(pSeconds);
    if (frames <= 0) return;

    _mix.assign(static_cast<size_t>(frames) * AudioClip::CHANNELS, 0.0f);
    for (AudioSource* source : _sources) source->MixInto(_mix.data(), frames);

    _out.resize(_mix.size());
    float peak = 0;
    for (size_t i = 0; i < _mix.size(); ++i) {
        float v = std::clamp(_mix[i], -1.0f, 1.0f);
        peak = std::max(peak, std::fabs(v));
        _out[i] = static_cast<int16_t>(std::lrint(v * 32767.0f));
    }
    _lastPeak = peak;
    Submit(_out);
}

void AudioSystem::Submit(const std::vector<int16_t>& pFrames) {
    size_t frames = pFrames.size() / AudioClip::CHANNELS;
    // The recorder comes before the ring check, so it works without a device and also gets mixes
    // the device queue drops.
    if (_recorder) _recorder->Write(pFrames.data(), frames);
    if (!_ring) return;
    size_t queued = _ring->Available();
    if (queued == 0) _ring->Write(nullptr, PRIME_FRAMES);
    // A mix is queued whole or not at all: with 5300 frames waiting 800 more fit, with 5500 they
    // would make 6300 and are dropped.
    if (queued + frames <= MAX_QUEUED_FRAMES) _ring->Write(pFrames.data(), frames);
}

bool AudioSystem::RecordTo(const std::string& pPath, std::string* pError) {
    StopRecording();
    auto recorder = std::make_unique<WavWriter>();
    if (!recorder->Open(pPath, AudioClip::FREQUENCY, AudioClip::CHANNELS, pError)) return false;
    // Stored only once the file is open, so IsRecording stays false after a failure.
    _recorder = std::move(recorder);
    return true;
}

void AudioSystem::StopRecording() {
    _recorder.reset();
}

bool AudioSystem::IsRecording() const {
    return _recorder != nullptr;
}

}  // namespace Engine
