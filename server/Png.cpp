/*
 * Draws a striped picture in the given colour and packs it as a PNG in memory. The pixel rows are
 * built first, zlib compresses them in one go, and Put32 and Chunk wrap the result in the
 * signature and the three chunks a plain PNG needs. Equal arguments draw equal pixels; an empty
 * string means that compression failed.
 */
#include "server/Png.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace QelServer {

namespace {

// PNG numbers are big-endian: 512 becomes 00 00 02 00.
void Put32(std::string& pOut, uint32_t pValue) {
    for (int shift = 24; shift >= 0; shift -= 8) pOut.push_back(static_cast<char>((pValue >> shift) & 0xFF));
}

// The length counts the data alone, while the CRC covers type and data.
void Chunk(std::string& pOut, const char* pType, const std::string& pData) {
    Put32(pOut, static_cast<uint32_t>(pData.size()));
    std::string body = std::string(pType, 4) + pData;
    pOut += body;
    Put32(pOut, static_cast<uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

}  // namespace

std::string MakePlaceholderPng(const std::string& pPath, const std::string& pColour) {
    int width = 512, height = 512;
    // "header" wins over "tile" when a path holds both; neither gives 256 x 256.
    if (pPath.find("header") != std::string::npos)
        width = 1024, height = 400;
    else if (pPath.find("tile") == std::string::npos)
        width = 256, height = 256;
    // This grey stays when pColour is not seven characters starting with #.
    int base[3] = {0x80, 0x80, 0x80};
    if (pColour.size() == 7 && pColour[0] == '#')
        for (int i = 0; i < 3; ++i) base[i] = Hex(pColour[1 + 2 * i]) * 16 + Hex(pColour[2 + 2 * i]);

    // A vertical gradient with diagonal stripes and a light frame, row filter "none".
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
    int frame = std::max(4, width / 64);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        // From 1.15 at the top to about 0.70 at the bottom: outside the darker stripes, a channel
        // of 128 goes from 147 to 89.
        float shade = 1.15f - 0.45f * static_cast<float>(y) / static_cast<float>(height);
        for (int x = 0; x < width; ++x) {
            bool edge = x < frame || y < frame || x >= width - frame || y >= height - frame;
            bool stripe = ((x + y) / 24) % 2 == 0;
            for (int c = 0; c < 3; ++c) {
                float v = static_cast<float>(base[c]) * shade * (stripe ? 1.0f : 0.9f);
                // Keeps a quarter of the distance to white: 128 gives 223.
                if (edge) v = 255.0f - (255.0f - static_cast<float>(base[c])) * 0.25f;
                raw.push_back(static_cast<unsigned char>(std::clamp(v, 0.0f, 255.0f)));
            }
        }
    }
    // compress2 needs room for the worst case and then sets packedSize to the length used.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
        return "";
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    Put32(header, static_cast<uint32_t>(width));
    Put32(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    return png;
}

}  // namespace QelServer
