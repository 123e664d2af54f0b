#include "engine/audio/detail/SdlMixerDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/detail/SampleRing.h"

namespace Engine::AudioDetail {

namespace {

constexpr int CHUNK_FRAMES = 1024;

void SDLCALL Feed(void* pRing, Uint8* pStream, int pLength) {
    static_cast<SampleRing*>(pRing)->Read(
        reinterpret_cast<int16_t*>(pStream),
        static_cast<size_t>(pLength) / (sizeof(int16_t) * AudioClip::CHANNELS));
}

}  // namespace

SdlMixerDevice& SdlMixerDevice::Instance() {
    static SdlMixerDevice device;
    return device;
}

bool SdlMixerDevice::Open(const char* pDriver, std::string* pError) {
    std::string requested = pDriver ? pDriver : "";
    if (_open && _requested == requested) return true;
    Close();
    if (pDriver)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, pDriver, SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (pError) *pError = std::string("SDL audio: ") + SDL_GetError();
        return false;
    }
    // No format changes allowed: SDL converts to the hardware, the mix stays 44100/16-bit/stereo.
    if (Mix_OpenAudioDevice(AudioClip::FREQUENCY, AUDIO_S16SYS, AudioClip::CHANNELS, CHUNK_FRAMES, nullptr,
                            0) != 0) {
        if (pError) *pError = std::string("SDL_mixer: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    _driver = driver ? driver : "";
    _requested = requested;
    _open = true;
    return true;
}

void SdlMixerDevice::Close() {
    if (!_open) return;
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _open = false;
    _driver.clear();
    _requested.clear();
}

void SdlMixerDevice::SetFeed(SampleRing* pRing) {
    if (!_open) return;
    Mix_HookMusic(pRing ? Feed : nullptr, pRing);
}

}  // namespace Engine::AudioDetail
