// The remote configuration, health, pages, images, featured reward, segments and device details.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "tests/server/LocalService.h"
#include "tests/support/TempFolder.h"

using namespace QelServerTest;

namespace {

// Requests the service's public pages, configuration, images and a few API endpoints over HTTP and
// checks status, content type and body. Most tests use the service that SharedServiceTest
// provides; those that need another setting or a bundle folder start a LocalService of their own,
// since both are given at construction. Where an answer names further resources, such as image
// paths, the tests fetch those as well.
class WebTest : public SharedServiceTest {};

}  // namespace

TEST_F(WebTest, RemoteConfigurationAndHealth) {
    // The query only keeps caches from answering; the configuration has to come back in spite of
    // it.
    Reply config = Service().Client().Get("/config.json?cacheBuster=123456712345671234567");
    ASSERT_EQ(config.Status, 200);
    auto json = nlohmann::json::parse(config.Body);
    for (const char* platform : {"android", "ios"}) {
        EXPECT_EQ(json[platform]["min-required-version"], "1.0.0") << platform;
        // rfind with start position 0 can match only at the beginning, so a result of 0 means that
        // the text starts with the prefix.
        EXPECT_EQ(json[platform]["url"].get<std::string>().rfind("https://", 0), 0u) << platform;
    }
    // A second service is needed because the setting is passed at start; the shared one keeps its
    // default of 1.0.0.
    LocalService newer({"config.android.minVersion=2.4"});
    auto changed = nlohmann::json::parse(newer.Client().Get("/config.json").Body);
    EXPECT_EQ(changed["android"]["min-required-version"], "2.4");

    Reply health = Service().Client().Get("/health");
    EXPECT_EQ(health.Status, 200);
    EXPECT_EQ(nlohmann::json::parse(health.Body)["status"], "ok");
}

TEST_F(WebTest, PagesOfTheContent) {
    const char* pages[] = {"/",
                           "/help",
                           "/rules",
                           "/privacy",
                           "/terms",
                           "/do-not-sell",
                           "/ad-preferences",
                           "/rewards",
                           "/rewards/redeem",
                           "/rewards/spin",
                           "/rules/1012",
                           "/facts/1012",
                           "/rules/9001",
                           "/games/token-toss-world-1"};
    for (const char* page : pages) {
        Reply reply = Service().Client().Get(page);
        EXPECT_EQ(reply.Status, 200) << page;
        // Only the start of the type is compared, so a charset may follow it.
        EXPECT_EQ(reply.ContentType.rfind("text/html", 0), 0u) << page;
        // The closing tag shows that the page arrived up to its end and was not cut off.
        EXPECT_NE(reply.Body.find("</html>"), std::string::npos) << page;
    }
    // Covers an unknown number, a text where a number belongs, and an unknown game name; each must
    // be a plain 404.
    for (const char* missing : {"/rules/77", "/facts/abc", "/games/none"})
        EXPECT_EQ(Service().Client().Get(missing).Status, 404) << missing;
}

