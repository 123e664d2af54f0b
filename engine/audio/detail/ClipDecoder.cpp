/*
 * Turns WAV and OGG Vorbis bytes held in memory into the 16-bit stereo samples the mix uses.
 * DecodeWav and DecodeOgg decode a whole clip and pass it through ConvertForMix, which changes
 * format, channels and rate where needed. OggStream decodes bit by bit and does no conversion, so
 * it opens only streams that already match the mix. It either fills a clip's buffer step by step
 * through DecodeTo or serves pieces on demand through Seek and Read.
 */
#include "engine/audio/detail/ClipDecoder.h"

#include <SDL.h>
// Without the header's own stdio callbacks, unused here.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/audio/AudioClip.h"

namespace Engine::AudioDetail {

namespace {

// SDL reads straight from the vector without copying it, so the bytes have to outlive the returned
// handle.
SDL_RWops* ReadFrom(const std::vector<uint8_t>& pBytes) {
    return SDL_RWFromConstMem(pBytes.data(), static_cast<int>(pBytes.size()));
}

void CopySamples(const Uint8* pData, size_t pBytes, std::vector<int16_t>* pPcm) {
    // An odd trailing byte is dropped: 5 bytes give 2 samples.
    pPcm->resize(pBytes / sizeof(int16_t));
    std::memcpy(pPcm->data(), pData, pPcm->size() * sizeof(int16_t));
}

// pLength bytes of pFormat samples at pChannels and pRate, as the mix's 16-bit stereo at
// AudioClip::FREQUENCY.
bool ConvertForMix(const Uint8* pData, Uint32 pLength, SDL_AudioFormat pFormat, int pChannels, int pRate,
                   std::vector<int16_t>* pPcm, std::string* pError) {
    SDL_AudioCVT convert;
    int needed = SDL_BuildAudioCVT(&convert, pFormat, static_cast<Uint8>(pChannels), pRate, AUDIO_S16SYS,
                                   AudioClip::CHANNELS, AudioClip::FREQUENCY);
    if (needed < 0) {
        *pError = SDL_GetError();
        return false;
    }
    // 0 means the input already has the wanted format, and SDL has nothing to convert.
    if (needed == 0) {
        CopySamples(pData, pLength, pPcm);
        return true;
    }
    // SDL converts in place, so the buffer needs room for the largest intermediate stage, len *
    // len_mult bytes. The result's real size is in len_cvt afterwards.
    std::vector<Uint8> work(static_cast<size_t>(pLength) * convert.len_mult);
    std::memcpy(work.data(), pData, pLength);
    convert.buf = work.data();
    convert.len = static_cast<int>(pLength);
    if (SDL_ConvertAudio(&convert) != 0) {
        *pError = SDL_GetError();
        return false;
    }
    CopySamples(work.data(), static_cast<size_t>(convert.len_cvt), pPcm);
    return true;
}

// libvorbisfile reads the clip's bytes through these.
struct ClipDecoderOggSource {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

size_t ClipDecoderOggRead(void* pOut, size_t pSize, size_t pCount, void* pSource) {
    auto* source = static_cast<ClipDecoderOggSource*>(pSource);
    size_t want = pSize * pCount;
    // A read near the end is cut short, and one at the end returns 0, which libvorbisfile takes as
    // the end of the file.
    size_t have = std::min(want, source->bytes->size() - source->at);
    std::memcpy(pOut, source->bytes->data() + source->at, have);
    source->at += have;
    return pSize ? have / pSize : 0;
}

int ClipDecoderOggSeek(void* pSource, ogg_int64_t pOffset, int pWhence) {
    auto* source = static_cast<ClipDecoderOggSource*>(pSource);
    ogg_int64_t base = pWhence == SEEK_SET ? 0
                       : pWhence == SEEK_CUR ? static_cast<ogg_int64_t>(source->at)
                                             : static_cast<ogg_int64_t>(source->bytes->size());
    ogg_int64_t to = base + pOffset;
    // Seeking exactly to the end is allowed, and a refused seek leaves the position alone. In 100
    // bytes, -10 from the end gives 90, while +1 from the end fails.
    if (to < 0 || to > static_cast<ogg_int64_t>(source->bytes->size())) return -1;
    source->at = static_cast<size_t>(to);
    return 0;
}

long ClipDecoderOggTell(void* pSource) { return static_cast<long>(static_cast<ClipDecoderOggSource*>(pSource)->at); }

// The null entry is the close callback: the bytes belong to the caller, so ov_clear has nothing to
// close.
const ov_callbacks CLIP_DECODER_OGG_CALLBACKS{ClipDecoderOggRead, ClipDecoderOggSeek, nullptr, ClipDecoderOggTell};

}  // namespace

// Everything one open stream needs. The Vorbis file keeps a pointer to source, which points into
// bytes, so the state lives on the heap and is not moved. The destructor's body runs before the
// members go, so ov_clear still finds them alive.
struct OggStream::State {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    ClipDecoderOggSource source{nullptr};
    OggVorbis_File file{};
    bool open = false;
    int64_t decoded = 0;  // frames written so far
    bool done = false;

