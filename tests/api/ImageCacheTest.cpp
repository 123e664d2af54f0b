// Remote images from the service's image base: one download at a time, cached by path, a pause
// that grows after failures, and paths that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "app/net/CachedImageManager.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/render/TextureProvider.h"
#include "tests/api/support/ApiFixture.h"

using namespace Obrin::QELWorld;
using namespace QelApiTest;

namespace {

// Runs the image cache inside the engine loop against the service and checks what it fetches,
// keeps, retries and refuses. SetUp takes three header image paths from a game load, installs an
// observer that notes the path and time of each finished image request, and creates the cache. The
// tests then ask for images and run the engine until the cache's counts change: a first ask gives
// null and queues the download, and the picture is collected by asking again once it is cached.
class ImageCacheTest : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        Captured load;
        Api().GameData({}, load.Callback());
        ASSERT_TRUE(RunUntilDone(load));
        const auto* reply = load.data.As<GameLoadResponse>();
        ASSERT_TRUE(reply && reply->gameData && reply->gameData->content);
        // Takes the first three non-empty names in content order. The tests need three different
        // paths, since a repeated one would be queued once and leave QueuedCount below 3.
        for (const auto& content : *reply->gameData->content)
            if (content.actions)
                for (const auto& action : *content.actions)
                    if (!action.qel_world_header_image.empty() && _images.size() < 3)
                        _images.push_back(action.qel_world_header_image);
        ASSERT_EQ(_images.size(), 3u);
        // Requests outside /img/ are left out, and substr(5) drops that prefix:
        // /img/sweeps/1/a.png is kept as sweeps/1/a.png. The path stays percent-encoded, and a
        // request that ended in an error is recorded like any other.
        Engine::WebRequestSystem::Default().SetCompletionObserver([this](const Engine::WebRequest& pRequest) {
            std::string path = Engine::WebRequest::PathOf(pRequest.Url());
            if (path.rfind("/img/", 0) == 0)
                _downloads.push_back({path.substr(5), Engine::Time::realtimeSinceStartup()});
        });
        _cache = CachedImageManager::Create();
    }
    // Compares with the encoded form the observer stored, so a plain path matches only when
    // encoding leaves it unchanged.
    size_t Downloads(const std::string& pEncodedPath) const {
        return std::count_if(_downloads.begin(), _downloads.end(),
                             [&](const auto& d) { return d.first == pEncodedPath; });
    }

    CachedImageManager* _cache = nullptr;
    std::vector<std::string> _images;
    // Encoded path and the real time at which the request finished. Failed attempts must be in
    // here too, because the pauses are measured from them.
    std::vector<std::pair<std::string, double>> _downloads;
};

TEST_F(ImageCacheTest, ImagesLoadOneAtATimeAndAPathAskedForTwiceIsQueuedOnce) {
    // The second ask comes while the path is still queued, so six asks must leave three entries.
    for (const auto& image : _images) {
        EXPECT_EQ(_cache->GetCachedImage(image), nullptr);
        EXPECT_EQ(_cache->GetCachedImage(image), nullptr);
    }
    EXPECT_EQ(_cache->QueuedCount(), 3u);
    size_t mostInFlight = 0;
    ASSERT_TRUE(_engine.RunUntil([&] {
        // Sampled whenever RunUntil checks its condition. Ending at exactly 1 shows both that a
        // running request was seen and that two together were not.
        mostInFlight = std::max(mostInFlight, Engine::WebRequestSystem::Default().ActiveCount());
        return _cache->CachedCount() == 3;
    }));
    EXPECT_EQ(mostInFlight, 1u);
    EXPECT_EQ(_downloads.size(), 3u);
    EXPECT_EQ(_cache->QueuedCount(), 0u);
    for (const auto& image : _images) {
        auto cached = _cache->GetCachedImage(image);
        ASSERT_NE(cached, nullptr);
        EXPECT_GT(cached->Width(), 0);
        // Four bytes for each pixel, with no padding between rows.
        EXPECT_EQ(cached->Pixels().pixels.size(), size_t(cached->Width()) * cached->Height() * 4);
        // Images show it by its sprite name.
        auto found = Engine::Textures::FindSprite(cached->Sprite());
        ASSERT_TRUE(found.has_value());
        EXPECT_TRUE(Engine::Textures::LoadPng(found->provider, found->frame.texture).has_value());
    }
    EXPECT_EQ(_downloads.size(), 3u) << "a cached image is not fetched again";
}

