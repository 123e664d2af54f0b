/*
 * Opens one SDL output device and lets SDL's audio thread pull stereo frames out of whichever
 * SampleRing is currently set. Open starts playback at once, silent until SetFeed hands over a
 * ring. Close forgets that ring, so after a reopen SetFeed has to be called again.
 */
#include "engine/audio/detail/SdlMixerDevice.h"

#include <SDL.h>

#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/audio/detail/SampleRing.h"

namespace Engine::AudioDetail {

namespace {

constexpr int CHUNK_FRAMES = 1024;

// Runs on SDL's audio thread. pDevice is the address of the _ring member, not a ring, so each call
// sees the latest SetFeed.
void SDLCALL SdlMixerDeviceFeed(void* pDevice, Uint8* pStream, int pLength) {
    SampleRing* ring = *static_cast<SampleRing**>(pDevice);
    if (!ring) {
        std::memset(pStream, 0, static_cast<size_t>(pLength));
        return;
    }
    // SDL counts in bytes: 4096 of them are 1024 stereo frames at 4 bytes each.
    ring->Read(reinterpret_cast<int16_t*>(pStream),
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
    SDL_AudioSpec want{};
    want.freq = AudioClip::FREQUENCY;
    want.format = AUDIO_S16SYS;
    want.channels = AudioClip::CHANNELS;
    want.samples = CHUNK_FRAMES;
    want.callback = SdlMixerDeviceFeed;
    want.userdata = &_ring;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        if (pError) *pError = std::string("SDL audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    _device = device;
    // SDL opens a device paused; the callback runs only from here on.
    SDL_PauseAudioDevice(device, 0);
    const char* driver = SDL_GetCurrentAudioDriver();
    _driver = driver ? driver : "";
    _requested = requested;
    _open = true;
    return true;
}

void SdlMixerDevice::Close() {
    if (!_open) return;
    // Closing stops the callback, so _ring can be cleared below without the device lock.
    SDL_CloseAudioDevice(_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _device = 0;
    _ring = nullptr;
    _open = false;
    _driver.clear();
    _requested.clear();
}

void SdlMixerDevice::SetFeed(SampleRing* pRing) {
    if (!_open) return;
    // No callback runs while the lock is held, so on return the old ring is no longer read.
    SDL_LockAudioDevice(_device);
    _ring = pRing;
    SDL_UnlockAudioDevice(_device);
}

}  // namespace Engine::AudioDetail
