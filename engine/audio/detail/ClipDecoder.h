#pragma once
// Decoding of clip files into 16-bit stereo PCM at AudioClip::FREQUENCY. Needs no audio device.
#include <cstdint>
#include <string>
#include <vector>

namespace Engine::AudioDetail {

// Any PCM WAV; converted with SDL's resampler.
bool DecodeWav(const std::vector<uint8_t>& pBytes, std::vector<int16_t>* pPcm, std::string* pError);
// OGG Vorbis through libvorbisfile; another rate or channel count is converted like a WAV's.
bool DecodeOgg(const std::vector<uint8_t>& pBytes, std::vector<int16_t>* pPcm, std::string* pError);

}  // namespace Engine::AudioDetail
