// Scenario scripts driving the app as a separate process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/AppProcess.h"

using QelTest::FindLine;
using QelTest::RunApp;

namespace {

std::string WriteScript(const std::string& pFolder, const std::string& pText) {
    std::string path = pFolder + "/scenario.txt";
    std::ofstream(path) << pText;
    return path;
}

}  // namespace

TEST(ScriptRun, StepsRunInOrderAndAScreenshotIsWritten) {
    std::string folder = QelTest::MakeTempFolder("qel_script");
    std::string shot = folder + "/home.png";
    std::string script = WriteScript(folder, "# to the home view\n"
                                             "wait-view Home 20\n"
                                             "wait 0.5\n"
                                             "wait-node Canvas/Views/ViewHome/Logo 1\n"
                                             "screenshot " + shot + "\n");
    auto run = RunApp({"--seconds", "30", "--set", "splash.minDelay=0", "--script", script});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    int first = FindLine(run.trace, "script", "");
    ASSERT_GE(first, 0);
    EXPECT_NE(run.trace[first].raw.find("wait-view Home"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_GT(std::filesystem::file_size(shot), 100u);
    std::filesystem::remove_all(folder);
}

TEST(ScriptRun, AFailingStepEndsTheRunWithItsLine) {
    std::string folder = QelTest::MakeTempFolder("qel_script");
    std::string script = WriteScript(folder, "wait-view Home 20\nexpect-text //Nowhere hello\n");
    auto run = RunApp({"--seconds", "30", "--set", "splash.minDelay=0", "--script", script});
    EXPECT_EQ(run.exitCode, 4) << run.output;
    EXPECT_GE(FindLine(run.trace, "log", "error", 0, "script line 2 (expect-text)"), 0);
    std::filesystem::remove_all(folder);
}

TEST(ScriptRun, BadScriptsAreRefusedBeforeTheRun) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"jump 3\n", "unknown step 'jump'"},
        {"wait soon\n", "not a number of seconds"},
        {"wait-view Nowhere\n", "unknown view 'Nowhere'"},
        {"key Hyper\n", "unknown key 'Hyper'"},
        {"click\n", "needs 1 argument"},
        {"click A B\n", "too many arguments"},
        {"drag Canvas left 3\n", "drag needs DX DY"},
    };
    std::string folder = QelTest::MakeTempFolder("qel_script");
    for (const auto& c : cases) {
        std::string script = WriteScript(folder, c.text);
        auto run = RunApp({"--frames", "5", "--script", script});
        EXPECT_EQ(run.exitCode, 2) << c.text;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.text << " -> " << run.output;
    }
    auto missing = RunApp({"--frames", "5", "--script", folder + "/absent.txt"});
    EXPECT_EQ(missing.exitCode, 2);
    std::filesystem::remove_all(folder);
}

TEST(ScriptRun, TypedTextNeverReachesTheTrace) {
    std::string folder = QelTest::MakeTempFolder("qel_script");
    std::string script = WriteScript(folder, "wait-view Home 20\ntype //Nowhere s3cret-passw0rd\n");
    auto run = RunApp({"--seconds", "40", "--set", "splash.minDelay=0", "--script", script});
    for (const auto& line : run.trace) EXPECT_EQ(line.raw.find("s3cret"), std::string::npos) << line.raw;
    EXPECT_EQ(run.output.find("s3cret"), std::string::npos);
    std::filesystem::remove_all(folder);
}
