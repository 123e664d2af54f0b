/*
 * Walks a PNG held in memory chunk by chunk, comparing lengths and checksums without unpacking any
 * pixels. CheckPngFile stops at the first fault and returns its kind, which PngFileCheckText turns
 * into words. The size is written as soon as the IHDR passes, so a later fault can leave it set:
 * rely on it only with Whole.
 */
#include "app/net/PngFileCheck.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

namespace Obrin::QELWorld {

namespace {

// Reflected CRC-32 with one table lookup per byte; the table is built once, on the first call.
uint32_t PngChunkCrc(const uint8_t* pData, size_t pSize) {
    static const auto TABLE = [] {
        std::array<uint32_t, 256> table{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < pSize; ++i) crc = TABLE[(crc ^ pData[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

uint32_t PngBigEndianWord(const uint8_t* pData) {
    return uint32_t(pData[0]) << 24 | uint32_t(pData[1]) << 16 | uint32_t(pData[2]) << 8 | pData[3];
}

}  // namespace

PngFileCheck CheckPngFile(const std::vector<uint8_t>& pBytes, int* pWidth, int* pHeight) {
    static constexpr uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (pBytes.size() < sizeof(SIGNATURE) || !std::equal(std::begin(SIGNATURE), std::end(SIGNATURE), pBytes.begin()))
        return PngFileCheck::NotPng;
    size_t at = sizeof(SIGNATURE);
    bool first = true;
    // A chunk: length, type, data, CRC of type and data.
    while (pBytes.size() - at >= 12) {
        const uint8_t* chunk = pBytes.data() + at;
        uint32_t length = PngBigEndianWord(chunk);
        // The loop condition keeps this subtraction from wrapping. With 20 bytes left, a length of
        // 8 just fits and 9 is cut off.
        if (length > pBytes.size() - at - 12) return PngFileCheck::CutOff;
        if (PngChunkCrc(chunk + 4, size_t(length) + 4) != PngBigEndianWord(chunk + 8 + length))
            return PngFileCheck::Damaged;
        std::string_view type(reinterpret_cast<const char*>(chunk + 4), 4);
        if (first) {
            if (type != "IHDR" || length < 8) return PngFileCheck::Damaged;
            // A value of 2^31 or more turns negative in the cast, so the test below refuses it
            // along with zero.
            int width = static_cast<int>(PngBigEndianWord(chunk + 8));
            int height = static_cast<int>(PngBigEndianWord(chunk + 12));
            if (width <= 0 || height <= 0) return PngFileCheck::Damaged;
            *pWidth = width;
            *pHeight = height;
            first = false;
        }
        at += 12 + size_t(length);
        // Bytes after the IEND make the file Damaged; running out of chunks before one gives
        // CutOff.
        if (type == "IEND") return at == pBytes.size() ? PngFileCheck::Whole : PngFileCheck::Damaged;
    }
    return PngFileCheck::CutOff;
}

std::string PngFileCheckText(PngFileCheck pCheck) {
    switch (pCheck) {
        case PngFileCheck::Whole: return "";
        case PngFileCheck::NotPng: return "not a PNG file";
        case PngFileCheck::Damaged: return "damaged PNG file";
        case PngFileCheck::CutOff: return "cut-off PNG file";
    }
    return "";
}

}  // namespace Obrin::QELWorld
