// QOI pictures: the encoder's bytes, lossless round trips through both decoders (the same pixels
// as the PNG of the picture), damaged data refused, bundles whose atlas pages are QOI, and
// pictures decoded ahead.
#include <SDL2/SDL_pixels.h>
#include <SDL2/SDL_surface.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AtlasBuilder.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/ImageDecodes.h"
#include "engine/assets/QoiImage.h"
#include "tests/assets/BundleSamples.h"

using Engine::QoiDecodedAhead;
using Engine::QoiImage;
using Engine::RgbaImage;

namespace {

RgbaImage QoiImageTestFill(int pWidth, int pHeight, const uint8_t (&pRgba)[4]) {
    RgbaImage image(pWidth, pHeight);
    for (size_t i = 0; i < image.pixels.size(); i += 4) std::memcpy(&image.pixels[i], pRgba, 4);
    return image;
}

// Pixels read back from an ARGB8888 surface as R, G, B, A bytes.
std::vector<uint8_t> QoiImageTestSurfaceRgba(SDL_Surface* pSurface) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < pSurface->h; ++y)
        for (int x = 0; x < pSurface->w; ++x) {
            uint32_t word;
            // Rows are found by pitch, since a surface may pad them beyond width * 4. memcpy reads
            // the word without relying on its alignment.
            std::memcpy(&word, static_cast<const uint8_t*>(pSurface->pixels) + size_t(y) * pSurface->pitch + x * 4, 4);
            // Shifting the word gives the same channels on either byte order. For example,
            // 0x80010203 yields 1, 2, 3, 128.
            rgba.insert(rgba.end(), {uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word), uint8_t(word >> 24)});
        }
    return rgba;
}

// Reads the manifest straight through libzip, independently of the bundle reader under test.
// Failure to open the archive or find the entry gives an empty string, which the caller's parse
// then rejects.
std::string QoiImageTestManifest(const std::vector<uint8_t>& pBundle) {
    zip_source_t* source = zip_source_buffer_create(pBundle.data(), pBundle.size(), 0, nullptr);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, nullptr) : nullptr;
    // A successful open hands the source to the archive. After a failed one it still belongs to
    // this function and has to be freed here.
    if (!archive && source) zip_source_free(source);
    std::string text;
    if (zip_file_t* file = archive ? zip_fopen(archive, "manifest.json", 0) : nullptr) {
        char chunk[256];
        // zip_fread returns 0 at the end and a negative number on error, and both end the loop.
        for (zip_int64_t got; (got = zip_fread(file, chunk, sizeof chunk)) > 0;) text.append(chunk, size_t(got));
        zip_fclose(file);
    }
    // Closes the archive without writing anything, and releases the source with it.
    if (archive) zip_discard(archive);
    return text;
}

