#pragma once
// Decoding of clip files into 16-bit stereo PCM at AudioClip::FREQUENCY. Needs no audio device.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine::AudioDetail {

// An OGG clip already at the mix's rate and channels, decoded as it is played rather than at
// once: a map's music is half a minute of sound, and decoding all of it held up the frame that
// opened the map. Main thread only, like the clip that owns it.
class OggStream {
public:
    // Null when the bytes are no OGG Vorbis stream, or one of another rate or channel count (those
    // are decoded whole and converted). pFrames: the clip's length in frames. Streams opened on
    // the same bytes share them.
    static std::unique_ptr<OggStream> Open(std::shared_ptr<const std::vector<uint8_t>> pBytes, int64_t* pFrames);
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    const std::shared_ptr<const std::vector<uint8_t>>& Bytes() const;

    // Decodes on into pPcm (room for pTotal frames) until pUpTo frames are there; returns the
    // frames decoded so far. A damaged or short stream leaves the rest silent and counts as done.
    int64_t DecodeTo(int16_t* pPcm, int64_t pTotal, int64_t pUpTo);

    // Up to pFrames frames from where the stream stands into pPcm; fewer only at the stream's end
    // or where it is damaged (0 there).
    int64_t Read(int16_t* pPcm, int64_t pFrames);
    // Moves to frame pFrame, sample-exact (the frames read next are those a decode from the start
    // gives there). False when the stream cannot get there.
    bool Seek(int64_t pFrame);

private:
    struct State;
    explicit OggStream(std::unique_ptr<State> pState);
    std::unique_ptr<State> _state;
};

// Any PCM WAV; converted with SDL's resampler.
bool DecodeWav(const std::vector<uint8_t>& pBytes, std::vector<int16_t>* pPcm, std::string* pError);
// OGG Vorbis through libvorbisfile; another rate or channel count is converted like a WAV's.
bool DecodeOgg(const std::vector<uint8_t>& pBytes, std::vector<int16_t>* pPcm, std::string* pError);

}  // namespace Engine::AudioDetail
