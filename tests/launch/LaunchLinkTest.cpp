// Launch links: --link and a script's link step hand the link to the attribution layer's app-open
// handler, after the boot and on the main loop, which passes it to the promotions manager; the
// member's identifiers in a link's query never reach the trace, the log or a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/launch/AppRuntime.h"
#include "app/promo/PromoManager.h"
#include "engine/platform/Attribution.h"
#include "tests/support/AppProcess.h"
#include "tests/support/HeadlessOptions.h"

using Obrin::QELWorld::AppOptions;
using Obrin::QELWorld::AppRuntime;
using Obrin::QELWorld::PromoManager;

namespace {

// Follows a launch link from the argument parser through the boot to PromoManager, and checks
// along the way that the two identifiers in its query stay out of written text. The first test
// only parses. The second boots AppRuntime in this process and steps it frame by frame, so it can
// look at the state between frames. The last runs the app as a process of its own and judges it by
// its exit code, output and trace.
const std::string GMT = "0f8c2d1e-5b7a-4c3d-9e2f-1a2b3c4d5e6f";
const std::string EMH = "9a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f9a0b";
// Has to stay below GMT and EMH: objects at namespace scope are initialized in the order of their
// definitions, and this one is built from both.
const std::string QUERY = "?promo-key=TokensOnly&gmt=" + GMT + "&emh=" + EMH;

std::vector<std::string> LinkUrls(const std::vector<QelTest::TraceLine>& pTrace) {
    std::vector<std::string> urls;
    for (const auto& line : pTrace)
        if (line.kind == "link") urls.push_back(nlohmann::json::parse(line.raw).value("url", ""));
    return urls;
}

void ExpectNoIdentifiers(const std::string& pText) {
    EXPECT_EQ(pText.find(GMT), std::string::npos) << pText;
    EXPECT_EQ(pText.find(EMH), std::string::npos) << pText;
}

TEST(LaunchLinkOptions, TakeWebAndQelworldLinksAndNeverEchoTheirQuery) {
    // The scheme may be in capitals, but something must follow it, and a space in the query is
    // refused. The refused ftp link carries the identifiers, so its error message is a real test
    // of what gets echoed.
    const std::pair<std::string, bool> cases[] = {
        {"https://127.0.0.1:8443/100/promo" + QUERY, true},
        {"qelworld://100/promo" + QUERY, true},
        {"QELWORLD://100/promo", true},
        {"ftp://127.0.0.1/100/promo" + QUERY, false},
        {"qelworld://", false},
        {"qelworld://100/promo?promo-key=A B", false},
        {"", false},
    };
    for (const auto& [link, accepted] : cases) {
        AppOptions options;
        std::string error;
        bool help = false;
        EXPECT_EQ(AppRuntime::ParseArgs({"--link", link}, &options, &error, &help), accepted) << link;
        if (accepted) {
            // The option keeps the link whole, query included, since the promotions manager needs
            // those values later.
            EXPECT_EQ(options.link, link);
        } else {
            EXPECT_NE(error.find("--link"), std::string::npos) << error;
            ExpectNoIdentifiers(error);
        }
    }
    EXPECT_NE(AppRuntime::Usage().find("--link URL"), std::string::npos);
}

TEST(LaunchLink, AGivenLinkWaitsForTheBootThenReachesThePromotionsManagerOnceOnTheMainLoop) {
    std::string folder = QelTest::MakeTempFolder("qel_link");
    AppOptions options = QelTest::HeadlessOptions(folder + "/state");
    options.traceFile = folder + "/trace.jsonl";
    options.link = "qelworld://100/promo" + QUERY;
    AppRuntime app;
    std::string error;
    ASSERT_TRUE(app.Boot(options, &error)) << error;
    // The boot only queues the link; the first StepFrame below delivers it and brings the count to
    // 0.
    EXPECT_EQ(Engine::Attribution::Pending(), 1u) << "nothing is handed over during the boot";

    app.StepFrame();
    EXPECT_EQ(Engine::Attribution::Pending(), 0u);
    PromoManager* promo = PromoManager::Instance();
    ASSERT_NE(promo, nullptr);
    // Stops the test here when no key is waiting, because the next line dereferences the optional.
    ASSERT_TRUE(promo->WaitingKey().has_value()) << "the link's data reached AddPromoData";
    EXPECT_EQ(promo->WaitingKey()->promoKey, "TokensOnly");
    EXPECT_TRUE(promo->AutoLoginDataAvailable);
    EXPECT_EQ(promo->GMT, GMT);
    EXPECT_EQ(promo->EMH, EMH);
    // Further frames give a second delivery the chance to happen; it would add another entry to
    // the links compared below.
    for (int i = 0; i < 10; ++i) app.StepFrame();
    app.Shutdown();

    std::ifstream in(options.traceFile);
    std::vector<std::string> links;
    for (std::string line; std::getline(in, line);) {
        // Covers each line of the trace, not just the link lines, as another kind of line could
        // carry the query too.
        ExpectNoIdentifiers(line);
        auto json = nlohmann::json::parse(line);
        if (json.value("kind", "") == "link") links.push_back(json.value("url", ""));
    }
    EXPECT_EQ(links, std::vector<std::string>{"qelworld://100/promo"}) << "once";
    std::filesystem::remove_all(folder);
}

TEST(LaunchLink, TheAppsOwnHandlerHearsTheCommandLinesLinkAndAScriptsLinkStep) {
    std::string folder = QelTest::MakeTempFolder("qel_link");
    std::string script = folder + "/scenario.txt";
    // The unnamed stream is destroyed at the end of this statement, which closes the file, so the
    // script is complete before RunApp starts the app.
    std::ofstream(script) << "wait-view Home 20\nlink https://127.0.0.1:8443/100/promo" << QUERY
                          << "\nwait 0.5\n";
    auto run = QelTest::RunApp({"--seconds", "30", "--set", "splash.minDelay=0", "--link",
                                "qelworld://100/promo" + QUERY, "--script", script});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // A link is traced as it reaches the handler, and only then.
    EXPECT_EQ(LinkUrls(run.trace),
              (std::vector<std::string>{"qelworld://100/promo", "https://127.0.0.1:8443/100/promo"}));
    bool shown = false;
    // The closing quote straight after "promo" is what shows that the query was cut off; without
    // it a full link would match as well.
    for (const auto& line : run.trace)
        shown =
            shown || line.raw.find("\"step\":\"link https://127.0.0.1:8443/100/promo\"") != std::string::npos;
    EXPECT_TRUE(shown) << "the step is traced without its query";
    for (const auto& line : run.trace) ExpectNoIdentifiers(line.raw);
    ExpectNoIdentifiers(run.output);

    std::ofstream(script) << "link ftp://127.0.0.1/100/promo" << QUERY << "\n";
    auto refused = QelTest::RunApp({"--frames", "5", "--script", script});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.output.find("line 1: link expects"), std::string::npos) << refused.output;
    ExpectNoIdentifiers(refused.output);
    std::filesystem::remove_all(folder);
}

}  // namespace
