#pragma once
// Small helpers for the audio tests: clips of known content, stepping the mix like the frame
// loop does, and reading back a recorded WAV file.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"

namespace QelAudioTest {

constexpr float STEP = 1.0f / 60.0f;

// A clip holding pFrames frames of the constant pValue on both channels.
inline std::shared_ptr<Engine::AudioClip> ConstantClip(int64_t pFrames, int16_t pValue = 16000,
                                                       const std::string& pName = "constant") {
    return Engine::AudioClip::FromPcm(pName, std::vector<int16_t>(static_cast<size_t>(pFrames) * 2, pValue));
}

// A clip whose left sample is its frame number (so the position can be read from the sound).
inline std::shared_ptr<Engine::AudioClip> RampClip(int64_t pFrames) {
    std::vector<int16_t> pcm(static_cast<size_t>(pFrames) * 2);
    for (int64_t i = 0; i < pFrames; ++i) pcm[i * 2] = pcm[i * 2 + 1] = static_cast<int16_t>(i % 30000 + 1);
    return Engine::AudioClip::FromPcm("ramp", std::move(pcm));
}

inline void StepFrames(int pFrames) {
    for (int i = 0; i < pFrames; ++i) Engine::AudioSystem::Default().Update(STEP);
}

struct Wav {
    int channels = 0;
    int frequency = 0;
    std::vector<int16_t> samples;  // interleaved
    size_t Frames() const { return channels ? samples.size() / channels : 0; }
};

// Reads the 44-byte-header PCM files the recorder writes; channels 0 when the file is not one.
inline Wav ReadWav(const std::string& pPath) {
    std::ifstream in(pPath, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Wav wav;
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     bytes[at + 3] << 24);
    };
    if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") return wav;
    if (u32(4) != bytes.size() - 8 || u32(40) != bytes.size() - 44) return wav;
    wav.channels = bytes[22] | bytes[23] << 8;
    wav.frequency = static_cast<int>(u32(24));
    for (size_t at = 44; at + 1 < bytes.size(); at += 2)
        wav.samples.push_back(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8));
    return wav;
}

}  // namespace QelAudioTest
