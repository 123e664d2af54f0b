/*
 * Turns encoded picture bytes into a tightly packed RGBA buffer and writes such a buffer back out
 * as QOI or PNG. Decoding tries the QOI header first and decodes straight into the result's
 * pixels; other data passes through an SDL surface that is converted and copied row by row. Both
 * encoders check the sizes against the pixel buffer before passing on a raw pointer. PNG output
 * runs through an SDL_RWops whose callbacks fill a byte vector local to the encoder.
 */
#include "engine/assets/RgbaImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <limits>

#include "engine/assets/ImageDecodes.h"
#include "engine/assets/QoiImage.h"

namespace Engine {
namespace {

// The same bound as QoiImage::MAX_SIDE. At this width a row is 65536 bytes, so the int pitch given
// to SDL cannot overflow.
constexpr int MAX_SIDE = 16384;

void SetImageError(std::string* pError, const std::string& pText) {
    if (pError) *pError = pText;
}

// An SDL stream that appends to a byte vector, so PNGs are written without a temporary file.
struct VectorStream {
    std::vector<uint8_t>* bytes;
    // May lie past the vector's end after a seek: Read then returns 0, and Write grows the vector,
    // leaving zeros in the gap.
    size_t position;

    static VectorStream* Of(SDL_RWops* pOps) {
        return static_cast<VectorStream*>(pOps->hidden.unknown.data1);
    }
    static Sint64 Size(SDL_RWops* pOps) { return static_cast<Sint64>(Of(pOps)->bytes->size()); }
    static Sint64 Seek(SDL_RWops* pOps, Sint64 pOffset, int pWhence) {
        VectorStream* stream = Of(pOps);
        Sint64 base = pWhence == RW_SEEK_SET   ? 0
                      : pWhence == RW_SEEK_CUR ? static_cast<Sint64>(stream->position)
                                               : static_cast<Sint64>(stream->bytes->size());
        if (base + pOffset < 0) return -1;
        stream->position = static_cast<size_t>(base + pOffset);
        return static_cast<Sint64>(stream->position);
    }
    static size_t Read(SDL_RWops* pOps, void* pTarget, size_t pSize, size_t pCount) {
        VectorStream* stream = Of(pOps);
        // Also keeps a zero pSize out of the division below and the unsigned subtraction from
        // wrapping.
        if (pSize == 0 || stream->position >= stream->bytes->size()) return 0;
        // Whole objects only: with 10 bytes left, pSize 4 and pCount 5, count is 2 and 8 bytes are
        // copied.
        size_t count = std::min(pCount, (stream->bytes->size() - stream->position) / pSize);
        std::memcpy(pTarget, stream->bytes->data() + stream->position, count * pSize);
        stream->position += count * pSize;
        return count;
    }
    static size_t Write(SDL_RWops* pOps, const void* pSource, size_t pSize, size_t pCount) {
        VectorStream* stream = Of(pOps);
        size_t bytes = pSize * pCount;
        // Grows only for the part past the end, so a write after seeking back replaces bytes in
        // place.
        if (stream->position + bytes > stream->bytes->size()) stream->bytes->resize(stream->position + bytes);
        std::memcpy(stream->bytes->data() + stream->position, pSource, bytes);
        stream->position += bytes;
        return pCount;
    }
    // Frees just the SDL_RWops; the stream and its vector are EncodePng's locals, and the vector
    // is still needed after closing.
    static int Close(SDL_RWops* pOps) {
        SDL_FreeRW(pOps);
        return 0;
    }
};

}  // namespace

std::optional<RgbaImage> RgbaImage::Decode(const uint8_t* pData, size_t pSize, std::string* pError) {
    if (!pData || pSize == 0 || pSize > size_t(std::numeric_limits<int>::max())) {
        SetImageError(pError, "no image data");
        return std::nullopt;
    }
    int width = 0, height = 0;
    // A QOI header settles the format: if the body then proves damaged, decoding fails rather than
    // trying SDL_image.
    if (QoiImage::Size(pData, pSize, &width, &height)) {
        ImageDecodes::Note(pData, pSize, "");
        RgbaImage image(width, height);
        if (!QoiImage::DecodeInto(pData, pSize, image.pixels.data(), size_t(width) * 4, false)) {
            SetImageError(pError, "not a readable image: damaged QOI picture");
            return std::nullopt;
        }
        return image;
    }
    SDL_Surface* loaded = ImageDecodes::Decode(pData, pSize, "");
    if (!loaded) {
        SetImageError(pError, std::string("not a readable image: ") + IMG_GetError());
        return std::nullopt;
    }
    // RGBA32 means R, G, B, A in memory order on any endianness, which is what lets the rows be
    // copied as plain bytes.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        SetImageError(pError, std::string("cannot convert the image: ") + SDL_GetError());
        return std::nullopt;
    }
    RgbaImage image(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Row by row because the surface's pitch may exceed width * 4, while the target rows have no
    // gaps.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.At(0, y), static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                    size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

std::optional<std::vector<uint8_t>> RgbaImage::EncodeQoi(const RgbaImage& pImage, std::string* pError) {
    // The fields are public, so the vector may disagree with the sizes, and an encoder trusting
    // them would read past its end. IsEmpty comes first so that no negative side reaches the
    // size_t product.
    if (pImage.IsEmpty() || pImage.width > MAX_SIDE || pImage.height > MAX_SIDE ||
        pImage.pixels.size() != size_t(pImage.width) * pImage.height * 4) {
        SetImageError(pError, "cannot encode an image of that size");
        return std::nullopt;
    }
    return QoiImage::Encode(pImage.pixels.data(), pImage.width, pImage.height);
}

std::optional<std::vector<uint8_t>> RgbaImage::EncodePng(const RgbaImage& pImage, std::string* pError) {
    if (pImage.IsEmpty() || pImage.width > MAX_SIDE || pImage.height > MAX_SIDE ||
        pImage.pixels.size() != size_t(pImage.width) * pImage.height * 4) {
        SetImageError(pError, "cannot encode an image of that size");
        return std::nullopt;
    }
    // The surface borrows the pixels without copying, so pImage must outlive it; SDL_FreeSurface
    // leaves them alone.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pImage.pixels.data()), pImage.width,
                                           pImage.height, 32, pImage.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        SetImageError(pError, std::string("cannot wrap the pixels: ") + SDL_GetError());
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    VectorStream stream{&bytes, 0};
    SDL_RWops* target = SDL_AllocRW();
    if (!target) {
        SDL_FreeSurface(surface);
        SetImageError(pError, "out of memory");
        return std::nullopt;
    }
    target->type = SDL_RWOPS_UNKNOWN;
    target->size = &VectorStream::Size;
    target->seek = &VectorStream::Seek;
    target->read = &VectorStream::Read;
    target->write = &VectorStream::Write;
    target->close = &VectorStream::Close;
    target->hidden.unknown.data1 = &stream;
    // The final 1 asks SDL_image to close the target, which runs Close and frees it, so it must
    // not be freed again here.
    int result = IMG_SavePNG_RW(surface, target, 1);
    SDL_FreeSurface(surface);
    if (result != 0 || bytes.empty()) {
        SetImageError(pError, std::string("cannot write PNG: ") + IMG_GetError());
        return std::nullopt;
    }
    return bytes;
}

}  // namespace Engine
