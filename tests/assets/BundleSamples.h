#pragma once
// Sample content for the bundle tests: images with recognisable pixels, a bundle built with
// the packer's writer, and raw zip archives for the broken cases.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/RgbaImage.h"

namespace QelTest {

// Every pixel differs from its neighbours and from other seeds' pixels; alpha varies too.
Engine::RgbaImage PatternImage(int pWidth, int pHeight, int pSeed);

// A bundle named pName with the atlas "Common" (sprites "rounded_panel" 40x30 with a border,
// "coin" 16x16, "Button(Clone)" 8x12) and the assets "texts/Hello.txt" and "sounds/click.ogg".
std::vector<uint8_t> SampleBundle(const std::string& pName, const std::string& pHello = "hello, bundle");

// A zip archive holding exactly these entries.
std::vector<uint8_t> RawZip(const std::vector<std::pair<std::string, std::string>>& pEntries);

inline std::string AsText(const std::vector<uint8_t>& pBytes) {
    return std::string(pBytes.begin(), pBytes.end());
}
inline std::vector<uint8_t> AsBytes(const std::string& pText) {
    return std::vector<uint8_t>(pText.begin(), pText.end());
}

}  // namespace QelTest
