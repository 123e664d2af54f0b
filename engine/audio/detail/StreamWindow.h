#pragma once
// A long OGG clip's sound as it is played: a fixed window of decoded frames that moves on with
// the reads, so a song costs its window and never its whole length in memory. A read behind the
// window or past it (a loop back to the start, a position set by hand) moves the stream there
// sample-exact. Main thread only, like the clip that owns it.
#include <cstdint>
#include <memory>

#include "engine/audio/detail/ClipDecoder.h"

namespace Engine::AudioDetail {

class StreamWindow {
public:
    // Frames kept decoded (a third of a second): the read in progress and what is decoded ahead.
    static constexpr int64_t CAPACITY_FRAMES = 16384;
    // A read's largest size.
    static constexpr int64_t READ_FRAMES = 4096;
    // Decoded past each read, so that a playing source decodes once every several frames.
    static constexpr int64_t AHEAD_FRAMES = 4410;

    // pStream stands at the clip's start; pTotal is the clip's length in frames.
    StreamWindow(std::unique_ptr<OggStream> pStream, int64_t pTotal);

    // Frames [pFrom, pFrom + pCount) (pCount at most READ_FRAMES, within the clip), valid until
    // the next call. A damaged or short stream is silent from where its decoding stops.
    const int16_t* Frames(int64_t pFrom, int64_t pCount);
    const std::shared_ptr<const std::vector<uint8_t>>& Bytes() const { return _stream->Bytes(); }
    // Decodes the first pFrames frames (at most the capacity) without the margin a read adds.
    void Prime(int64_t pFrames);

private:
    void MoveTo(int64_t pFrame);
    void FillTo(int64_t pFrame);

    std::unique_ptr<OggStream> _stream;
    std::unique_ptr<int16_t[]> _pcm;
    int64_t _total;
    int64_t _start = 0;  // the window holds frames [_start, _end)
    int64_t _end = 0;
    int64_t _silentFrom;  // where the stream's decoding stopped short, or the clip's length
};

}  // namespace Engine::AudioDetail
