#pragma once
// Writes 16-bit PCM to a WAV file as it comes. The header is kept up to date after every
// write, so the file is complete even when the program ends without closing it.
#include <cstdint>
#include <cstdio>
#include <string>

namespace Engine {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { Close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool Open(const std::string& pPath, int pFrequency, int pChannels, std::string* pError);
    // Interleaved samples, pFrames per channel.
    bool Write(const int16_t* pSamples, size_t pFrames);
    void Close();
    bool IsOpen() const { return _file != nullptr; }
    uint64_t FramesWritten() const { return _frames; }

private:
    void PatchSizes();
    std::FILE* _file = nullptr;
    int _channels = 0;
    uint64_t _frames = 0;
};

}  // namespace Engine
