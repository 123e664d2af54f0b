// scripts/playthrough as a user runs it: the whole road of a new player against a fresh local
// service, checked by its exit code, its folder of screenshots and its summary.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace {

struct PlaythroughRun {
    int exitCode = -1;
    std::string output;
};

PlaythroughRun RunPlaythrough(const std::string& pScript, const std::string& pFolder) {
    // The road's real-time bound is the script's own: here only its outcome counts, also in slow builds.
    std::string command = "BUILD_DIR='" QEL_BINARY_DIR "' QEL_NO_BUILD=1 QEL_PLAYTHROUGH_SECONDS=900 '" + pScript +
                          "' '" + pFolder + "' 2>&1";
    PlaythroughRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The screenshot names of the road, in the order the script takes them.
std::vector<std::string> PlaythroughScreenshots(const std::string& pScript) {
    std::vector<std::string> names;
    std::ifstream in(pScript);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("screenshot ", 0) == 0) names.push_back(line.substr(11));
    return names;
}

bool PlaythroughIsPng(const std::filesystem::path& pPath) {
    return QelTest::ReadText(pPath.string()).rfind("\x89PNG\r\n\x1a\n", 0) == 0;
}

}  // namespace

TEST(Playthrough, ANewPlayersRoadBanksEntersOpensTheChestAndClaimsThePromotion) {
    const std::string script = QEL_SOURCE_DIR "/scripts/playthrough";
    const std::string road = QEL_SOURCE_DIR "/data/Scripts/Playthrough.txt";
    if (!std::filesystem::exists(script) || !std::filesystem::exists(road))
        GTEST_SKIP() << "scripts/playthrough or data/Scripts/Playthrough.txt is missing";
#ifdef QEL_APP_BIN
    const std::string app = QEL_APP_BIN;
#else
    const std::string app;
#endif
    if (app.empty() || !std::filesystem::exists(app) ||
        !std::filesystem::exists(QEL_BINARY_DIR "/server/qelworld-server"))
        GTEST_SKIP() << "the app or the local service is not built in " QEL_BINARY_DIR;

    QelTest::TempFolder temp;
    const std::string folder = temp.Path() + "/road";
    PlaythroughRun run = RunPlaythrough(script, folder);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const std::vector<std::string> shots = PlaythroughScreenshots(road);
    ASSERT_GE(shots.size(), 40u);
    for (const std::string& name : shots) {
        std::filesystem::path path = std::filesystem::path(folder) / name;
        EXPECT_TRUE(std::filesystem::exists(path) && PlaythroughIsPng(path)) << name;
    }
    EXPECT_FALSE(QelTest::ReadText(folder + "/trace.jsonl").empty());

    // The summary as the script prints it; then the numbers the road must reach.
    auto summary = [&](const std::string& pPattern) {
        std::smatch match;
        EXPECT_TRUE(std::regex_search(run.output, match, std::regex(pPattern))) << pPattern << "\n" << run.output;
        return match;
    };
    const std::smatch tokens = summary(
        "tokens banked: ([0-9]+) from 5 games, ([0-9]+) from the chest, ([0-9]+) from the promotion; "
        "balance at the service ([0-9]+)");
    summary("entries: 5 sweepstakes entered, [0-9]+ entries at the service");
    summary("chest: opened, [1-9][0-9]* tokens");
    summary("promotion: TokensOnly claimed");
    summary("trace: " + folder + "/trace\\.jsonl");
    const std::smatch listed = summary("screenshots \\(([0-9]+)\\) in " + folder);
    ASSERT_FALSE(tokens.empty() || listed.empty());
    const int games = std::stoi(tokens[1]), chest = std::stoi(tokens[2]), promo = std::stoi(tokens[3]);
    EXPECT_GT(games, 0);
    EXPECT_GT(chest, 0);
    EXPECT_GT(promo, 0);
    EXPECT_EQ(std::stoi(tokens[4]), games + chest + promo);
    EXPECT_EQ(std::stoul(listed[1]), shots.size());
}
