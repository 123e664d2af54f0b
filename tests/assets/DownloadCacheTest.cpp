// The versioned download cache against a real HTTP server on loopback and a real cache folder.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/DownloadCache.h"
#include "engine/net/WebRequestSystem.h"
#include "tests/assets/BundleSamples.h"
#include "tests/net/LoopbackServer.h"
#include "tests/support/TempFolder.h"

using Engine::CachedDownload;
using Engine::DownloadCache;
using Engine::WebRequestSystem;

namespace {

// Each test gets its own server, request system and cache folder. Serve sets what the server
// answers, LoadNow drives a download to its end on the test's thread, and Hits tells whether the
// server was asked at all. The handler runs on the server's threads, so _files and _hits are
// touched only under _mutex.
class DownloadCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        _server = std::make_unique<QelTest::LoopbackServer>();
        _server->Routes().Get(R"(/(.*))",
                              [this](const httplib::Request& pRequest, httplib::Response& pResponse) {
                                  // The wait comes before the lock. A parked request holding
                                  // _mutex would block Serve, Hits and the other requests.
                                  if (pRequest.path == "/slow.bundle") _gate.Wait();
                                  std::lock_guard<std::mutex> lock(_mutex);
                                  // Counted before the lookup, so a request answered with 404
                                  // counts as a hit too.
                                  ++_hits[pRequest.path];
                                  auto at = _files.find(pRequest.path);
                                  if (at == _files.end()) {
                                      pResponse.status = 404;
                                      return;
                                  }
                                  pResponse.set_content(at->second, "application/octet-stream");
                              });
        ASSERT_TRUE(_server->Start());
        _url = _server->Url("");
        _system = std::make_unique<WebRequestSystem>();
        _system->SetConnectionReuse(false);  // lets the server stop at once mid-test
        _cache = std::make_unique<DownloadCache>(*_system);
        _cache->SetFolder(_folder.File("state/DownloadCache"));
    }

    void TearDown() override {
        // Opened first, so that a handler still parked on the slow path can return before the
        // server is stopped.
        _gate.Open();
        // The cache was built on a reference to the request system, so it has to go before the
        // system does.
        _cache.reset();
        _system.reset();
        // A test may already have destroyed the server to prove that it is not needed.
        if (_server) _server->Stop();
    }

    void Serve(const std::string& pPath, const std::vector<uint8_t>& pBytes) {
        std::lock_guard<std::mutex> lock(_mutex);
        _files[pPath] = QelTest::AsText(pBytes);
    }
    int Hits(const std::string& pPath) {
        std::lock_guard<std::mutex> lock(_mutex);
        // A path that was never requested gets a fresh entry of 0, so asking for it is no error.
        return _hits[pPath];
    }
    std::string Url(const std::string& pPath) { return _url + pPath; }

    // Steps frames until the download is done; the limit only guards against a hung test.
    bool Finish(const CachedDownload& pDownload) {
        // A steady clock keeps the limit at 20 seconds even if the system time is changed during
        // the run.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!pDownload.IsDone() && std::chrono::steady_clock::now() < deadline) {
            // Transfers advance through Update, so merely waiting here would not finish one. The
            // short sleep keeps the loop from spinning.
            _system->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pDownload.IsDone();
    }

    std::shared_ptr<CachedDownload> LoadNow(const std::string& pUrl, int pVersion) {
        auto download = _cache->Load(pUrl, pVersion);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. After a timeout the caller still gets the unfinished
        // download.
        EXPECT_TRUE(Finish(*download));
        return download;
    }

    // Declared first and so destroyed last, after the members that may still use files below it.
    QelTest::TempFolder _folder;
    std::unique_ptr<QelTest::LoopbackServer> _server;
    std::unique_ptr<WebRequestSystem> _system;
    std::unique_ptr<DownloadCache> _cache;
    std::mutex _mutex;
    std::map<std::string, std::string> _files;
    std::map<std::string, int> _hits;
    QelTest::Gate _gate;
    std::string _url;
};

TEST_F(DownloadCacheTest, SecondLoadComesFromDiskWithTheServerGone) {
    Serve("/android/common.bundle", QelTest::SampleBundle("common"));
    std::string url = Url("/android/common.bundle");

    auto first = LoadNow(url, 1);
    EXPECT_EQ(first->Error(), "");
    ASSERT_TRUE(first->Bundle());
    EXPECT_FALSE(first->FromCache());
    EXPECT_EQ(first->Progress(), 1.0f);
    EXPECT_TRUE(_cache->IsCached(url, 1));
    EXPECT_EQ(Hits("/android/common.bundle"), 1);

    // From here on a request has nobody to answer it, so a bundle can come only from the stored
    // copy.
    _server->Stop();
    _server.reset();
    auto second = LoadNow(url, 1);
    EXPECT_EQ(second->Error(), "");
    ASSERT_TRUE(second->Bundle());
    EXPECT_TRUE(second->FromCache());
    EXPECT_EQ(second->Bundle()->LoadText("Hello"), "hello, bundle");
    // Each load opens its own bundle object, even when both come from the same address and
    // version.
    EXPECT_NE(second->Bundle(), first->Bundle());

    // With the server gone an uncached version cannot come.
    auto third = LoadNow(url, 2);
    EXPECT_NE(third->Error(), "");
    EXPECT_EQ(third->Bundle(), nullptr);
}

