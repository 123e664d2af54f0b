/*
 * Reads and writes QOI pictures, and holds pictures decoded ahead of time until they are asked
 * for. DecodeInto first tries Take, which looks for a kept picture with the same bytes and word
 * order, and otherwise decodes straight into the caller's rows. Either way the header has passed
 * Size, so the sides are bounded before anything is allocated or written. The encoder names
 * earlier colours by their slot in a table of 64, so the decoder has to fill its own table by the
 * same hash and from the same start.
 */
#include "engine/assets/QoiImage.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Engine {
namespace {

constexpr uint8_t QOI_OP_INDEX = 0x00;  // 00xxxxxx
constexpr uint8_t QOI_OP_DIFF = 0x40;   // 01xxxxxx
constexpr uint8_t QOI_OP_LUMA = 0x80;   // 10xxxxxx
constexpr uint8_t QOI_OP_RUN = 0xc0;    // 11xxxxxx
// This and the next value lie inside the 11xxxxxx range of runs, so they must be tested first. It
// is also why a run stops at 62: a length of 63 would be written as 0xfe.
constexpr uint8_t QOI_OP_RGB = 0xfe;
constexpr uint8_t QOI_OP_RGBA = 0xff;
constexpr uint8_t QOI_MASK = 0xc0;
constexpr uint8_t QOI_END[8] = {0, 0, 0, 0, 0, 0, 0, 1};

struct QoiPixel {
    uint8_t r, g, b, a;
    bool operator==(const QoiPixel&) const = default;
};

// The slot of a colour in the table of seen pixels. The start pixel 0, 0, 0, 255 gives 255 * 11 =
// 2805, and its low six bits are slot 53.
inline unsigned QoiHash(const QoiPixel& p) {
    return (p.r * 3u + p.g * 5u + p.b * 7u + p.a * 11u) & 63u;
}

inline uint32_t QoiReadWord(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void QoiWriteWord(std::vector<uint8_t>& pOut, uint32_t pValue) {
    for (int shift = 24; shift >= 0; shift -= 8) pOut.push_back(static_cast<uint8_t>(pValue >> shift));
}

}  // namespace

bool QoiImage::Size(const void* pData, size_t pSize, int* pWidth, int* pHeight) {
    const auto* bytes = static_cast<const uint8_t*>(pData);
    // The length is tested first, so that the header bytes read below exist. The outputs are
    // written only when every check has passed.
    if (!bytes || pSize < HEADER_BYTES || std::memcmp(bytes, "qoif", 4) != 0) return false;
    uint32_t width = QoiReadWord(bytes + 4), height = QoiReadWord(bytes + 8);
    if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE) return false;
    if (bytes[12] != 3 && bytes[12] != 4) return false;  // channels
    if (bytes[13] > 1) return false;                     // colour space
    if (pWidth) *pWidth = static_cast<int>(width);
    if (pHeight) *pHeight = static_cast<int>(height);
    return true;
}

