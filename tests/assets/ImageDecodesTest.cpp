// The process's tally of decoded pictures and the PNG header read that spares a decode.
#include <SDL2/SDL_surface.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/assets/ImageDecodes.h"
#include "engine/assets/RgbaImage.h"

using Engine::ImageDecodes;
using Engine::RgbaImage;

namespace {

// Makes pictures that differ by shade. The bytes count upwards and wrap at 256: a 3x2 picture has
// 24 of them, so shade 10 gives 10 to 33 and shade 90 gives 90 to 113.
std::vector<uint8_t> ImageDecodesTestPng(int pWidth, int pHeight, uint8_t pShade) {
    RgbaImage image(pWidth, pHeight);
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(pShade + i);
    std::string error;
    auto png = RgbaImage::EncodePng(image, &error);
    EXPECT_TRUE(png) << error;
    return png ? *png : std::vector<uint8_t>{};
}

TEST(ImageDecodesTest, CountsEachPictureByItsBytesAndNamesTheRepeatedOnes) {
    // The tally belongs to the whole process, so decodes made by earlier tests would otherwise be
    // counted here.
    ImageDecodes::Reset();
    auto red = ImageDecodesTestPng(3, 2, 10), blue = ImageDecodesTestPng(3, 2, 90);
    EXPECT_EQ(ImageDecodes::Summary(), "[Assets] pictures decoded: 0 (0 pictures, none more than once)");

    ASSERT_TRUE(RgbaImage::Decode(red, nullptr));
    ASSERT_TRUE(RgbaImage::Decode(blue, nullptr));
    EXPECT_EQ(ImageDecodes::Total(), 2u);
    EXPECT_EQ(ImageDecodes::Pictures(), 2u);
    EXPECT_TRUE(ImageDecodes::Repeated().empty());
    EXPECT_EQ(ImageDecodes::Summary(), "[Assets] pictures decoded: 2 (2 pictures, none more than once)");

    // The same bytes again, under a name and through the surface call, are the same picture.
    SDL_Surface* surface = ImageDecodes::Decode(red.data(), red.size(), "Launch/red");
    ASSERT_NE(surface, nullptr);
    SDL_FreeSurface(surface);
    ASSERT_TRUE(RgbaImage::Decode(red, nullptr));
    // Red was decoded once at the start, once through the surface call and once more after it.
    // With blue's single decode that makes a total of 4 for 2 pictures.
    EXPECT_EQ(ImageDecodes::Of(red.data(), red.size()), 3u);
    EXPECT_EQ(ImageDecodes::Of(blue.data(), blue.size()), 1u);
    EXPECT_EQ(ImageDecodes::Total(), 4u);
    EXPECT_EQ(ImageDecodes::Pictures(), 2u);
    // The first decode of red carried no name, and the later "Launch/red" does not replace that
    // label.
    EXPECT_EQ(ImageDecodes::Repeated(), std::vector<std::string>{"(unnamed) x3"});
    EXPECT_EQ(ImageDecodes::Summary(), "[Assets] pictures decoded: 4 (2 pictures, decoded again: (unnamed) x3)");

    // Bytes that are no picture cost a decode attempt all the same; no bytes cost nothing.
    const uint8_t junk[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(ImageDecodes::Decode(junk, sizeof junk, "junk"), nullptr);
    EXPECT_EQ(ImageDecodes::Decode(nullptr, 0, "none"), nullptr);
    EXPECT_EQ(ImageDecodes::Total(), 5u);

    ImageDecodes::Reset();
    EXPECT_EQ(ImageDecodes::Total(), 0u);
    EXPECT_EQ(ImageDecodes::Of(red.data(), red.size()), 0u);
}

TEST(ImageDecodesTest, PngSizeReadsTheHeaderWithoutDecoding) {
    ImageDecodes::Reset();
    auto png = ImageDecodesTestPng(7, 5, 0);
    int w = 0, h = 0;
    ASSERT_TRUE(ImageDecodes::PngSize(png.data(), png.size(), &w, &h));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(ImageDecodes::Total(), 0u);

    // In a PNG the width is at bytes 16 to 19 and the height at 20 to 23, so 20 bytes end just
    // before the height.
    std::vector<uint8_t> truncated(png.begin(), png.begin() + 20);
    std::vector<uint8_t> notPng = png;
    // Breaks the signature, whose second byte is 'P'.
    notPng[1] = 'X';
    std::vector<uint8_t> zeroWide = png;
    // Sets the width to 0 and leaves the rest of the header intact.
    std::memset(zeroWide.data() + 16, 0, 4);
    for (const auto* bytes : {&truncated, &notPng, &zeroWide}) {
        // The -1 shows whether a refused header still wrote a size: w must come back unchanged.
        w = h = -1;
        EXPECT_FALSE(ImageDecodes::PngSize(bytes->data(), bytes->size(), &w, &h));
        EXPECT_EQ(w, -1);
    }
    EXPECT_FALSE(ImageDecodes::PngSize(nullptr, 0, &w, &h));
}

}  // namespace
