#pragma once
// The "Quite OK Image" form (QOI): lossless RGBA, decoded in one pass several times faster than a
// PNG. The app's own bundles carry their atlas pages in it; pictures from elsewhere stay PNG.
// Decoding writes straight into the caller's buffer, so a page is never held twice.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Engine {

class QoiImage {
public:
    static constexpr size_t HEADER_BYTES = 14;
    // Larger sides are refused before anything is allocated on a damaged header.
    static constexpr uint32_t MAX_SIDE = 16384;

    // True when the bytes start with a QOI header; the size read from it.
    static bool Size(const void* pData, size_t pSize, int* pWidth, int* pHeight);
    // Decodes into pTarget (rows pPitch bytes apart, at least width * 4 each). pArgb writes each
    // pixel as a native-endian 0xAARRGGBB word (SDL's ARGB8888), else as R, G, B, A bytes. False
    // when the data runs out or ends wrong; the target's content is then undefined.
    static bool DecodeInto(const void* pData, size_t pSize, uint8_t* pTarget, size_t pPitch, bool pArgb);
    // pPixels: width * height * 4 bytes, R, G, B, A, rows top to bottom.
    static std::optional<std::vector<uint8_t>> Encode(const uint8_t* pPixels, int pWidth, int pHeight);
};

// Pictures decoded before the frame that needs them (in a frame that waits for a reply anyway):
// DecodeInto asked for the same bytes in the same pixel form copies the kept pixels instead of
// decoding, once, and lets them go. Kept pictures are matched by their whole bytes, so a picture
// that changed meanwhile is decoded as usual. One thread, like the renderer that asks.
class QoiDecodedAhead {
public:
    // Decodes now and keeps the pixels; false for bytes that are no whole QOI picture.
    static bool Decode(std::shared_ptr<const std::vector<uint8_t>> pBytes, bool pArgb);
    // Copies the pixels kept for exactly these bytes into pTarget and forgets them; false when
    // none are kept.
    static bool Take(const void* pData, size_t pSize, uint8_t* pTarget, size_t pPitch, bool pArgb);
    static void Clear();
    static size_t KeptBytes();
};

}  // namespace Engine
