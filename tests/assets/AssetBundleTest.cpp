// Bundles written by the packer's writer and read back; broken bundle files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AtlasBuilder.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/RgbaImage.h"
#include "tests/assets/BundleSamples.h"
#include "tests/support/TempFolder.h"

using Engine::AssetBundle;
using QelTest::AsBytes;

namespace {

// Builds bundles in memory or on disk, loads them through AssetBundle and compares names, bytes,
// text and atlas frames with what went in. The sample bundle gives the good input; hand-made zips,
// cut files and a changed byte give the bad input. Structural faults must stop the load with a
// message that names the cause, while damage inside one asset shows only when that asset is read.
// The writer's own refusals of names are checked as well.
TEST(AssetBundleTest, WrittenBundleReadsBackWhole) {
    std::string why;
    auto bundle = AssetBundle::LoadFromMemory(QelTest::SampleBundle("common"), &why);
    ASSERT_TRUE(bundle) << why;
    EXPECT_EQ(bundle->Name(), "common");
    // The order counts here, and it is not plain byte order: '.' sorts before '/', which would put
    // Common.json ahead of Common/0.png.
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"atlases/Common/0.png", "atlases/Common.json", "texts/Hello.txt",
                                        "sounds/click.ogg"}));
    EXPECT_EQ(bundle->LoadText("texts/Hello.txt"), "hello, bundle");
    // The length is given because the data holds a zero byte; without it the expected string would
    // end after "OggS".
    EXPECT_EQ(QelTest::AsText(*bundle->LoadBytes("sounds/click.ogg")),
              std::string("OggS\0\x02 not really audio", 22));
    EXPECT_EQ(bundle->GetAtlasNames(), std::vector<std::string>{"Common"});
}

struct LookupCase {
    const char* name;
    bool found;
};

TEST(AssetBundleTest, AssetsAreFoundByFullOrShortName) {
    auto bundle = AssetBundle::LoadFromMemory(QelTest::SampleBundle("common"), nullptr);
    ASSERT_TRUE(bundle);
    // A name matches as a full path, as a file name or as a file name without its extension,
    // whatever the case of the letters. A folder, the manifest, an empty name or a right stem with
    // the wrong extension finds nothing.
    const LookupCase CASES[] = {
        {"texts/Hello.txt", true}, {"Hello", true},          {"hello", true},
        {"HELLO.TXT", true},       {"click", true},          {"Common", true},
        {"texts/hello.txt", true}, {"missing", false},       {"", false},
        {"texts", false},          {"manifest.json", false}, {"Hello.ogg", false},
    };
    for (const LookupCase& item : CASES) {
        SCOPED_TRACE(item.name);
        // Contains and LoadBytes have to agree for each name, so a caller may test with one and
        // read with the other.
        EXPECT_EQ(bundle->Contains(item.name), item.found);
        EXPECT_EQ(bundle->LoadBytes(item.name).has_value(), item.found);
    }
    EXPECT_FALSE(bundle->LoadText("missing").has_value());
    // The asset exists but does not decode as an image, which gives an empty result just as a
    // missing name does.
    EXPECT_FALSE(bundle->LoadImage("texts/Hello.txt").has_value());
}

TEST(AssetBundleTest, AtlasFramesPointAtTheirPixels) {
    auto bundle = AssetBundle::LoadFromMemory(QelTest::SampleBundle("common"), nullptr);
    ASSERT_TRUE(bundle);
    auto atlas = bundle->GetSpriteAtlas("Common");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(bundle->GetSpriteAtlas("WorldMap"), nullptr);
    EXPECT_EQ(atlas->GetSpriteNames(), (std::vector<std::string>{"Button(Clone)", "coin", "rounded_panel"}));
    const Engine::AtlasFrame* panel = atlas->GetSprite("rounded_panel");
    ASSERT_NE(panel, nullptr);
    // Four different widths, so that two swapped sides would be noticed.
    EXPECT_EQ(panel->border, (Engine::SpriteBorder{10, 8, 12, 6}));
    EXPECT_TRUE(atlas->GetSprite("coin")->border.IsZero());

    // A frame holds only an index; the atlas turns it into a page name, and the bundle loads the
    // image under that name.
    auto page = bundle->LoadImage(atlas->Pages()[panel->page]);
    ASSERT_TRUE(page);
    // Must have the size and seed that the sample bundle uses for rounded_panel, or the pixels
    // below will not match.
    Engine::RgbaImage expected = QelTest::PatternImage(40, 30, 1);
    // Compares the four RGBA bytes of each pixel at the frame's offset within the page, and stops
    // at the first difference.
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            ASSERT_EQ(0, std::memcmp(page->At(panel->x + x, panel->y + y), expected.At(x, y), 4))
                << x << "," << y;
}

