#pragma once
// The "Quite OK Image" form (QOI): lossless RGBA, decoded in one pass several times faster than a
// PNG. The app's own bundles carry their atlas pages in it; pictures from elsewhere stay PNG.
// Decoding writes straight into the caller's buffer, so a page is never held twice.
#include <cstddef>
#include <cstdint>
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

}  // namespace Engine