TEST(QoiImageTest, EncodesTheFormatsOperations) {
    // Start pixel repeated (run), a small step in luma form, then a new alpha (full RGBA).
    RgbaImage image(3, 1);
    const uint8_t PIXELS[] = {0, 0, 0, 255, 1, 2, 3, 255, 1, 2, 3, 128};
    std::memcpy(image.pixels.data(), PIXELS, sizeof PIXELS);
    auto bytes = RgbaImage::EncodeQoi(image, nullptr);
    ASSERT_TRUE(bytes);
    // The 14 header bytes give 3 by 1 pixels and 4 channels. 0xc0 is a run of one, as the first
    // pixel equals the format's opaque black start. The second raises green by 2, too much for the
    // small difference form, so luma is used: 0x80 + (2 + 32) = 0xa2, then red at -1 and blue at
    // +1 relative to green, each plus 8, give 0x79. 0xff introduces the full pixel, and seven
    // zeros and a 1 close the data.
    const std::vector<uint8_t> EXPECTED = {'q', 'o', 'i', 'f', 0, 0, 0, 3, 0, 0, 0, 1, 4, 0,
                                           0xc0, 0xa2, 0x79, 0xff, 1, 2, 3, 0x80, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(*bytes, EXPECTED);
}

TEST(QoiImageTest, PicturesComeBackPixelForPixelAsFromTheirPng) {
    const uint8_t CLEAR[4] = {0, 0, 0, 0}, INK[4] = {12, 200, 7, 255};
    RgbaImage gradient(64, 9);
    for (int y = 0; y < gradient.height; ++y)
        for (int x = 0; x < gradient.width; ++x) {
            uint8_t* p = gradient.At(x, y);
            // One step to the right adds 3 to each colour, which is beyond the small difference
            // form and lands in luma. Blue goes below zero at the left edge and wraps: at x = 0, y
            // = 1 it is -9, stored as 247.
            p[0] = uint8_t(x * 3), p[1] = uint8_t(x * 3 + y), p[2] = uint8_t(x * 3 - y * 9), p[3] = 255;
        }
    // Each case leans on a different part of the encoding. The transparent one has 390 equal
    // pixels, while a single run covers at most 62, so its runs have to be split and rejoined
    // without a gap.
    struct Case {
        const char* name;
        RgbaImage image;
    } cases[] = {
        {"pattern with alpha", QelTest::PatternImage(40, 30, 1)},
        {"one pixel", QelTest::PatternImage(1, 1, 4)},
        {"transparent, runs longer than one op", QoiImageTestFill(130, 3, CLEAR)},
        {"opaque flat", QoiImageTestFill(7, 70, INK)},
        {"gradient (small steps)", gradient},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        auto qoi = RgbaImage::EncodeQoi(c.image, &why);
        ASSERT_TRUE(qoi) << why;
        int w = 0, h = 0;
        // Despite its name, this call has to read the size from a QOI header as well.
        ASSERT_TRUE(Engine::ImageDecodes::PngSize(qoi->data(), qoi->size(), &w, &h));
        EXPECT_EQ(w, c.image.width);
        EXPECT_EQ(h, c.image.height);

        auto decoded = RgbaImage::Decode(*qoi, &why);
        ASSERT_TRUE(decoded) << why;
        EXPECT_EQ(decoded->width, c.image.width);
        EXPECT_EQ(decoded->height, c.image.height);
        EXPECT_EQ(decoded->pixels, c.image.pixels);
        // The PNG of the same picture serves as a second reference, so changing a page's form
        // cannot change what is drawn.
        auto fromPng = RgbaImage::Decode(*RgbaImage::EncodePng(c.image, nullptr), &why);
        ASSERT_TRUE(fromPng) << why;
        EXPECT_EQ(decoded->pixels, fromPng->pixels);

        SDL_Surface* surface = Engine::ImageDecodes::Decode(qoi->data(), qoi->size(), c.name);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->format->format, SDL_PIXELFORMAT_ARGB8888);
        // The surface holds ARGB words while the image holds RGBA bytes, so the pixels are brought
        // into the same order before comparing.
        EXPECT_EQ(QoiImageTestSurfaceRgba(surface), c.image.pixels);
        SDL_FreeSurface(surface);
    }
}

TEST(QoiImageTest, DamagedDataIsRefused) {
    auto good = *RgbaImage::EncodeQoi(QelTest::PatternImage(20, 10, 2), nullptr);
    std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + QoiImage::HEADER_BYTES)});
    cases.push_back({"cut in the middle", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)});
    // The closing marker is 8 bytes long, so all of the pixel data is still there and only the end
    // is missing.
    cases.push_back({"end marker missing", std::vector<uint8_t>(good.begin(), good.end() - 8)});
    auto tail = good;
    tail.push_back(0);
    cases.push_back({"bytes past the end", tail});
    auto huge = good;
    // The width is stored with its highest byte first, so 20 becomes 0x7f000014, or 2130706452. It
    // has to be refused although the pixel data behind it is unchanged.
    huge[4] = 0x7f;  // width near 2^31
    cases.push_back({"side too large", huge});
    auto channels = good;
    // Byte 12 holds the channel count, which the encoder writes as 4.
    channels[12] = 9;
    cases.push_back({"unknown channel count", channels});
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::string why;
        EXPECT_FALSE(RgbaImage::Decode(bytes, &why));
        EXPECT_FALSE(why.empty());
        // The surface path must refuse the same data and return null, not a partly filled surface.
        EXPECT_EQ(Engine::ImageDecodes::Decode(bytes.data(), bytes.size(), name), nullptr);
    }
    EXPECT_FALSE(RgbaImage::EncodeQoi(RgbaImage(), nullptr));
}