TEST(AssetBundleTest, UnloadLetsGoButKeepsWhatWasTaken) {
    auto bundle = AssetBundle::LoadFromMemory(QelTest::SampleBundle("common"), nullptr);
    ASSERT_TRUE(bundle);
    auto atlas = bundle->GetSpriteAtlas("Common");
    auto text = bundle->LoadText("Hello");
    // The atlas and the text were taken before this call and have to outlive it; the bundle itself
    // keeps its name but answers every lookup below as if it were empty.
    bundle->Unload(true);
    EXPECT_FALSE(bundle->IsLoaded());
    EXPECT_EQ(bundle->Name(), "common");
    EXPECT_FALSE(bundle->Contains("Hello"));
    EXPECT_FALSE(bundle->LoadBytes("Hello").has_value());
    EXPECT_TRUE(bundle->GetAllAssetNames().empty());
    EXPECT_EQ(bundle->GetSpriteAtlas("Common"), nullptr);
    ASSERT_TRUE(atlas);
    EXPECT_NE(atlas->GetSprite("coin"), nullptr);
    EXPECT_EQ(text, "hello, bundle");
    bundle->Unload();  // twice is harmless
}

TEST(AssetBundleTest, SameContentBuildsTheSameBytes) {
    // Two separate builds must agree byte for byte, so nothing that changes from run to run may
    // enter the file. The second check shows that a changed text does alter the bytes.
    EXPECT_EQ(QelTest::SampleBundle("common"), QelTest::SampleBundle("common"));
    EXPECT_NE(QelTest::SampleBundle("common"), QelTest::SampleBundle("common", "other text"));
}

TEST(AssetBundleTest, FilesRoundTripAndMissingFilesSaySo) {
    QelTest::TempFolder folder;
    Engine::BundleWriter writer("audio");
    std::string why;
    ASSERT_TRUE(writer.AddAsset("music/theme.ogg", AsBytes("not much of a tune"), &why));
    ASSERT_TRUE(writer.WriteFile(folder.File("out/audio.bundle"), &why)) << why;
    auto bundle = AssetBundle::LoadFromFile(folder.File("out/audio.bundle"), &why);
    ASSERT_TRUE(bundle) << why;
    EXPECT_EQ(bundle->Name(), "audio");
    // The short name drops both the folder and the .ogg ending, and LoadText returns the bytes
    // whatever the extension is.
    EXPECT_EQ(bundle->LoadText("theme"), "not much of a tune");
    EXPECT_TRUE(bundle->GetAtlasNames().empty());

    EXPECT_FALSE(AssetBundle::LoadFromFile(folder.File("absent.bundle"), &why));
    // The message has to name the file that could not be opened.
    EXPECT_NE(why.find("absent.bundle"), std::string::npos) << why;
}

TEST(BundleWriterTest, UnsafeOrDuplicateNamesAreRefused) {
    Engine::BundleWriter writer("common");
    std::string why;
    // Refused are the empty name, the manifest's own name, absolute paths, "." and ".." segments,
    // empty segments, backslashes and a trailing slash. "a/../b.png" is refused even though it
    // would resolve to a plain "b.png".
    for (const char* name : {"", "manifest.json", "/etc/passwd", "../up.png", "a/../b.png", "a//b.png",
                             "a\\b.png", "dir/", "./a.png"})
        EXPECT_FALSE(writer.AddAsset(name, AsBytes("x"), &why)) << name;
    EXPECT_TRUE(writer.AddAsset("a/b.png", AsBytes("x"), &why));
    // The name alone decides: different bytes do not make a second entry acceptable.
    EXPECT_FALSE(writer.AddAsset("a/b.png", AsBytes("y"), &why));
    // The constructor takes an empty bundle name without complaint; the refusal comes from Build.
    EXPECT_FALSE(Engine::BundleWriter("").Build(&why));
}

