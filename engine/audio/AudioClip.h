#pragma once
// A sound held in memory as 16-bit stereo PCM at the mixer's rate, ready to be played by any
// number of sources. Clips are shared (std::shared_ptr) and their sound never changes after
// creation; an OGG clip at the mix's own rate is decoded as far as it has been played (DataUpTo),
// or wholly on the first Data(). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

namespace AudioDetail {
class OggStream;
}

class AudioClip {
public:
    static constexpr int FREQUENCY = 44100;
    static constexpr int CHANNELS = 2;

    // Decodes an OGG Vorbis or WAV file held in memory. Null with a message naming the clip
    // when the bytes are empty, of an unknown kind or damaged.
    static std::shared_ptr<AudioClip> Decode(const std::string& pName, const std::vector<uint8_t>& pBytes,
                                             std::string* pError);
    // A clip from interleaved stereo frames at FREQUENCY (an odd trailing sample is dropped).
    static std::shared_ptr<AudioClip> FromPcm(const std::string& pName, std::vector<int16_t> pStereo);

    const std::string& name() const { return _name; }
    int frequency() const { return FREQUENCY; }
    int channels() const { return CHANNELS; }
    // Length in frames (one sample per channel).
    int64_t samples() const { return _frames; }
    // Length in seconds.
    float length() const { return static_cast<float>(samples()) / FREQUENCY; }
    // Interleaved left/right samples, all of them.
    const int16_t* Data() const { return DataUpTo(samples()); }
    // The same, with at least the first pFrames frames decoded.
    const int16_t* DataUpTo(int64_t pFrames) const;

    ~AudioClip();

private:
    AudioClip(std::string pName, std::vector<int16_t> pPcm);
    AudioClip(std::string pName, int64_t pFrames);
    std::string _name;
    std::vector<int16_t> _pcm;
    // A stream's room for the whole clip, left unwritten until decoded into: a song's worth of
    // zeroes written up front would cost the frame that starts it milliseconds.
    std::unique_ptr<int16_t[]> _streamPcm;
    int16_t* _data = nullptr;
    int64_t _frames = 0;
    mutable int64_t _decoded = 0;
    mutable std::unique_ptr<AudioDetail::OggStream> _stream;
};

}  // namespace Engine
