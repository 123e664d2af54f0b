// The app's command line: numbers that do not fit their option are refused with the option and
// the value named, before any cast could make them something else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/launch/AppRuntime.h"

using Obrin::QELWorld::AppOptions;
using Obrin::QELWorld::AppRuntime;

namespace {

// Runs tables of good and bad input through AppRuntime's ParseArgs and ApplySettings without
// booting the app. The first table goes through a parameterized test, one test for each
// NumberCase; the second is a plain loop over key=value assignments. In both, a refusal must also
// name what was refused, so the error text is checked along with the result.
struct NumberCase {
    // Becomes the end of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    // The option, then its value. A refused case needs both, because the test looks for each of
    // them in the error.
    std::vector<std::string> args;
    bool accepted;
};

class CommandLineNumbersTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(CommandLineNumbersTest, AreAcceptedOnlyWhenTheyFit) {
    const NumberCase& c = GetParam();
    AppOptions options;
    std::string error;
    bool help = false;
    bool ok = AppRuntime::ParseArgs(c.args, &options, &error, &help);
    EXPECT_EQ(ok, c.accepted) << error;
    if (!c.accepted) {
        EXPECT_NE(error.find(c.args[0]), std::string::npos) << "names the option: " << error;
        // The quotes make the match exact: a bare 1.5 or -1 could turn up inside other text.
        EXPECT_NE(error.find("'" + c.args[1] + "'"), std::string::npos) << "names the value: " << error;
    }
}

// The largest seed is 2^64 - 1 and the refused one is 2^64. As doubles both would be 2^64, so the
// pair holds only if the seed is not read through a double. A fraction such as 2.5 fits seconds
// but not frames.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineNumbersTest,
    ::testing::Values(NumberCase{"SeedWhole", {"--seed", "42"}, true},
                      NumberCase{"SeedLargest", {"--seed", "18446744073709551615"}, true},
                      NumberCase{"SeedNan", {"--seed", "nan"}, false},
                      NumberCase{"SeedNegative", {"--seed", "-1"}, false},
                      NumberCase{"SeedBeyond64Bits", {"--seed", "18446744073709551616"}, false},
                      NumberCase{"SeedFraction", {"--seed", "1.5"}, false},
                      NumberCase{"FramesWhole", {"--frames", "120"}, true},
                      NumberCase{"FramesHuge", {"--frames", "1e30"}, false},
                      NumberCase{"FramesNan", {"--frames", "nan"}, false},
                      NumberCase{"FramesFraction", {"--frames", "2.5"}, false},
                      NumberCase{"SecondsFraction", {"--seconds", "2.5"}, true},
                      NumberCase{"SecondsInfinite", {"--seconds", "inf"}, false},
                      NumberCase{"SecondsNegative", {"--seconds", "-1"}, false},
                      NumberCase{"SecondsNan", {"--seconds", "nan"}, false}),
    [](const ::testing::TestParamInfo<NumberCase>& pInfo) { return std::string(pInfo.param.name); });

TEST(CommandLineSettingsTest, DeclaredRangesRefuseValuesOutsideThemNamingTheKey) {
    // Besides plain negatives, the table has numbers too large for their type: 1e999 is beyond a
    // double, and twenty nines are beyond 64 bits.
    const std::pair<const char*, bool> cases[] = {
        {"splash.minDelay=0.5", true},
        {"splash.minDelay=-5", false},
        {"splash.minDelay=nan", false},
        {"splash.minDelay=1e999", false},
        {"launch.minMemoryMB=99999999999999999999", false},
        {"launch.minMemoryMB=-1", false},
    };
    for (const auto& [assignment, accepted] : cases) {
        std::string error;
        EXPECT_EQ(AppRuntime::ApplySettings({assignment}, &error), accepted) << assignment << ": " << error;
        if (!accepted) {
            // Since assignment is a const char*, the second argument is a length: for
            // "splash.minDelay=-5" it is 15, which leaves "splash.minDelay". With a std::string it
            // would be a start position and give "=-5" instead.
            std::string key(assignment, std::string(assignment).find('='));
            EXPECT_NE(error.find(key), std::string::npos) << error;
        }
    }
    std::string error;
    EXPECT_TRUE(AppRuntime::ApplySettings({}, &error));
}

}  // namespace