TEST_F(DownloadCacheTest, VersionBumpDownloadsAgainAndReplacesTheOldCopy) {
    std::string url = Url("/android/worldmap.bundle");
    Serve("/android/worldmap.bundle", QelTest::SampleBundle("worldmap", "first edition"));
    EXPECT_EQ(LoadNow(url, 1)->Bundle()->LoadText("Hello"), "first edition");

    // New content on the server goes unnoticed while the version stays the same: the next load
    // returns the first edition and the hit count stays at 1.
    Serve("/android/worldmap.bundle", QelTest::SampleBundle("worldmap", "second edition"));
    EXPECT_EQ(LoadNow(url, 1)->Bundle()->LoadText("Hello"), "first edition");  // same version: the copy
    EXPECT_EQ(Hits("/android/worldmap.bundle"), 1);

    auto bumped = LoadNow(url, 2);
    ASSERT_TRUE(bumped->Bundle());
    EXPECT_FALSE(bumped->FromCache());
    EXPECT_EQ(bumped->Bundle()->LoadText("Hello"), "second edition");
    EXPECT_EQ(Hits("/android/worldmap.bundle"), 2);
    EXPECT_TRUE(_cache->IsCached(url, 2));
    // The version 1 copy is not kept beside version 2, so asking for the old number again would
    // count as uncached.
    EXPECT_FALSE(_cache->IsCached(url, 1));
    // A find result of 0 means that the path of the file's parent begins with the cache folder.
    EXPECT_EQ(std::filesystem::path(_cache->CacheFile(url, 2)).parent_path().string().find(_cache->Folder()),
              0u);
}

TEST_F(DownloadCacheTest, AddressesAreKeptApart) {
    Serve("/a.bundle", QelTest::SampleBundle("a"));
    Serve("/b.bundle", QelTest::SampleBundle("b"));
    EXPECT_EQ(LoadNow(Url("/a.bundle"), 1)->Bundle()->Name(), "a");
    EXPECT_EQ(LoadNow(Url("/b.bundle"), 1)->Bundle()->Name(), "b");
    // Loading a again after b shows that b's copy did not displace it. The hit count of 1 below
    // confirms that no second request was made.
    EXPECT_EQ(LoadNow(Url("/a.bundle"), 1)->Bundle()->Name(), "a");
    EXPECT_EQ(Hits("/a.bundle"), 1);
    EXPECT_NE(_cache->CacheFile(Url("/a.bundle"), 1), _cache->CacheFile(Url("/b.bundle"), 1));
}

TEST_F(DownloadCacheTest, FailuresAreReportedAndNothingIsKept) {
    Serve("/junk.bundle", QelTest::AsBytes("no zip at all"));

    auto missing = LoadNow(Url("/absent.bundle"), 1);
    EXPECT_EQ(missing->Error(), "HTTP error 404");
    EXPECT_EQ(missing->Bundle(), nullptr);
    EXPECT_FALSE(_cache->IsCached(Url("/absent.bundle"), 1));

    // The bytes arrived but are no bundle: no transfer error, no bundle, and a reason.
    auto junk = LoadNow(Url("/junk.bundle"), 1);
    EXPECT_EQ(junk->Error(), "");
    EXPECT_EQ(junk->Bundle(), nullptr);
    EXPECT_NE(junk->BundleError(), "");
    EXPECT_FALSE(_cache->IsCached(Url("/junk.bundle"), 1));

    // Starting and stopping a server yields a well-formed address whose port no longer has this
    // listener, so the connection itself fails rather than an HTTP answer coming back.
    QelTest::LoopbackServer closed;
    ASSERT_TRUE(closed.Start());
    std::string refused = closed.Url("/common.bundle");
    closed.Stop();
    auto nobody = LoadNow(refused, 1);
    EXPECT_NE(nobody->Error(), "");
    // Progress reaches 1 on failure too, so it tells that the download has ended and not that it
    // succeeded.
    EXPECT_EQ(nobody->Progress(), 1.0f);
}

