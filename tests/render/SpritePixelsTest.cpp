/*
 * Checks that the pixels handed out for a sprite match the picture that was packed, when they are
 * decoded again and what stays valid afterwards. The set-up runs the real asset path in memory:
 * generated images are packed into an atlas, written to a bundle, loaded back and offered to the
 * texture system by a provider. That provider counts its reads, which lets the tests tell a kept
 * result from a fresh decode. One test uses loose files instead of the bundle.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AtlasBuilder.h"
#include "engine/assets/BundleWriter.h"
#include "engine/render/TextureProvider.h"

using namespace Engine;

namespace {

// Every pixel differs from its neighbours and from the other sprites'; alpha varies too.
RgbaImage Pattern(int pWidth, int pHeight, int pSeed) {
    RgbaImage image(pWidth, pHeight);
    for (int y = 0; y < pHeight; ++y)
        for (int x = 0; x < pWidth; ++x) {
            uint8_t* p = image.At(x, y);
            // The cast wraps at 256, which is harmless since the aim is variety: x 39 with seed 1
            // gives 323, stored as 67.
            p[0] = static_cast<uint8_t>(x * 7 + pSeed * 50);
            p[1] = static_cast<uint8_t>(y * 11 + pSeed * 30);
            p[2] = static_cast<uint8_t>((x + y) * 3 + pSeed);
            // The remainder is at most 199, so alpha stays between 56 and 255 and no packed pixel
            // can be mistaken for the transparent result outside a frame.
            p[3] = static_cast<uint8_t>(255 - (x * 13 + y * 5 + pSeed) % 200);
        }
    return image;
}

// Sprites from one loaded bundle's atlases, as the app hands them to the renderer; counts the
// pictures read.
class BundleProvider : public TextureProvider {
public:
    explicit BundleProvider(std::shared_ptr<AssetBundle> pBundle) : _bundle(std::move(pBundle)) {}
    std::optional<SpriteFrame> FindSprite(const std::string& pSprite) override {
        std::string atlasName, frameName;
        // A name that does not split, an unknown atlas and an unknown frame all end in nullopt,
        // which tells the caller this provider has no such sprite.
        if (!SplitSpriteReference(pSprite, &atlasName, &frameName)) return std::nullopt;
        auto atlas = _bundle->GetSpriteAtlas(atlasName);
        const AtlasFrame* frame = atlas ? atlas->GetSprite(frameName) : nullptr;
        if (!frame) return std::nullopt;
        // An atlas can have several pages; the frame's page index picks the picture that its
        // rectangle refers to.
        return SpriteFrame{atlas->Pages()[static_cast<size_t>(frame->page)], frame->x, frame->y, frame->width, frame->height, {}};
    }
    std::optional<std::vector<uint8_t>> LoadPng(const std::string& pTexture) override {
        // Counted before loading, so an attempt that fails counts as well.
        ++*reads;
        return _bundle->LoadBytes(pTexture);
    }
    // Shared so that the fixture can still read the count after the provider has been moved away
    // or removed.
    std::shared_ptr<int> reads = std::make_shared<int>(0);

private:
    std::shared_ptr<AssetBundle> _bundle;
};

class SpritePixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Textures::ClearProviders();
        // This name is the first half of references such as "Toss/hazard"; the bundle's own name
        // is given separately to the writer.
        AtlasBuilder builder("Toss");
        std::string why;
        ASSERT_TRUE(builder.Add("hazard", Pattern(40, 30, 1), {}, &why)) << why;
        ASSERT_TRUE(builder.Add("coin", Pattern(16, 16, 2), {}, &why)) << why;
        BuiltAtlas atlas;
        BundleWriter writer("toss");
        // The && matters: the atlas is handed to the writer after it has been built successfully,
        // and why holds the reason from whichever step failed.
        ASSERT_TRUE(builder.Build(&atlas, &why) && writer.AddAtlas(atlas, &why)) << why;
        auto bytes = writer.Build(&why);
        ASSERT_TRUE(bytes) << why;
        auto bundle = AssetBundle::LoadFromMemory(*bytes, &why);
        ASSERT_NE(bundle, nullptr) << why;
        auto provider = std::make_unique<BundleProvider>(bundle);
        // Taken before the move, after which the local provider pointer is null.
        reads = provider->reads;
        providerId = Textures::AddProvider(std::move(provider));
    }
    void TearDown() override {
        Textures::ClearProviders();
        std::error_code ec;
        // Just the test with loose files sets a folder; for the others there is nothing to remove.
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }

    static void ExpectSame(const SpritePixels& pPixels, const RgbaImage& pPacked) {
        // Sizes are checked first because the loops run over the packed image's extent. A failed
        // assertion here leaves this helper, not the calling test.
        ASSERT_EQ(pPixels.width(), pPacked.width);
        ASSERT_EQ(pPixels.height(), pPacked.height);
        for (int y = 0; y < pPacked.height; ++y)
            for (int x = 0; x < pPacked.width; ++x) {
                const uint8_t* p = pPacked.At(x, y);
                ASSERT_EQ(pPixels.At(x, y), (SpritePixels::Rgba{p[0], p[1], p[2], p[3]})) << x << "," << y;
            }
    }

    std::shared_ptr<int> reads;
    int providerId = 0;
    std::filesystem::path folder;
};

TEST_F(SpritePixelsTest, ASpriteGivesThePixelsPackedIntoItsAtlas) {
    ExpectSame(Textures::Pixels("Toss/hazard"), Pattern(40, 30, 1));
    ExpectSame(Textures::Pixels("Toss/coin"), Pattern(16, 16, 2));
    // Only the frames are kept, not the page they were cut from.
    EXPECT_EQ(Textures::KeptPixelBytes(), size_t(40 * 30 + 16 * 16) * 4);
}

TEST_F(SpritePixelsTest, UnknownSpritesGiveAnEmptyResult) {
    // Covers a missing frame in a known atlas, a missing atlas, and names without an atlas part.
    for (const char* name : {"Toss/nothing", "Elsewhere/coin", "coin", ""}) {
        SpritePixels pixels = Textures::Pixels(name);
        EXPECT_TRUE(pixels.empty()) << name;
        EXPECT_FALSE(pixels) << name;
        EXPECT_EQ(pixels.width(), 0) << name;
        EXPECT_EQ(pixels.At(0, 0), SpritePixels::Rgba{}) << name;
    }
}

TEST_F(SpritePixelsTest, PlacesOutsideTheFrameAreTransparent) {
    SpritePixels pixels = Textures::Pixels("Toss/coin");
    ASSERT_FALSE(pixels.empty());
    // Valid places run from 0 to 15 both ways. In row order (16, 0) would be the same index as (0,
    // 1), so checking the index alone would not be enough.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {16, 0}, {0, 16}, {16, 16}, {-100000, 100000}}) {
        EXPECT_FALSE(pixels.Contains(x, y)) << x << "," << y;
        EXPECT_EQ(pixels.At(x, y), SpritePixels::Rgba{}) << x << "," << y;
    }
    EXPECT_TRUE(pixels.Contains(15, 15));
    // The pattern gives alpha 255 - 272 % 200 = 183 here, so the last pixel inside is clearly not
    // the transparent result.
    EXPECT_NE(pixels.At(15, 15).a, 0);
}

TEST_F(SpritePixelsTest, DecodedOnceUntilPicturesChange) {
    EXPECT_EQ(*reads, 0);  // nothing is decoded before it is asked for
    SpritePixels first = Textures::Pixels("Toss/hazard");
    // The second request is answered from the kept pixels, so the read count stays at one.
    Textures::Pixels("Toss/hazard");
    EXPECT_EQ(*reads, 1);
    Textures::Invalidate();
    // Invalidating drops the kept pixels at once rather than at the next request.
    EXPECT_EQ(Textures::KeptPixelBytes(), 0u);
    Textures::Pixels("Toss/hazard");
    EXPECT_EQ(*reads, 2);
    // The bundle goes: its sprites are unknown, but pixels already handed out stay whole.
    Textures::RemoveProvider(providerId);
    EXPECT_TRUE(Textures::Pixels("Toss/hazard").empty());
    // The earlier result does not depend on the cache or on the provider, both of which have let
    // go of the sprite by now.
    ExpectSame(first, Pattern(40, 30, 1));
    Textures::ReleasePixels();
    EXPECT_EQ(Textures::KeptPixelBytes(), 0u);
}

TEST_F(SpritePixelsTest, BuiltInPicturesGiveTheirWholePicture) {
    // Stored in the fixture before anything is written, so TearDown removes it even if an
    // assertion ends the test early.
    folder = std::filesystem::temp_directory_path() / ("qel_pixels_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "Launch");
    std::string why;
    auto png = RgbaImage::EncodePng(Pattern(12, 9, 3), &why);
    ASSERT_TRUE(png) << why;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // provider looks for it.
    std::ofstream(folder / "Launch" / "mark.png", std::ios::binary).write(reinterpret_cast<const char*>(png->data()),
                                                                        static_cast<std::streamsize>(png->size()));
    Textures::AddProvider(std::make_unique<FolderAtlasProvider>(folder.string()));
    // With no frame table beside it, the picture as a whole is the sprite.
    ExpectSame(Textures::Pixels("Launch/mark"), Pattern(12, 9, 3));
}

}  // namespace
