#pragma once
// A sound as 16-bit stereo PCM at the mixer's rate, ready to be played by any number of sources.
// Clips are shared (std::shared_ptr) and their sound never changes after creation. An OGG clip at
// the mix's own rate is decoded as it is read: a short one into room for all of it, a long one
// (music) through a window of a third of a second that moves on with the reads (Frames), so a
// song playing for minutes holds that much sound; Data() decodes such a clip wholly, for tools and checks
// that want every sample at once. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

namespace AudioDetail {
class OggStream;
class StreamWindow;
}  // namespace AudioDetail

class AudioClip {
public:
    static constexpr int FREQUENCY = 44100;
    static constexpr int CHANNELS = 2;
    // The most frames one Frames() call hands out.
    static constexpr int64_t READ_FRAMES = 4096;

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
    // Frames [pFrom, pFrom + pCount) of the clip (pCount at most READ_FRAMES, within the clip):
    // what sources play from. Valid until the next read of this clip.
    const int16_t* Frames(int64_t pFrom, int64_t pCount) const;
    // Read through a window rather than held whole.
    bool streamed() const { return _window != nullptr; }

    ~AudioClip();

private:
    AudioClip(std::string pName, std::vector<int16_t> pPcm);
    AudioClip(std::string pName, int64_t pFrames);
    // Room for the whole clip and a stream decoding into it from the start.
    void StartWholeDecode(std::unique_ptr<AudioDetail::OggStream> pStream) const;
    std::string _name;
    std::vector<int16_t> _pcm;
    // A stream's room for the whole clip, left unwritten until decoded into: a song's worth of
    // zeroes written up front would cost the frame that starts it milliseconds.
    mutable std::unique_ptr<int16_t[]> _streamPcm;
    mutable int16_t* _data = nullptr;
    int64_t _frames = 0;
    mutable int64_t _decoded = 0;
    mutable std::unique_ptr<AudioDetail::OggStream> _stream;
    mutable std::unique_ptr<AudioDetail::StreamWindow> _window;
};

}  // namespace Engine