TEST_F(DownloadCacheTest, DamagedCopyIsDownloadedAgain) {
    std::string url = Url("/common.bundle");
    Serve("/common.bundle", QelTest::SampleBundle("common"));
    ASSERT_TRUE(LoadNow(url, 3)->Bundle());
    // The file keeps the name belonging to version 3, so the damage can be noticed only by its
    // content.
    QelTest::TempFolder::Write(_cache->CacheFile(url, 3), "scrambled by a power cut");

    auto again = LoadNow(url, 3);
    ASSERT_TRUE(again->Bundle());
    EXPECT_FALSE(again->FromCache());
    EXPECT_EQ(Hits("/common.bundle"), 2);
    // The repeated download also replaced the damaged file, so this third load comes from disk
    // again.
    EXPECT_TRUE(LoadNow(url, 3)->FromCache());
}

TEST_F(DownloadCacheTest, LocalFilesAreReadFreshEveryTime) {
    std::string path = _folder.File("StreamingAssets/android/common.bundle");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    QelTest::TempFolder::Write(path, QelTest::AsText(QelTest::SampleBundle("common", "old build")));
    EXPECT_EQ(LoadNow("file://" + path, 1)->Bundle()->LoadText("Hello"), "old build");
    QelTest::TempFolder::Write(path, QelTest::AsText(QelTest::SampleBundle("common", "new build")));
    // Address and version are the same as before, yet the new bytes arrive. For file addresses the
    // version number does not hold back a change.
    EXPECT_EQ(LoadNow("file://" + path, 1)->Bundle()->LoadText("Hello"), "new build");
    EXPECT_FALSE(_cache->IsCached("file://" + path, 1));

    auto missing = LoadNow("file://" + _folder.File("nothing.bundle"), 1);
    EXPECT_NE(missing->Error(), "");
}

TEST_F(DownloadCacheTest, LocalFilesAreFoundByTheirEscapedPathAndTellMissingFromDamaged) {
    std::string path = _folder.File("Streaming Assets/common.bundle");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    QelTest::TempFolder::Write(path, QelTest::AsText(QelTest::SampleBundle("common", "spaced")));
    std::string escaped = path;
    // Only the address is escaped. The folder on disk keeps its plain space, so the load works
    // only if %20 is turned back before the file is opened.
    escaped.replace(escaped.find(' '), 1, "%20");
    auto spaced = LoadNow("file://" + escaped, 1);
    EXPECT_EQ(spaced->Error(), "");
    EXPECT_EQ(spaced->Progress(), 1.0f);
    ASSERT_TRUE(spaced->Bundle());
    EXPECT_EQ(spaced->Bundle()->LoadText("Hello"), "spaced");

    QelTest::TempFolder::Write(path, "not a zip archive");
    auto damaged = LoadNow("file://" + escaped, 1);
    // The file was found and read, so Error stays empty and the reason is in BundleError. A file
    // that does not exist sets Error instead, as the previous test shows.
    EXPECT_EQ(damaged->Error(), "");
    EXPECT_FALSE(damaged->Bundle());
    EXPECT_NE(damaged->BundleError(), "");
}

TEST_F(DownloadCacheTest, DroppedDownloadStopsItsTransfer) {
    // The handler stays parked on the gate until TearDown, so this transfer cannot finish by
    // itself while the test looks at it.
    auto download = _cache->Load(Url("/slow.bundle"), 1);
    for (int i = 0; i < 5; ++i) _system->Update();
    EXPECT_FALSE(download->IsDone());
    EXPECT_EQ(_system->ActiveCount(), 1u);
    // This drops the test's only handle. The next Update then removes the transfer, without
    // waiting for the server's answer.
    download.reset();
    _system->Update();
    EXPECT_EQ(_system->ActiveCount(), 0u);
}

TEST(DownloadCacheFolderTest, WithoutAFolderDownloadsStillWork) {
    QelTest::TempFolder folder;
    // A plain file stands where a parent folder would be needed, so blocker/cache cannot be
    // created, whatever the user's permissions are.
    QelTest::TempFolder::Write(folder.File("blocker"), "a file, not a folder");
    WebRequestSystem system;
    DownloadCache cache(system);
    cache.SetFolder(folder.File("blocker/cache"));
    // The cache still reports ready. The missing folder shows as an empty path, nothing counts as
    // cached, and clearing succeeds because there is nothing to remove.
    EXPECT_TRUE(cache.IsReady());
    EXPECT_EQ(cache.Folder(), "");
    EXPECT_EQ(cache.CacheFile("http://127.0.0.1/x.bundle", 1), "");
    EXPECT_FALSE(cache.IsCached("http://127.0.0.1/x.bundle", 1));
    EXPECT_TRUE(cache.ClearCache());
}

}  // namespace
