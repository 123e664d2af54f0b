#include "engine/audio/detail/ClipDecoder.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/audio/detail/SdlMixerDevice.h"

namespace Engine::AudioDetail {

namespace {

constexpr const char* SILENT_DRIVER = "dummy";

SDL_RWops* ReadFrom(const std::vector<uint8_t>& pBytes) {
    return SDL_RWFromConstMem(pBytes.data(), static_cast<int>(pBytes.size()));
}

void CopySamples(const Uint8* pData, size_t pBytes, std::vector<int16_t>* pPcm) {
    pPcm->resize(pBytes / sizeof(int16_t));
    std::memcpy(pPcm->data(), pData, pPcm->size() * sizeof(int16_t));
}

}  // namespace

bool DecodeWav(const std::vector<uint8_t>& pBytes, std::vector<int16_t>* pPcm, std::string* pError) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(ReadFrom(pBytes), 1, &spec, &buffer, &length)) {
        *pError = SDL_GetError();
        return false;
    }
    SDL_AudioCVT convert;
    int needed = SDL_BuildAudioCVT(&convert, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                                   AudioClip::CHANNELS, AudioClip::FREQUENCY);
    if (needed < 0) {
        *pError = SDL_GetError();
        SDL_FreeWAV(buffer);
        return false;
    }
    if (needed == 0) {
        CopySamples(buffer, length, pPcm);
        SDL_FreeWAV(buffer);
        return true;
    }
    std::vector<Uint8> work(static_cast<size_t>(length) * convert.len_mult);
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    convert.buf = work.data();
    convert.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&convert) != 0) {
        *pError = SDL_GetError();
        return false;
    }
    CopySamples(work.data(), static_cast<size_t>(convert.len_cvt), pPcm);
    return true;
}

bool DecodeOgg(const std::vector<uint8_t>& pBytes, std::vector<int16_t>* pPcm, std::string* pError) {
    SdlMixerDevice& device = SdlMixerDevice::Instance();
    if (!device.IsOpen() && !device.Open(SILENT_DRIVER, pError)) return false;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(ReadFrom(pBytes), 1);
    if (!chunk) {
        *pError = Mix_GetError();
        return false;
    }
    CopySamples(chunk->abuf, chunk->alen, pPcm);
    Mix_FreeChunk(chunk);
    return true;
}

}  // namespace Engine::AudioDetail