// One input that must not load, with a piece of text its error message has to contain.
struct BrokenCase {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* mentions;
};

// Takes a copy and keeps the first half. A zip has its directory at the end, so the cut removes
// what a reader needs first.
std::vector<uint8_t> Truncated(std::vector<uint8_t> pBytes) {
    pBytes.resize(pBytes.size() / 2);
    return pBytes;
}

TEST(AssetBundleTest, BrokenBundlesAreAClearError) {
    // Left open inside the assets array, so each case that uses it must add its own entries and
    // close both the array and the object.
    const std::string MANIFEST = R"({"format": 1, "name": "n", "assets": [)";
    // The cases go inwards: the zip, the manifest, its fields, the listed assets, the atlas table
    // and last the atlas pages. Each is sound up to the layer it breaks, so the expected word
    // shows which check refused it. A missing asset or page is therefore found at load time, not
    // at first use.
    const BrokenCase CASES[] = {
        {"empty", {}, "empty"},
        {"not a zip", AsBytes("this is certainly not a zip archive, it is just text"), "not a bundle"},
        {"truncated", Truncated(QelTest::SampleBundle("common")), "not a bundle"},
        {"no manifest", QelTest::RawZip({{"readme.txt", "hi"}}), "no manifest"},
        {"manifest not JSON", QelTest::RawZip({{"manifest.json", "{{{"}}), "manifest"},
        {"manifest of another format",
         QelTest::RawZip({{"manifest.json", R"({"format": 9, "name": "n", "assets": []})"}}), "format"},
        {"manifest without name", QelTest::RawZip({{"manifest.json", R"({"format": 1, "assets": []})"}}),
         "name"},
        {"listed asset missing", QelTest::RawZip({{"manifest.json", MANIFEST + R"("gone.png"]})"}}),
         "gone.png"},
        {"atlas table missing",
         QelTest::RawZip(
             {{"manifest.json", MANIFEST + R"(], "atlases": {"Common": "atlases/Common.json"}})"}}),
         "Common"},
        {"atlas table broken",
         QelTest::RawZip({{"manifest.json", MANIFEST + R"("t.json"], "atlases": {"Common": "t.json"}})"},
                          {"t.json", "{\"format\": 1}"}}),
         "Common"},
        {"atlas page missing",
         QelTest::RawZip(
             {{"manifest.json", MANIFEST + R"("t.json"], "atlases": {"Common": "t.json"}})"},
              {"t.json", R"({"format": 1, "name": "Common", "pages": ["p.png"], "frames": {}})"}}),
         "p.png"},
    };
    for (const BrokenCase& item : CASES) {
        SCOPED_TRACE(item.what);
        // Fresh for each case, so an earlier message cannot satisfy the check.
        std::string why;
        EXPECT_FALSE(AssetBundle::LoadFromMemory(item.bytes, &why));
        EXPECT_NE(why.find(item.mentions), std::string::npos) << why;
    }
}

TEST(AssetBundleTest, DamagedAssetDataReadsAsMissing) {
    std::string payload(4000, 'p');
    Engine::BundleWriter writer("common");
    std::string why;
    ASSERT_TRUE(writer.AddAsset("big.png", AsBytes(payload), &why));  // stored as it is
    auto bytes = writer.Build(&why);
    ASSERT_TRUE(bytes);
    // The payload can be found in the archive only because it is stored uncompressed; deflated, a
    // run of 4000 equal letters would not appear like this.
    auto at = std::search(bytes->begin(), bytes->end(), payload.begin(), payload.begin() + 100);
    ASSERT_NE(at, bytes->end());
    // The directory stays intact, but the data no longer matches the CRC-32 that zip keeps for the
    // entry.
    at[50] = 'X';
    auto bundle = AssetBundle::LoadFromMemory(*bytes, &why);
    // Opening succeeds and Contains still says yes, so a caller must check the result of LoadBytes
    // even for a listed name.
    ASSERT_TRUE(bundle) << why;
    EXPECT_TRUE(bundle->Contains("big.png"));
    EXPECT_FALSE(bundle->LoadBytes("big.png").has_value());
}

}  // namespace
