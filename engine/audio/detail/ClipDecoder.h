#pragma once
// Decoding of clip files into 16-bit stereo PCM at AudioClip::FREQUENCY.
#include <cstdint>
#include <string>
#include <vector>

namespace Engine::AudioDetail {

// Any PCM WAV; converted with SDL's resampler. Needs no audio device.
bool DecodeWav(const std::vector<uint8_t>& pBytes, std::vector<int16_t>* pPcm, std::string* pError);
// OGG Vorbis through SDL_mixer, which opens the device (or the silent driver) for it.
bool DecodeOgg(const std::vector<uint8_t>& pBytes, std::vector<int16_t>* pPcm, std::string* pError);

}  // namespace Engine::AudioDetail
