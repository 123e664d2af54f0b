#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cstring>

#include "engine/audio/detail/ClipDecoder.h"
#include "engine/audio/detail/StreamWindow.h"

namespace Engine {

namespace {

constexpr int64_t FIRST_DECODED_FRAMES = AudioClip::FREQUENCY / 20;
constexpr int64_t DECODE_AHEAD_FRAMES = AudioClip::FREQUENCY / 10;
// Longer clips (music) are read through a window; shorter ones (effects, often played several at
// once) are held whole.
constexpr int64_t STREAMED_FROM_FRAMES = 2 * AudioClip::FREQUENCY;
static_assert(AudioClip::READ_FRAMES == AudioDetail::StreamWindow::READ_FRAMES);

bool StartsWith(const std::vector<uint8_t>& pBytes, size_t pOffset, const char* pTag) {
    size_t length = std::strlen(pTag);
    return pBytes.size() >= pOffset + length && std::memcmp(pBytes.data() + pOffset, pTag, length) == 0;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Decode(const std::string& pName, const std::vector<uint8_t>& pBytes,
                                             std::string* pError) {
    std::string why;
    std::vector<int16_t> pcm;
    bool decoded = false;
    if (pBytes.empty()) {
        why = "no data";
    } else if (StartsWith(pBytes, 0, "RIFF") && StartsWith(pBytes, 8, "WAVE")) {
        decoded = AudioDetail::DecodeWav(pBytes, &pcm, &why);
    } else if (StartsWith(pBytes, 0, "OggS")) {
        int64_t frames = 0;
        auto shared = std::make_shared<const std::vector<uint8_t>>(pBytes);
        if (auto stream = AudioDetail::OggStream::Open(shared, &frames)) {
            std::shared_ptr<AudioClip> clip(new AudioClip(pName, frames));
            // The opening moments at once, without the margin a read adds: the frame that starts
            // a song pays for little more than opening it; a source's first mix decodes on.
            const int64_t first = std::min<int64_t>(frames, FIRST_DECODED_FRAMES);
            if (frames > STREAMED_FROM_FRAMES) {
                clip->_window = std::make_unique<AudioDetail::StreamWindow>(std::move(stream), frames);
                clip->_window->Prime(first);
                return clip;
            }
            clip->StartWholeDecode(std::move(stream));
            clip->_decoded = clip->_stream->DecodeTo(clip->_data, frames, first);
            if (clip->_decoded >= frames) clip->_stream.reset();
            return clip;
        }
        decoded = AudioDetail::DecodeOgg(pBytes, &pcm, &why);
    } else {
        why = "neither OGG nor WAV data";
    }
    if (!decoded) {
        if (pError) *pError = "cannot decode audio clip '" + pName + "': " + why;
        return nullptr;
    }
    return FromPcm(pName, std::move(pcm));
}

AudioClip::AudioClip(std::string pName, std::vector<int16_t> pPcm)
    : _name(std::move(pName)),
      _pcm(std::move(pPcm)),
      _data(_pcm.data()),
      _frames(static_cast<int64_t>(_pcm.size() / CHANNELS)),
      _decoded(_frames) {}

AudioClip::AudioClip(std::string pName, int64_t pFrames) : _name(std::move(pName)), _frames(pFrames) {}

AudioClip::~AudioClip() = default;

void AudioClip::StartWholeDecode(std::unique_ptr<AudioDetail::OggStream> pStream) const {
    _streamPcm.reset(new int16_t[static_cast<size_t>(_frames) * CHANNELS]);
    _data = _streamPcm.get();
    _decoded = 0;
    _stream = std::move(pStream);
    if (!_stream) {
        // Cannot happen for bytes that opened once; silence rather than unwritten room.
        std::fill(_data, _data + _frames * CHANNELS, int16_t{0});
        _decoded = _frames;
    }
}

const int16_t* AudioClip::Frames(int64_t pFrom, int64_t pCount) const {
    if (_window) return _window->Frames(pFrom, pCount);
    return DataUpTo(pFrom + pCount) + pFrom * CHANNELS;
}

const int16_t* AudioClip::DataUpTo(int64_t pFrames) const {
    if (!_data && _window) {
        // A streamed clip read whole: a second stream on the same bytes, the window left as it is.
        int64_t frames = 0;
        StartWholeDecode(AudioDetail::OggStream::Open(_window->Bytes(), &frames));
    }
    if (_stream && _decoded < pFrames) {
        // A little ahead, so that a playing source decodes once every several frames.
        int64_t total = samples();
        _decoded = _stream->DecodeTo(_data, total, std::min(total, pFrames + DECODE_AHEAD_FRAMES));
        if (_decoded >= total) _stream.reset();
    }
    return _data;
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(const std::string& pName, std::vector<int16_t> pStereo) {
    if (pStereo.size() % CHANNELS) pStereo.pop_back();
    return std::shared_ptr<AudioClip>(new AudioClip(pName, std::move(pStereo)));
}

}  // namespace Engine
