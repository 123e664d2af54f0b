// The platform's address handler: which addresses it accepts, what headless runs record, and
// that the desktop path hands the address to xdg-open as one argument, with no shell between.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/UrlOpener.h"
#include "tests/support/AppProcess.h"

namespace {

using Engine::UrlOpener;

TEST(UrlOpenerTest, AcceptsOnlyWebAddressesWithAHost) {
    struct Case {
        const char* address;
        bool accepted;
    };
    const Case cases[] = {
        {"https://store.example/app", true},
        {"http://127.0.0.1:8443/help", true},
        {"HTTPS://Store.Example/App?x=1", true},
        {"https://a.example/p;q=$(id)&r=`x`", true},  // odd but harmless without a shell
        {"", false},
        {"https://", false},
        {"https:///path", false},
        {"ftp://files.example/x", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"store.example/app", false},
        {"https://a.example/with space", false},
        {"https://a.example/\nline", false},
    };
    for (const Case& c : cases) EXPECT_EQ(UrlOpener::IsAcceptable(c.address), c.accepted) << c.address;
}

// The cut falls at whichever of ? and # comes first: "p#x?y" ends at the #, although a ? follows
// it.
TEST(UrlOpenerTest, TheShownAddressEndsBeforeTheQueryAndTheFragment) {
    EXPECT_EQ(UrlOpener::WithoutQuery("https://a.example/p?token=1#x"), "https://a.example/p");
    EXPECT_EQ(UrlOpener::WithoutQuery("https://a.example/p#x?y"), "https://a.example/p");
    EXPECT_EQ(UrlOpener::WithoutQuery("https://a.example/p"), "https://a.example/p");
}

class HeadlessUrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        UrlOpener::SetHeadless(true);
        // The recorder is static state holding a pointer to this fixture, so TearDown has to clear
        // it before the fixture goes away.
        UrlOpener::SetHeadlessRecorder([this](const std::string& pAddress) { recorded.push_back(pAddress); });
    }
    void TearDown() override { UrlOpener::SetHeadlessRecorder(nullptr); }
    std::vector<std::string> recorded;
};

TEST_F(HeadlessUrlOpenerTest, RecordsAcceptedAddressesWithoutTheirQueryAndRefusesTheRest) {
    EXPECT_TRUE(UrlOpener::Open("https://store.example/app?user=42&ticket=abc"));
    EXPECT_FALSE(UrlOpener::Open("file:///etc/passwd"));
    EXPECT_FALSE(UrlOpener::Open(""));
    // Comparing the whole list also proves that the two refused addresses left no entry.
    EXPECT_EQ(recorded, std::vector<std::string>{"https://store.example/app"});
}

// A stand-in xdg-open first on the PATH writes each argument it gets on a line of its own.
class DesktopUrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        _folder = QelTest::MakeTempFolder("qel_urlopener");
        _log = _folder + "/args.txt";
        std::ofstream script(_folder + "/xdg-open");
        // The arguments are collected in a .part file that is renamed at the end, so once the log
        // exists under its final name it is complete and can be read without a race.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << _log << ".part'; done\nmv '"
               << _log << ".part' '" << _log << "'\n";
        script.close();
        // A file without the execute permission would be passed over in the search of the PATH.
        std::filesystem::permissions(_folder + "/xdg-open", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        _oldPath = path ? path : "";
        // The old PATH stays behind the folder because the script itself needs mv from it.
        setenv("PATH", (_folder + ":" + _oldPath).c_str(), 1);
        UrlOpener::SetHeadless(false);
    }
    // Headless mode comes back first, so that tests running later in this process do not start a
    // real browser.
    void TearDown() override {
        UrlOpener::SetHeadless(true);
        setenv("PATH", _oldPath.c_str(), 1);
        std::filesystem::remove_all(_folder);
    }
    // The launcher runs detached; wait (bounded) for its record.
    std::vector<std::string> Arguments() {
        // At most 500 waits of 10 ms, about 5 seconds. If no record appears the result is empty
        // and the caller's comparison fails instead of hanging.
        for (int i = 0; i < 500 && !std::filesystem::exists(_log); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(_log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string _folder, _log, _oldPath;
};

TEST_F(DesktopUrlOpenerTest, TheAddressReachesTheBrowserLauncherAsOneUntouchedArgument) {
    // A shell would split this at the semicolon and run touch, with ${IFS} expanding to the
    // whitespace that an accepted address may not contain literally. The file "owned" would then
    // appear in the folder, so its absence shows that no shell took part.
    const std::string address = "https://store.example/a;touch${IFS}" + _folder + "/owned?x=$(id)&y=`id`";
    ASSERT_TRUE(UrlOpener::Open(address));
    EXPECT_EQ(Arguments(), std::vector<std::string>{address});
    EXPECT_FALSE(std::filesystem::exists(_folder + "/owned")) << "no shell ever saw the address";
}

TEST_F(DesktopUrlOpenerTest, ALauncherThatCannotBeStartedIsReportedAsAFailure) {
    // The PATH is replaced, not extended, so an xdg-open installed on the machine cannot be found
    // either.
    setenv("PATH", (_folder + "/nothing-here").c_str(), 1);
    EXPECT_FALSE(UrlOpener::Open("https://store.example/app"));
}

TEST_F(DesktopUrlOpenerTest, ARefusedAddressStartsNothing) {
    EXPECT_FALSE(UrlOpener::Open("file:///etc/passwd"));
    // The launcher runs detached, so a wrongly started one gets a moment to write its record
    // before the check for its absence.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::filesystem::exists(_log));
}

}  // namespace