    ~State() {
        if (open) ov_clear(&file);
    }
};

OggStream::OggStream(std::unique_ptr<State> pState) : _state(std::move(pState)) {}

OggStream::~OggStream() = default;

std::unique_ptr<OggStream> OggStream::Open(std::shared_ptr<const std::vector<uint8_t>> pBytes, int64_t* pFrames) {
    if (!pBytes) return nullptr;
    auto state = std::make_unique<State>();
    state->bytes = std::move(pBytes);
    state->source.bytes = state->bytes.get();
    if (ov_open_callbacks(&state->source, &state->file, nullptr, 0, CLIP_DECODER_OGG_CALLBACKS) != 0) return nullptr;
    // Set only after a successful open, since ov_clear must not run on a file that failed to open.
    state->open = true;
    const vorbis_info* info = ov_info(&state->file, -1);
    ogg_int64_t total = ov_pcm_total(&state->file, -1);
    // Null here covers a mismatched format as well as an unknown or empty length; DecodeOgg can
    // still convert such a format.
    if (!info || info->channels != AudioClip::CHANNELS || info->rate != AudioClip::FREQUENCY || total <= 0)
        return nullptr;
    *pFrames = static_cast<int64_t>(total);
    return std::unique_ptr<OggStream>(new OggStream(std::move(state)));
}

const std::shared_ptr<const std::vector<uint8_t>>& OggStream::Bytes() const {
    return _state->bytes;
}

namespace {

constexpr int OGG_STREAM_FRAME_BYTES = AudioClip::CHANNELS * static_cast<int>(sizeof(int16_t));

// One ov_read of at most pFrames frames: the frames got, 0 at the end, negative on damage.
long OggStreamReadOnce(OggVorbis_File* pFile, int16_t* pPcm, int64_t pFrames) {
    int section = 0;
    for (;;) {
        // At most 4096 frames are asked for at a time, which keeps the byte count small enough for
        // the int that ov_read takes.
        long room = static_cast<long>(std::min<int64_t>(pFrames, 4096)) * OGG_STREAM_FRAME_BYTES;
        long got = ov_read(pFile, reinterpret_cast<char*>(pPcm), room, SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0, 2, 1,
                           &section);
        if (got == OV_HOLE) continue;
        return got < 0 ? got : got / OGG_STREAM_FRAME_BYTES;
    }
}

}  // namespace

// Decodes on until at least pUpTo frames are in pPcm and returns how many are ready. Each call has
// to pass the same buffer, with room for pTotal frames, because writing goes on at the stored
// count. Seek and Read move the file without changing that count, so a stream should not be used
// both ways.
int64_t OggStream::DecodeTo(int16_t* pPcm, int64_t pTotal, int64_t pUpTo) {
    State& state = *_state;
    pUpTo = std::min(pUpTo, pTotal);
    while (!state.done && state.decoded < pUpTo) {
        // The room offered runs to pTotal and not to pUpTo, so a call may overshoot: at 4900 of
        // 5000 wanted, a read of 1024 frames ends at 5924.
        long got = state.open ? OggStreamReadOnce(&state.file, pPcm + state.decoded * AudioClip::CHANNELS,
                                                  pTotal - state.decoded)
                              : 0;
        if (got <= 0) {
            // The end, or damage: what is left stays silent (the room was never written).
            std::fill(pPcm + state.decoded * AudioClip::CHANNELS, pPcm + pTotal * AudioClip::CHANNELS,
                      int16_t{0});
            state.done = true;
            break;
        }
        state.decoded += got;
        if (state.decoded >= pTotal) state.done = true;
    }
    // Once finished, the decoder and the compressed bytes are released early. The count becomes
    // pTotal even after damage, as the rest was filled with silence, and Bytes returns null from
    // now on.
    if (state.done && state.open) {
        ov_clear(&state.file);
        state.open = false;
        state.decoded = pTotal;
        state.bytes.reset();
    }
    return state.decoded;
}

int64_t OggStream::Read(int16_t* pPcm, int64_t pFrames) {
    State& state = *_state;
    int64_t read = 0;
    while (state.open && read < pFrames) {
        long got = OggStreamReadOnce(&state.file, pPcm + read * AudioClip::CHANNELS, pFrames - read);
        // The stream stays open at its end, so Seek can move it back for a looping reader.
        if (got <= 0) break;
        read += got;
    }
    return read;
}

bool OggStream::Seek(int64_t pFrame) {
    State& state = *_state;
    return state.open && ov_pcm_seek(&state.file, static_cast<ogg_int64_t>(pFrame)) == 0;
}

bool DecodeWav(const std::vector<uint8_t>& pBytes, std::vector<int16_t>* pPcm, std::string* pError) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close the read handle itself, on failure too.
    if (!SDL_LoadWAV_RW(ReadFrom(pBytes), 1, &spec, &buffer, &length)) {
        *pError = SDL_GetError();
        return false;
    }
    bool converted = ConvertForMix(buffer, length, spec.format, spec.channels, spec.freq, pPcm, pError);
    // ConvertForMix has copied what it needs, so the buffer is freed whether or not it succeeded.
    SDL_FreeWAV(buffer);
    return converted;
}

bool DecodeOgg(const std::vector<uint8_t>& pBytes, std::vector<int16_t>* pPcm, std::string* pError) {
    ClipDecoderOggSource source{&pBytes};
    OggVorbis_File file;
    if (ov_open_callbacks(&source, &file, nullptr, 0, CLIP_DECODER_OGG_CALLBACKS) != 0) {
        *pError = "not an OGG Vorbis stream";
        return false;
    }
    const vorbis_info* info = ov_info(&file, -1);
    // Copied out now because info belongs to the file and is gone after ov_clear.
    int channels = info ? info->channels : 0;
    int rate = info ? static_cast<int>(info->rate) : 0;
    if (channels <= 0 || rate <= 0) {
        ov_clear(&file);
        *pError = "an OGG stream without channels or rate";
        return false;
    }
    // The whole clip in the stream's own format: 16-bit signed, host order.
    std::vector<Uint8> raw;
    ogg_int64_t total = ov_pcm_total(&file, -1);
    // The total only serves to avoid regrowth; it is negative when unknown, and the loop does not
    // rely on it.
    if (total > 0) raw.reserve(static_cast<size_t>(total) * channels * sizeof(int16_t));
    char chunk[16384];
    int section = 0;
    for (;;) {
        // The last arguments ask for signed 2-byte samples in host byte order, which is what
        // AUDIO_S16SYS promises to ConvertForMix below.
        long got = ov_read(&file, chunk, sizeof chunk, SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0, 2, 1, &section);
        if (got == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
        // Damage fails the whole clip here, unlike in DecodeTo, which keeps what it has and fills
        // up with silence.
        if (got < 0) {
            ov_clear(&file);
            *pError = "the OGG stream is damaged";
            return false;
        }
        if (got == 0) break;
        // A chained stream may change its format; every clip here is one stream.
        raw.insert(raw.end(), chunk, chunk + got);
    }
    ov_clear(&file);
    return ConvertForMix(raw.data(), static_cast<Uint32>(raw.size()), AUDIO_S16SYS, channels, rate, pPcm, pError);
}

}  // namespace Engine::AudioDetail
