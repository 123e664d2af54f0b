#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cstring>

#include "engine/audio/detail/ClipDecoder.h"

namespace Engine {

namespace {

constexpr int64_t FIRST_DECODED_FRAMES = AudioClip::FREQUENCY / 20;
constexpr int64_t DECODE_AHEAD_FRAMES = AudioClip::FREQUENCY / 10;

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
        if (auto stream = AudioDetail::OggStream::Open(pBytes, &frames)) {
            std::shared_ptr<AudioClip> clip(new AudioClip(pName, frames));
            clip->_stream = std::move(stream);
            clip->_decoded = 0;
            // The opening moments at once, without the margin DataUpTo adds: the frame that starts
            // a song pays for little more than opening it; a source's first mix decodes on.
            clip->_decoded =
                clip->_stream->DecodeTo(clip->_data, frames, std::min<int64_t>(frames, FIRST_DECODED_FRAMES));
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

AudioClip::AudioClip(std::string pName, int64_t pFrames)
    : _name(std::move(pName)),
      _streamPcm(new int16_t[static_cast<size_t>(pFrames) * CHANNELS]),
      _data(_streamPcm.get()),
      _frames(pFrames) {}

AudioClip::~AudioClip() = default;

const int16_t* AudioClip::DataUpTo(int64_t pFrames) const {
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