TEST_F(WebTest, EveryImageTheContentNamesIsServed) {
    // An empty session is enough to get the content list, so no member is signed up. The set below
    // keeps each path once, however many actions share it.
    auto load = Service().GameLoad(Session{});
    std::set<std::string> paths;
    for (const auto& content : *load.gameData->content)
        for (const auto& a : *content.actions)
            for (const std::string* p : {&a.qel_world_header_image, &a.qel_world_tile_image,
                                         &a.qel_world_header_image_fixed, &a.qel_world_tile_image_fixed})
                if (!p->empty()) paths.insert(*p);
    // Requires at least 120 different paths. Without a lower bound, an empty list would pass the
    // loop below without a single request.
    EXPECT_GE(paths.size(), 4u * 30u);
    int checked = 0;
    for (const auto& path : paths) {
        // Takes the first path and then every tenth, so 120 paths lead to 12 requests. The set is
        // sorted, which makes the sample the same for the same content.
        if (checked++ % 10 != 0) continue;  // a sample keeps the test short
        Reply reply = Service().Client().Get("/img/" + path);
        ASSERT_EQ(reply.Status, 200) << path;
        EXPECT_EQ(reply.ContentType, "image/png") << path;
        // The first eight bytes are the PNG signature; the content type alone would not show that
        // the body really is an image.
        EXPECT_EQ(reply.Body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << path;
    }
}

TEST_F(WebTest, FeaturedRewardSegmentsAndDeviceDetails) {
    // Asked for twice, so that the titles can be compared: a reward drawn anew for each request
    // would differ sooner or later.
    auto first =
        Parse<Wire::FeaturedRewardResponse>(Service().Api("GET", Wire::Endpoints::FEATURED_REWARD, ""));
    auto second =
        Parse<Wire::FeaturedRewardResponse>(Service().Api("GET", Wire::Endpoints::FEATURED_REWARD, ""));
    EXPECT_FALSE(first.title.empty());
    EXPECT_GT(first.tokens, 0);
    EXPECT_EQ(first.title, second.title) << "one reward a day";
    EXPECT_EQ(first.image.rfind("https://127.0.0.1:", 0), 0u);
    // The image is given as a full address. Cutting it at /img/ leaves the path that the test
    // client expects.
    EXPECT_EQ(Service().Client().Get(first.image.substr(first.image.find("/img/"))).Status, 200);

    Session s = Service().SignUp(UniqueEmail("segments"));
    Wire::SegmentsRequest segments;
    segments.Gmt = s.Gmt;
    auto codes =
        Parse<Wire::SegmentsResponse>(Service().Call("POST", Wire::Endpoints::SEGMENTATION, segments));
    ASSERT_TRUE(codes.Segments);
    // Collected into a set, so neither the order of the segments nor additional ones matter.
    std::set<std::string> names;
    for (const auto& c : *codes.Segments) names.insert(c.Code);
    EXPECT_TRUE(names.count("QEL_MINIREGPLUS"));
    EXPECT_TRUE(names.count("QEL_NEW_MEMBER"));

    // Sent through the bare client so that the test can choose the User-Agent; the access token
    // therefore has to be added by hand. The text names both Linux and Android, and the more
    // specific Android must win.
    Reply device = Service().Client().Send(
        "GET", std::string("/v8/") + Wire::Endpoints::DEBUG_ENDPOINT, "",
        {{"Access-Token", Service().AccessToken()},
         {"User-Agent", "Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 Chrome/120.0 Mobile"}});
    auto details = Parse<Wire::DebugResponse>(device);
    EXPECT_EQ(details.OperatingSystemName, "Android");
    EXPECT_EQ(details.OperatingSystemVersion, "13");
    EXPECT_EQ(details.DeviceType, "mobile");
    EXPECT_EQ(details.BrowserName, "Chrome");
    EXPECT_EQ(details.BrowserVersion, "120.0");
    EXPECT_GT(details.UserAgentId, 0);
}

TEST_F(WebTest, AnalyticsSinkTakesJsonObjects) {
    Reply taken =
        Service().Client().Send("POST", "/analytics", R"({"event":"Sweep_Start","params":{"Name":"x"}})");
    EXPECT_EQ(taken.Status, 200);
    // A body that is not JSON has to be refused as a bad request instead of being taken silently.
    EXPECT_EQ(Service().Client().Send("POST", "/analytics", "not json").Status, 400);
}

TEST(WebBundlesTest, TheBuiltBundlesAreServedAndNothingBesideThem) {
    QelTest::TempFolder dir;
    std::filesystem::create_directories(dir.Path() + "/assets/linux");
    // Multiplying by 31, an odd number, runs through all 256 byte values before repeating. The
    // bundle thus holds zero bytes, line ends and values above 127, which handling it as text
    // would damage.
    std::string bundle(4096, '\0');
    for (size_t i = 0; i < bundle.size(); ++i) bundle[i] = static_cast<char>(i * 31);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the service starts.
    std::ofstream(dir.Path() + "/assets/linux/common.bundle", std::ios::binary) << bundle;
    // Lies one level above the folder given to the service, within reach of a path that climbs
    // out.
    std::ofstream(dir.Path() + "/secret.txt") << "outside the bundles";
    LocalService service({}, true, dir.Path() + "/assets");
    Reply reply = service.Client().Get("/bundles/linux/common.bundle");
    ASSERT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body, bundle);
    EXPECT_EQ(service.Client().Get("/bundles/linux/missing.bundle").Status, 404);
    // The three requests climb out plainly, with encoded dots, and from inside a subfolder. Any
    // status but 200 will do, as the client or the server may settle the path in its own way.
    EXPECT_NE(service.Client().Get("/bundles/../secret.txt").Status, 200);
    EXPECT_NE(service.Client().Get("/bundles/%2e%2e/secret.txt").Status, 200);
    EXPECT_NE(service.Client().Get("/bundles/linux/../../secret.txt").Status, 200);
}
