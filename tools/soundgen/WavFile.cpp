/*
 * Builds the whole WAV in memory, a 44-byte header and then interleaved left and right samples,
 * before the output file is opened.
 */
#include "tools/soundgen/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace SoundGen {

namespace {

// Appends the low pCount bytes of pValue, lowest first as RIFF needs: 0x1234 with a count of 2
// gives 34 12.
void Put(std::vector<uint8_t>& pBytes, uint32_t pValue, int pCount) {
    for (int i = 0; i < pCount; ++i) pBytes.push_back(static_cast<uint8_t>(pValue >> (8 * i)));
}

}  // namespace

bool WriteWav(const std::string& pPath, const Stereo& pSound, std::string* pError) {
    uint32_t data = static_cast<uint32_t>(pSound.Frames() * 4);
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + data);
    for (char c : std::string("RIFF")) bytes.push_back(static_cast<uint8_t>(c));
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes.
    Put(bytes, 36 + data, 4);
    for (char c : std::string("WAVEfmt ")) bytes.push_back(static_cast<uint8_t>(c));
    Put(bytes, 16, 4);
    Put(bytes, 1, 2);
    Put(bytes, 2, 2);
    Put(bytes, RATE, 4);
    Put(bytes, RATE * 4, 4);
    Put(bytes, 4, 2);
    Put(bytes, 16, 2);
    for (char c : std::string("data")) bytes.push_back(static_cast<uint8_t>(c));
    Put(bytes, data, 4);
    Rng dither(12345);
    for (size_t i = 0; i < pSound.Frames(); ++i)
        for (float sample : {pSound.left[i], pSound.right[i]}) {
            // Digital silence stays silent.
            float noise = sample == 0 ? 0.0f : (dither.Uniform() - dither.Uniform()) / 32768.0f;
            // Clamping after the noise keeps a full-scale sample within 32767, so the int16_t cast
            // can't wrap.
            float v = std::clamp(sample + noise, -1.0f, 1.0f);
            Put(bytes, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(v * 32767.0f))), 2);
        }
    std::FILE* file = std::fopen(pPath.c_str(), "wb");
    bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the && so the file is closed even after a short write; its result
    // counts because buffered bytes may fail only then.
    if (file) written = std::fclose(file) == 0 && written;
    if (!written && pError) *pError = "cannot write " + pPath;
    return written;
}

}  // namespace SoundGen