TEST_F(ImageCacheTest, AReleasedImageIsDroppedAndLoadsAgainWhenAskedFor) {
    ASSERT_EQ(_cache->GetCachedImage(_images[0]), nullptr);
    ASSERT_TRUE(_engine.RunUntil([&] { return _cache->CachedCount() == 1; }));
    std::string sprite = _cache->GetCachedImage(_images[0])->Sprite();
    _cache->ReleaseImage(_images[0]);
    // Releasing takes away both the cache entry and the sprite registered under its name, so the
    // name saved above must no longer resolve.
    EXPECT_EQ(_cache->CachedCount(), 0u);
    EXPECT_FALSE(Engine::Textures::FindSprite(sprite).has_value());
    EXPECT_EQ(_cache->GetCachedImage(_images[0]), nullptr);
    ASSERT_TRUE(_engine.RunUntil([&] { return _cache->CachedCount() == 1; }));
    EXPECT_EQ(Downloads(_images[0]), 2u);
}

TEST_F(ImageCacheTest, AFailingPathWaitsLongerAfterEachFailureWhileTheOthersGoAhead) {
    const std::string missing = "sweeps/999999/missing.png";
    // The failing path is queued first, so the two good images can only both arrive if it does not
    // hold up the queue.
    _cache->BeginAssetLoad(missing);
    _cache->BeginAssetLoad(_images[0]);
    _cache->BeginAssetLoad(_images[1]);
    ASSERT_TRUE(_engine.RunUntil([&] { return _cache->CachedCount() == 2; }));
    // Eight failures give the seven gaps compared below. Those pauses add up to 123 s, which the
    // limit of 400 has to cover.
    ASSERT_TRUE(_engine.RunUntil([&] { return _cache->FailureCount(missing) >= 8; }, 400));
    EXPECT_EQ(_cache->GetCachedImage(missing), nullptr) << "a path that keeps failing keeps giving none";
    EXPECT_TRUE(_cache->IsQueued(missing));

    std::vector<double> tries;
    for (const auto& [path, when] : _downloads)
        if (path == missing) tries.push_back(when);
    ASSERT_GE(tries.size(), 8u);
    // The pause doubles from 1 s and is capped: after 32 comes 60, not 64.
    const double pauses[] = {1, 2, 4, 8, 16, 32, 60};
    for (size_t i = 0; i < std::size(pauses); ++i) {
        // Measured from one finish to the next, so a gap also holds the time of the request
        // itself; the upper bound allows one second for that.
        double gap = tries[i + 1] - tries[i];
        EXPECT_GE(gap, pauses[i]) << "pause " << i;
        EXPECT_LT(gap, pauses[i] + 1) << "pause " << i;
    }
    EXPECT_TRUE(Logged("[CachedImageManager] " + missing + ": HTTP 404"));
}

TEST_F(ImageCacheTest, PathsWithASchemeAHostOrParentSegmentsAreRefused) {
    const char* refused[] = {"https://elsewhere.example/x.png",
                             "http:x.png",
                             "file:///etc/passwd",
                             "//elsewhere.example/x.png",
                             "../x.png",
                             "sweeps/../../etc/passwd",
                             "sweeps\\..\\x.png",
                             ""};
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(_cache->GetCachedImage(path), nullptr);
        EXPECT_EQ(_cache->GetCachedImage(path), nullptr);
        EXPECT_FALSE(_cache->IsQueued(path));
    }
    // Gives a request queued by mistake time to run and show up in _downloads.
    _engine.Advance(1);
    EXPECT_TRUE(_downloads.empty());
    int lines = 0;
    // Each match adds 1. Every path was asked for twice, so the total equals the number of paths
    // only if the second refusal stays silent.
    for (const auto& line : _engine.logLines) lines += line.find("image path refused") != std::string::npos;
    EXPECT_EQ(lines, static_cast<int>(std::size(refused))) << "each refused path is logged once";
}

TEST_F(ImageCacheTest, PathSegmentsAreEncoded) {
    // The leading slash is dropped and the other slashes stay as separators, while the space, ?, =
    // and # inside a segment become %20, %3F, %3D and %23. The image need not exist, as failed
    // requests are recorded too.
    _cache->BeginAssetLoad("/sweeps/1/a header?x=1#top.png");
    ASSERT_TRUE(_engine.RunUntil([&] { return !_downloads.empty(); }));
    EXPECT_EQ(_downloads[0].first, "sweeps/1/a%20header%3Fx%3D1%23top.png");
}

}  // namespace
