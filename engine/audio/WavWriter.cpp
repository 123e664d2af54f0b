/*
 * Writes a fixed 44-byte header followed by little-endian samples. Open lays out the header with
 * its two size fields empty, and Write appends samples and has PatchSizes fill those fields in
 * from the frame count. Open has to succeed before Write accepts anything.
 */
#include "engine/audio/WavWriter.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace Engine {

namespace {

// Shifting out single bytes gives little-endian output on any host, as WAV requires.
void Put32(uint8_t* pAt, uint32_t pValue) {
    for (int i = 0; i < 4; ++i) pAt[i] = static_cast<uint8_t>(pValue >> (8 * i));
}
void Put16(uint8_t* pAt, uint16_t pValue) {
    pAt[0] = static_cast<uint8_t>(pValue);
    pAt[1] = static_cast<uint8_t>(pValue >> 8);
}

constexpr long HEADER_BYTES = 44;
// The RIFF sizes are 32-bit; past this the file stops growing rather than lie about its size.
constexpr uint64_t MAX_DATA_BYTES = 0xFFFFFFFFull - HEADER_BYTES;

}  // namespace

bool WavWriter::Open(const std::string& pPath, int pFrequency, int pChannels, std::string* pError) {
    Close();
    _file = std::fopen(pPath.c_str(), "wb");
    if (!_file) {
        if (pError) *pError = "cannot create " + pPath + ": " + std::strerror(errno);
        return false;
    }
    _channels = pChannels;
    _frames = 0;
    uint8_t header[HEADER_BYTES] = {};
    std::memcpy(header, "RIFF", 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    Put32(header + 16, 16);
    Put16(header + 20, 1);  // PCM
    Put16(header + 22, static_cast<uint16_t>(pChannels));
    Put32(header + 24, static_cast<uint32_t>(pFrequency));
    // Bytes per second, followed by bytes per frame and bits per sample; the factor 2 is the size
    // of a 16-bit sample.
    Put32(header + 28, static_cast<uint32_t>(pFrequency * pChannels * 2));
    Put16(header + 32, static_cast<uint16_t>(pChannels * 2));
    Put16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    std::fwrite(header, 1, sizeof header, _file);
    PatchSizes();
    return true;
}

bool WavWriter::Write(const int16_t* pSamples, size_t pFrames) {
    if (!_file) return false;
    uint64_t frameBytes = static_cast<uint64_t>(_channels) * 2;
    // Checked before anything is written, so a refused block leaves the file as it was.
    if ((_frames + pFrames) * frameBytes > MAX_DATA_BYTES) return false;
    std::vector<uint8_t> bytes(pFrames * frameBytes);
    for (size_t i = 0; i < pFrames * _channels; ++i)
        Put16(bytes.data() + i * 2, static_cast<uint16_t>(pSamples[i]));
    if (std::fwrite(bytes.data(), 1, bytes.size(), _file) != bytes.size()) return false;
    _frames += pFrames;
    PatchSizes();
    return true;
}

void WavWriter::PatchSizes() {
    uint32_t data = static_cast<uint32_t>(_frames * _channels * 2);
    uint8_t size[4];
    std::fseek(_file, 4, SEEK_SET);
    // The RIFF size leaves out its own 8 leading bytes: 100 stereo frames make 400 data bytes and
    // a RIFF size of 436.
    Put32(size, data + HEADER_BYTES - 8);
    std::fwrite(size, 1, 4, _file);
    std::fseek(_file, 40, SEEK_SET);
    Put32(size, data);
    std::fwrite(size, 1, 4, _file);
    // Back to the end, or the next Write would overwrite the samples.
    std::fseek(_file, 0, SEEK_END);
    std::fflush(_file);
}

void WavWriter::Close() {
    if (!_file) return;
    std::fclose(_file);
    _file = nullptr;
}

}  // namespace Engine
