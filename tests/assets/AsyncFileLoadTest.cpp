// Bundle files read on a worker thread, and the bundles the build makes from art/.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AsyncFileLoad.h"
#include "tests/assets/BundleSamples.h"
#include "tests/support/TempFolder.h"

using Engine::AsyncFileLoad;

namespace {

// Starts file loads on a worker thread, polls them until they finish and checks the bundle, the
// error and the progress they end with. The wait sleeps a millisecond between polls and gives up
// after 20 seconds, so a stuck load fails a test instead of hanging the run. Other tests drop
// loads without waiting, or open the bundles made by the build directly, without a worker.
bool WaitDone(const AsyncFileLoad& pLoad) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pLoad.IsDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return pLoad.IsDone();
}

// Write takes text, so the bytes pass through a string first.
void WriteBytes(const std::string& pPath, const std::vector<uint8_t>& pBytes) {
    QelTest::TempFolder::Write(pPath, QelTest::AsText(pBytes));
}

TEST(AsyncFileLoadTest, LoadsAValidBundle) {
    QelTest::TempFolder folder;
    WriteBytes(folder.File("common.bundle"), QelTest::SampleBundle("common"));
    auto load = AsyncFileLoad::Start(folder.File("common.bundle"));
    // Stops the test if the load has not finished, since the result checked below is ready only
    // then.
    ASSERT_TRUE(WaitDone(*load));
    EXPECT_EQ(load->Progress(), 1.0f);
    EXPECT_EQ(load->Error(), "");
    ASSERT_TRUE(load->Bundle());
    EXPECT_EQ(load->Bundle()->Name(), "common");
    EXPECT_EQ(load->Bundle()->LoadText("Hello"), "hello, bundle");
}

struct FailCase {
    const char* what;
    const char* file;
    std::string content;
};

TEST(AsyncFileLoadTest, MissingOrInvalidFilesEndWithoutABundle) {
    QelTest::TempFolder folder;
    const FailCase CASES[] = {
        {"missing", "absent.bundle", ""},
        {"text", "text.bundle", "plain words"},
        {"empty", "empty.bundle", ""},
        {"a folder", "folder.bundle", ""},
    };
    QelTest::TempFolder::Write(folder.File("text.bundle"), "plain words");
    QelTest::TempFolder::Write(folder.File("empty.bundle"), "");
    // A folder with the file's name: the path exists, yet there is no file to read.
    std::filesystem::create_directories(folder.File("folder.bundle"));
    for (const FailCase& item : CASES) {
        SCOPED_TRACE(item.what);
        auto load = AsyncFileLoad::Start(folder.File(item.file));
        ASSERT_TRUE(WaitDone(*load));
        EXPECT_EQ(load->Bundle(), nullptr);
        // The message has to hold the file name, for a missing file as well as for one with bad
        // content.
        EXPECT_NE(load->Error().find(item.file), std::string::npos) << load->Error();
        // A failed load also ends at full progress, so progress alone does not tell success from
        // failure; the bundle does.
        EXPECT_EQ(load->Progress(), 1.0f);
    }
}

TEST(AsyncFileLoadTest, DroppingARunningLoadIsSafe) {
    QelTest::TempFolder folder;
    WriteBytes(folder.File("common.bundle"), QelTest::SampleBundle("common"));
    // Each handle goes out of scope at the end of its round, perhaps while the worker is still
    // reading. Twenty rounds give the drop a chance to fall at different moments. The folder is
    // declared first and so is destroyed after all the handles.
    for (int i = 0; i < 20; ++i) {
        auto load = AsyncFileLoad::Start(folder.File("common.bundle"));
        EXPECT_LE(load->Progress(), 1.0f);
    }
}

struct BuiltCase {
    const char* bundle;
    const char* atlas;
    const char* sprite;  // one sprite the art folder is known to hold, or null
};

// The bundles the build packs from art/ (the qel_bundles target runs before the tests).
TEST(BuiltBundlesTest, EveryBundleOfTheBuildOpensWithItsAtlas) {
    // Bundle names are lower case while atlas names are mixed case. Audio names no sprite, but its
    // atlas must still exist.
    const BuiltCase CASES[] = {
        {"common", "Common", "rounded_panel"},
        {"audio", "Audio", nullptr},
        {"worldmap", "WorldMap", "map_pin"},
        {"tokentoss", "TokenToss", "coin"},
    };
    for (const BuiltCase& item : CASES) {
        SCOPED_TRACE(item.bundle);
        // QEL_BINARY_DIR comes from the build, so these tests need the packed bundles to be there
        // already.
        std::string path =
            std::string(QEL_BINARY_DIR) + "/StreamingAssets/android/" + item.bundle + ".bundle";
        std::string why;
        auto bundle = Engine::AssetBundle::LoadFromFile(path, &why);
        ASSERT_TRUE(bundle) << why;
        EXPECT_EQ(bundle->Name(), item.bundle);
        auto atlas = bundle->GetSpriteAtlas(item.atlas);
        ASSERT_TRUE(atlas);
        if (item.sprite) {
            const Engine::AtlasFrame* frame = atlas->GetSprite(item.sprite);
            ASSERT_NE(frame, nullptr);
            auto page = bundle->LoadImage(atlas->Pages()[frame->page]);
            ASSERT_TRUE(page);
            // The frame has to end inside its page, which also keeps the pixel read below within
            // the image.
            EXPECT_LE(frame->x + frame->width, page->width);
            EXPECT_LE(frame->y + frame->height, page->height);
            // The art is drawn, not blank: its centre is opaque.
            EXPECT_GT(page->At(frame->x + frame->width / 2, frame->y + frame->height / 2)[3], 200);
        }
    }
    auto common = Engine::AssetBundle::LoadFromFile(
        std::string(QEL_BINARY_DIR) + "/StreamingAssets/android/common.bundle", nullptr);
    ASSERT_TRUE(common);
    // Shows that a border set for the art reaches the packed atlas.
    EXPECT_EQ(common->GetSpriteAtlas("Common")->GetSprite("rounded_panel")->border,
              (Engine::SpriteBorder{28, 28, 28, 28}));
}

}  // namespace
