#pragma once
// Pixels as 8-bit R, G, B, A bytes, rows top to bottom, and their PNG or QOI form. Decoding
// accepts QOI and whatever SDL_image reads; encoding writes either with alpha.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes

    RgbaImage() = default;
    RgbaImage(int pWidth, int pHeight)
        : width(pWidth), height(pHeight), pixels(size_t(pWidth) * pHeight * 4, 0) {}

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    uint8_t* At(int pX, int pY) { return pixels.data() + (size_t(pY) * width + pX) * 4; }
    const uint8_t* At(int pX, int pY) const { return pixels.data() + (size_t(pY) * width + pX) * 4; }

    static std::optional<RgbaImage> Decode(const uint8_t* pData, size_t pSize, std::string* pError);
    static std::optional<RgbaImage> Decode(const std::vector<uint8_t>& pData, std::string* pError) {
        return Decode(pData.data(), pData.size(), pError);
    }
    static std::optional<std::vector<uint8_t>> EncodePng(const RgbaImage& pImage, std::string* pError);
    static std::optional<std::vector<uint8_t>> EncodeQoi(const RgbaImage& pImage, std::string* pError);
};

}  // namespace Engine
