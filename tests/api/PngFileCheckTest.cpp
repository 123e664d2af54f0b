// Downloaded pictures are checked whole without a decode: what passes is a PNG the texture can
// be made from, with its size; anything cut off or damaged is named as such.
#include <gtest/gtest.h>

#include <functional>

#include "app/net/PngFileCheck.h"
#include "engine/assets/RgbaImage.h"

using namespace Obrin::QELWorld;

namespace {

// Encodes a 7 by 3 picture, changes a fresh copy of the file in one way per case and compares the
// verdict of the check. The size is compared only for a whole file; for the others the verdict
// must have a text. An encoding that fails gives an empty vector, which the size assertion in the
// test stops.
std::vector<uint8_t> SmallPng() {
    Engine::RgbaImage image;
    image.width = 7;
    image.height = 3;
    image.pixels.assign(size_t(7) * 3 * 4, 0x5a);
    auto png = Engine::RgbaImage::EncodePng(image, nullptr);
    return png ? *png : std::vector<uint8_t>{};
}

TEST(PngFileCheckTest, AWholeFilePassesWithItsSizeAndEveryFaultIsNamed) {
    const std::vector<uint8_t> png = SmallPng();
    // The cases below index byte 19, byte 33 and 20 bytes from the end, so the file must be long
    // enough for all of them.
    ASSERT_GT(png.size(), 40u);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        PngFileCheck expected;
    };
    // A PNG starts with an 8-byte signature and a 25-byte header chunk, so cutting at 33 leaves
    // just those. The width is big-endian in bytes 16 to 19; flipping the low bit of byte 19 turns
    // 7 into 6, and the chunk's checksum no longer fits. The end chunk takes 12 bytes and the
    // checksum before it 4, so 20 from the end lies in the image data.
    const Case cases[] = {
        {"as encoded", [](auto&) {}, PngFileCheck::Whole},
        {"empty", [](auto& b) { b.clear(); }, PngFileCheck::NotPng},
        {"another format", [](auto& b) { b[1] = 'J'; }, PngFileCheck::NotPng},
        {"a pixel data byte changed", [](auto& b) { b[b.size() - 20] ^= 0x01; }, PngFileCheck::Damaged},
        {"the width changed", [](auto& b) { b[19] ^= 0x01; }, PngFileCheck::Damaged},
        {"cut in the last chunk", [](auto& b) { b.erase(b.end() - 3, b.end()); }, PngFileCheck::CutOff},
        {"cut after the header", [](auto& b) { b.erase(b.begin() + 33, b.end()); }, PngFileCheck::CutOff},
        {"bytes after the end", [](auto& b) { b.push_back(0); }, PngFileCheck::Damaged},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = png;
        c.change(bytes);
        int width = 0, height = 0;
        EXPECT_EQ(CheckPngFile(bytes, &width, &height), c.expected) << c.what;
        if (c.expected == PngFileCheck::Whole) {
            EXPECT_EQ(width, 7) << c.what;
            EXPECT_EQ(height, 3) << c.what;
        } else {
            EXPECT_FALSE(PngFileCheckText(c.expected).empty()) << c.what;
        }
    }
}

}  // namespace