namespace {

// A pixel as the 32-bit word stored for it: SDL's ARGB8888, or R, G, B, A bytes in memory order.
template <bool ARGB>
inline uint32_t QoiWord(const QoiPixel& p) {
    // Opaque red is 0xFFFF0000 as ARGB. For bytes in memory order red must come first, which on a
    // little-endian machine means the lowest bits: 0xFF0000FF.
    if constexpr (ARGB)
        return (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
    else if constexpr (std::endian::native == std::endian::little)
        return (uint32_t(p.a) << 24) | (uint32_t(p.b) << 16) | (uint32_t(p.g) << 8) | p.r;
    else
        return (uint32_t(p.r) << 24) | (uint32_t(p.g) << 16) | (uint32_t(p.b) << 8) | p.a;
}

// Runs (most of a page's transparent gaps and flat art) are stored a word at a time, without
// going through the ops per pixel.
template <bool ARGB>
bool QoiDecodeRows(const uint8_t* pIn, const uint8_t* pEnd, int pWidth, int pHeight, uint8_t* pTarget,
                   size_t pPitch) {
    QoiPixel seen[64];
    std::memset(seen, 0, sizeof seen);
    QoiPixel px{0, 0, 0, 255};
    // Set up front because a picture may begin with a run, which stores this word before any other
    // chunk has made one.
    uint32_t word = QoiWord<ARGB>(px);
    size_t run = 0;
    const uint8_t* in = pIn;
    for (int y = 0; y < pHeight; ++y) {
        uint8_t* row = pTarget + size_t(y) * pPitch;
        int x = 0;
        while (x < pWidth) {
            if (run > 0) {
                // A run goes on across rows: with 10 left and 4 pixels to the row's end, 4 are
                // written here and 6 at the start of the next row.
                size_t n = std::min(run, size_t(pWidth - x));
                // memcpy, as the target need not be aligned for 32-bit words.
                for (size_t i = 0; i < n; ++i) std::memcpy(row + size_t(x + int(i)) * 4, &word, 4);
                x += int(n);
                run -= n;
                continue;
            }
            if (in >= pEnd) return false;
            uint8_t op = *in++;
            if (op == QOI_OP_RGB) {
                if (pEnd - in < 3) return false;
                px.r = in[0], px.g = in[1], px.b = in[2];
                in += 3;
            } else if (op == QOI_OP_RGBA) {
                if (pEnd - in < 4) return false;
                px = {in[0], in[1], in[2], in[3]};
                in += 4;
            } else if ((op & QOI_MASK) == QOI_OP_INDEX) {
                // The top two bits are 0, so the op itself is the slot, 0 to 63.
                px = seen[op];
            } else if ((op & QOI_MASK) == QOI_OP_DIFF) {
                // Two bits hold a change of -2 to 1, stored with 2 added. Sums wrap at 256: 0 with
                // a stored 1 becomes 255.
                px.r = static_cast<uint8_t>(px.r + ((op >> 4) & 3) - 2);
                px.g = static_cast<uint8_t>(px.g + ((op >> 2) & 3) - 2);
                px.b = static_cast<uint8_t>(px.b + (op & 3) - 2);
            } else if ((op & QOI_MASK) == QOI_OP_LUMA) {
                if (in >= pEnd) return false;
                uint8_t second = *in++;
                // Green's change is stored with 32 added, and those of red and blue relative to
                // green's with 8 added. For 0xA5 0x9A green changes by 37 - 32 = 5, red by 5 - 8 +
                // 9 = 6 and blue by 5 - 8 + 10 = 7.
                int dg = (op & 0x3f) - 32;
                px.r = static_cast<uint8_t>(px.r + dg - 8 + ((second >> 4) & 0x0f));
                px.g = static_cast<uint8_t>(px.g + dg);
                px.b = static_cast<uint8_t>(px.b + dg - 8 + (second & 0x0f));
            } else {  // QOI_OP_RUN: the previous pixel, 1 to 62 times
                run = size_t(op & 0x3f) + 1;
                seen[QoiHash(px)] = px;  // as every chunk does, the start pixel included
                continue;
            }
            seen[QoiHash(px)] = px;
            word = QoiWord<ARGB>(px);
            std::memcpy(row + size_t(x) * 4, &word, 4);
            ++x;
        }
    }
    // A run may not reach past the last pixel, and every chunk must have been read.
    return run == 0 && in == pEnd;
}

bool QoiDecodePicture(const void* pData, size_t pSize, uint8_t* pTarget, size_t pPitch, bool pArgb) {
    int width = 0, height = 0;
    if (!pTarget || !QoiImage::Size(pData, pSize, &width, &height) || pPitch < size_t(width) * 4) return false;
    const uint8_t* in = static_cast<const uint8_t*>(pData) + QoiImage::HEADER_BYTES;
    const uint8_t* end = static_cast<const uint8_t*>(pData) + pSize;
    // Tested before stepping back from the end, so chunksEnd cannot fall before the first chunk.
    if (size_t(end - in) < sizeof QOI_END) return false;
    // The end marker is cut off the range: its zero bytes would otherwise read as index chunks.
    const uint8_t* chunksEnd = end - sizeof QOI_END;
    if (std::memcmp(chunksEnd, QOI_END, sizeof QOI_END) != 0) return false;
    return pArgb ? QoiDecodeRows<true>(in, chunksEnd, width, height, pTarget, pPitch)
                 : QoiDecodeRows<false>(in, chunksEnd, width, height, pTarget, pPitch);
}

// The encoded bytes are held along with the pixels because Take recognises a picture by comparing
// them in full.
struct QoiAheadPicture {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    std::unique_ptr<uint8_t[]> pixels;  // rows of width * 4 bytes
    int width = 0, height = 0;
    bool argb = false;
    size_t Size() const { return size_t(width) * size_t(height) * 4; }
};

std::vector<QoiAheadPicture>& QoiAheadPictures() {
    static std::vector<QoiAheadPicture> pictures;
    return pictures;
}

}  // namespace

bool QoiImage::DecodeInto(const void* pData, size_t pSize, uint8_t* pTarget, size_t pPitch, bool pArgb) {
    int width = 0, height = 0;
    // Checked before Take, which tests neither the target nor the pitch. Equal bytes mean an equal
    // width, so the pitch that fits here fits a kept picture too.
    if (!pTarget || !Size(pData, pSize, &width, &height) || pPitch < size_t(width) * 4) return false;
    return QoiDecodedAhead::Take(pData, pSize, pTarget, pPitch, pArgb) ||
           QoiDecodePicture(pData, pSize, pTarget, pPitch, pArgb);
}

bool QoiDecodedAhead::Decode(std::shared_ptr<const std::vector<uint8_t>> pBytes, bool pArgb) {
    QoiAheadPicture picture;
    if (!pBytes || !QoiImage::Size(pBytes->data(), pBytes->size(), &picture.width, &picture.height)) return false;
    // Every byte is written by the decode: no zeroing first.
    picture.pixels = std::make_unique_for_overwrite<uint8_t[]>(picture.Size());
    if (!QoiDecodePicture(pBytes->data(), pBytes->size(), picture.pixels.get(), size_t(picture.width) * 4, pArgb))
        return false;
    // Moved only now, as the decode above still reads through pBytes. A picture that fails has not
    // touched the list.
    picture.bytes = std::move(pBytes);
    picture.argb = pArgb;
    QoiAheadPictures().push_back(std::move(picture));
    return true;
}

bool QoiDecodedAhead::Take(const void* pData, size_t pSize, uint8_t* pTarget, size_t pPitch, bool pArgb) {
    auto& pictures = QoiAheadPictures();
    auto it = std::find_if(pictures.begin(), pictures.end(), [&](const QoiAheadPicture& p) {
        // The cheap tests come first, so memcmp runs only on equal lengths. Content counts, not
        // the address: another buffer with the same bytes matches.
        return p.argb == pArgb && p.bytes->size() == pSize && std::memcmp(p.bytes->data(), pData, pSize) == 0;
    });
    if (it == pictures.end()) return false;
    const size_t row = size_t(it->width) * 4;
    // Kept rows lie end to end, while the target's may be further apart, so they are copied one by
    // one and any padding is left alone.
    for (int y = 0; y < it->height; ++y)
        std::memcpy(pTarget + size_t(y) * pPitch, it->pixels.get() + size_t(y) * row, row);
    // A kept picture serves one request; asking again for the same bytes decodes them anew unless
    // it was kept twice.
    pictures.erase(it);
    return true;
}

void QoiDecodedAhead::Clear() { QoiAheadPictures().clear(); }

size_t QoiDecodedAhead::KeptBytes() {
    size_t bytes = 0;
    // Counts the decoded pixels only, not the encoded bytes each entry also holds on to.
    for (const QoiAheadPicture& picture : QoiAheadPictures()) bytes += picture.Size();
    return bytes;
}

std::optional<std::vector<uint8_t>> QoiImage::Encode(const uint8_t* pPixels, int pWidth, int pHeight) {
    // The signs are tested before the casts, which would turn a negative side into a large
    // unsigned one.
    if (!pPixels || pWidth <= 0 || pHeight <= 0 || uint32_t(pWidth) > MAX_SIDE || uint32_t(pHeight) > MAX_SIDE)
        return std::nullopt;
    std::vector<uint8_t> out;
    // A guess of one byte per pixel; a single pixel can take up to five, and the vector then
    // grows.
    out.reserve(HEADER_BYTES + size_t(pWidth) * pHeight + sizeof QOI_END);
    out.insert(out.end(), {'q', 'o', 'i', 'f'});
    QoiWriteWord(out, uint32_t(pWidth));
    QoiWriteWord(out, uint32_t(pHeight));
    out.push_back(4);  // RGBA
    out.push_back(0);  // sRGB with linear alpha

    QoiPixel seen[64];
    std::memset(seen, 0, sizeof seen);
    // The decoder's start pixel as well, so a picture that begins in opaque black begins with a
    // run.
    QoiPixel previous{0, 0, 0, 255};
    unsigned run = 0;
    size_t count = size_t(pWidth) * pHeight;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = pPixels + i * 4;
        QoiPixel px{p[0], p[1], p[2], p[3]};
        if (px == previous) {
            // Written out at the longest length and at the last pixel, where no other pixel
            // follows to end the run. 100 equal pixels become runs of 62 and 38, the bytes 0xfd
            // and 0xe5.
            if (++run == 62 || i + 1 == count) {
                out.push_back(static_cast<uint8_t>(QOI_OP_RUN | (run - 1)));
                run = 0;
            }
            continue;
        }
        // The waiting run comes before the chunk of the pixel that ended it, since the decoder
        // reads them in picture order.
        if (run > 0) {
            out.push_back(static_cast<uint8_t>(QOI_OP_RUN | (run - 1)));
            run = 0;
        }
        unsigned slot = QoiHash(px);
        if (seen[slot] == px) {
            out.push_back(static_cast<uint8_t>(QOI_OP_INDEX | slot));
        } else {
            seen[slot] = px;
            if (px.a == previous.a) {
                // The cast takes the short way round 256: from 255 to 0 is a change of 1, and the
                // decoder's sums wrap back the same way.
                int dr = int8_t(px.r - previous.r), dg = int8_t(px.g - previous.g), db = int8_t(px.b - previous.b);
                int drg = dr - dg, dbg = db - dg;
                if (dr >= -2 && dr <= 1 && dg >= -2 && dg <= 1 && db >= -2 && db <= 1) {
                    out.push_back(static_cast<uint8_t>(QOI_OP_DIFF | ((dr + 2) << 4) | ((dg + 2) << 2) | (db + 2)));
                } else if (dg >= -32 && dg <= 31 && drg >= -8 && drg <= 7 && dbg >= -8 && dbg <= 7) {
                    // Changes of 6, 5 and 7 in red, green and blue give 0xA5, then 1 + 8 and 2 + 8
                    // as 0x9A.
                    out.push_back(static_cast<uint8_t>(QOI_OP_LUMA | (dg + 32)));
                    out.push_back(static_cast<uint8_t>(((drg + 8) << 4) | (dbg + 8)));
                } else {
                    out.insert(out.end(), {QOI_OP_RGB, px.r, px.g, px.b});
                }
            } else {
                // The small chunks and RGB leave alpha as it was, so a new alpha that is not in
                // the table needs all four bytes.
                out.insert(out.end(), {QOI_OP_RGBA, px.r, px.g, px.b, px.a});
            }
        }
        previous = px;
    }
    out.insert(out.end(), QOI_END, QOI_END + sizeof QOI_END);
    return out;
}

}  // namespace Engine
