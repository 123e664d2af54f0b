/*
 * Serves reads from one buffer of decoded frames, refilled from the stream as the reads advance.
 * Frames chooses between reusing, sliding and seeking; MoveTo empties the window at a new place
 * and FillTo extends it. While _end is before _silentFrom, the stream stands at frame _end, so
 * decoding can simply go on.
 */
#include "engine/audio/detail/StreamWindow.h"

#include <algorithm>
#include <cstring>

#include "engine/audio/AudioClip.h"

namespace Engine::AudioDetail {

static_assert(StreamWindow::CAPACITY_FRAMES >= StreamWindow::READ_FRAMES + StreamWindow::AHEAD_FRAMES);

StreamWindow::StreamWindow(std::unique_ptr<OggStream> pStream, int64_t pTotal)
    : _stream(std::move(pStream)),
      _pcm(new int16_t[static_cast<size_t>(CAPACITY_FRAMES) * AudioClip::CHANNELS]),
      _total(pTotal),
      _silentFrom(pTotal) {}

void StreamWindow::Prime(int64_t pFrames) {
    if (_start != 0) MoveTo(0);
    FillTo(std::min({pFrames, _total, CAPACITY_FRAMES}));
}

const int16_t* StreamWindow::Frames(int64_t pFrom, int64_t pCount) {
    const int64_t to = pFrom + pCount;
    if (pFrom < _start || pFrom > _end) MoveTo(pFrom);
    if (to > _end) {
        int64_t want = std::min(_total, to + AHEAD_FRAMES);
        // With the window at [0, 12500), a read of 1000 frames from 12000 wants 17410, over 16384:
        // the 500 frames from 12000 move to the front and decoding goes on to 17410.
        if (want - _start > CAPACITY_FRAMES) {
            // Slides: what is before the read is done with.
            std::memmove(_pcm.get(), _pcm.get() + (pFrom - _start) * AudioClip::CHANNELS,
                         static_cast<size_t>(_end - pFrom) * AudioClip::CHANNELS * sizeof(int16_t));
            _start = pFrom;
        }
        FillTo(std::min(want, _start + CAPACITY_FRAMES));
    }
    return _pcm.get() + (pFrom - _start) * AudioClip::CHANNELS;
}

void StreamWindow::MoveTo(int64_t pFrame) {
    _start = _end = pFrame;
    // At or past _silentFrom there is nothing to decode, so no seek is tried.
    if (pFrame < _silentFrom && !_stream->Seek(pFrame)) _silentFrom = pFrame;
}

void StreamWindow::FillTo(int64_t pFrame) {
    if (_end < std::min(pFrame, _silentFrom)) {
        int64_t got = _stream->Read(_pcm.get() + (_end - _start) * AudioClip::CHANNELS, std::min(pFrame, _silentFrom) - _end);
        _end += got;
        // A short read ends decoding here for good: _silentFrom only ever goes down.
        if (_end < std::min(pFrame, _silentFrom)) _silentFrom = _end;
    }
    if (_end < pFrame) {
        std::fill(_pcm.get() + (_end - _start) * AudioClip::CHANNELS, _pcm.get() + (pFrame - _start) * AudioClip::CHANNELS,
                  int16_t{0});
        _end = pFrame;
    }
}

}  // namespace Engine::AudioDetail