TEST(QoiImageTest, BundleWithQoiPagesIsFormatTwoAndDrawsTheSamePixels) {
    Engine::AtlasBuilder builder("Common");
    std::string why;
    ASSERT_TRUE(builder.Add("panel", QelTest::PatternImage(40, 30, 1), {10, 8, 12, 6}, &why)) << why;
    ASSERT_TRUE(builder.Add("coin", QelTest::PatternImage(16, 16, 2), {}, &why)) << why;
    Engine::BuiltAtlas built;
    ASSERT_TRUE(builder.Build(&built, &why)) << why;
    Engine::BundleWriter writer("common", Engine::BundleWriter::PageForm::Qoi);
    ASSERT_TRUE(writer.AddAtlas(built, &why)) << why;
    auto bytes = writer.Build(&why);
    ASSERT_TRUE(bytes) << why;

    auto bundle = Engine::AssetBundle::LoadFromMemory(*bytes, &why);
    ASSERT_TRUE(bundle) << why;
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"atlases/Common/0.qoi", "atlases/Common.json"}));
    // With exceptions turned off, text that cannot be parsed gives a discarded value, so the
    // is_object check covers an empty or broken manifest too.
    auto manifest = nlohmann::json::parse(QoiImageTestManifest(*bytes), nullptr, false);
    ASSERT_TRUE(manifest.is_object());
    EXPECT_EQ(manifest.value("format", 0), 2);
    auto atlas = bundle->GetSpriteAtlas("Common");
    ASSERT_TRUE(atlas);
    ASSERT_NE(atlas->GetSprite("panel"), nullptr);
    // Compares the whole sprite record after the trip through the bundle with the one the builder
    // made.
    EXPECT_EQ(*atlas->GetSprite("panel"), *built.atlas.GetSprite("panel"));
    auto page = bundle->LoadImage(atlas->Pages()[0]);
    ASSERT_TRUE(page);
    // QOI is lossless, so the page must match the built one exactly and needs no tolerance.
    EXPECT_EQ(page->pixels, built.pages[0].pixels);

    // A later format than this app reads is refused as a whole.
    auto later = QelTest::RawZip({{"manifest.json", R"({"format": 3, "name": "n", "assets": []})"}});
    EXPECT_FALSE(Engine::AssetBundle::LoadFromMemory(later, &why));
    EXPECT_NE(why.find("format"), std::string::npos);
}

}  // namespace

// At most one use is made of a picture decoded ahead: the first DecodeInto that asks for the same
// bytes in the same channel order takes it, and later ones decode again. What is kept outlives a
// single call, so the test follows it through KeptBytes.
TEST(QoiImageTest, APictureDecodedAheadIsCopiedOnceForTheSameBytesAndForm) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(*RgbaImage::EncodeQoi(QelTest::PatternImage(9, 7, 3), nullptr));
    auto other = *RgbaImage::EncodeQoi(QelTest::PatternImage(9, 7, 4), nullptr);
    // 36 bytes of pixels and 8 of padding make 44 per row.
    const size_t pitch = 9 * 4 + 8;  // rows wider than the picture, as textures may have
    auto decode = [&](const std::vector<uint8_t>& pBytes, bool pArgb) {
        // The 0xAB fill stays in the padding, so comparing whole buffers also reveals a write past
        // the end of a row.
        std::vector<uint8_t> target(pitch * 7, 0xAB);
        EXPECT_TRUE(QoiImage::DecodeInto(pBytes.data(), pBytes.size(), target.data(), pitch, pArgb));
        return target;
    };
    // Taken before anything is kept, so these are results of ordinary decoding to compare the
    // later ones with.
    const auto argb = decode(*bytes, true), rgba = decode(*bytes, false), otherArgb = decode(other, true);

    ASSERT_TRUE(QoiDecodedAhead::Decode(bytes, true));
    // 252 bytes: the kept pixels are tightly packed, without the target's row padding.
    EXPECT_EQ(QoiDecodedAhead::KeptBytes(), 9u * 7 * 4);
    // Other bytes, or the same bytes in the other form, are decoded as usual and leave it kept.
    EXPECT_EQ(decode(other, true), otherArgb);
    EXPECT_EQ(decode(*bytes, false), rgba);
    EXPECT_EQ(QoiDecodedAhead::KeptBytes(), 9u * 7 * 4);
    // The same bytes in its form take it, with the padding of each row left alone.
    EXPECT_EQ(decode(*bytes, true), argb);
    // Taking the picture gives up its memory. The next decode of the same bytes has to work
    // without it and still give the same result.
    EXPECT_EQ(QoiDecodedAhead::KeptBytes(), 0u);
    EXPECT_EQ(decode(*bytes, true), argb);

    ASSERT_TRUE(QoiDecodedAhead::Decode(bytes, true));
    QoiDecodedAhead::Clear();
    EXPECT_EQ(QoiDecodedAhead::KeptBytes(), 0u);
    // Three bytes fewer damage only the closing marker. That is enough for a refusal, and nothing
    // is kept.
    auto damaged = std::make_shared<const std::vector<uint8_t>>(bytes->begin(), bytes->end() - 3);
    EXPECT_FALSE(QoiDecodedAhead::Decode(damaged, true));
    EXPECT_EQ(QoiDecodedAhead::KeptBytes(), 0u);
}
