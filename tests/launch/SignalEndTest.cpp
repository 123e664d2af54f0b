// A run with no end stops on SIGINT or SIGTERM like any other run: frames stop, the app shuts
// down and exits with 0. Headless, such a run keeps to the wall clock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/AppProcess.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::string& pPath) {
    std::ifstream in(pPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The app started as its own process with no end to its run, output kept in a file.
class EndlessApp {
public:
    EndlessApp(const std::string& pFolder, bool pHeadless) : _folder(pFolder) {
        std::vector<std::string> args = {QEL_APP_BIN,
                                         "--quiet",
                                         "--state",
                                         _folder + "/state",
                                         "--streaming-assets",
                                         std::string(QEL_BINARY_DIR) + "/StreamingAssets",
                                         "--trace",
                                         TracePath(),
                                         "--set",
                                         "splash.minDelay=0"};
        if (pHeadless) args.insert(args.begin() + 1, "--headless");
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::string output = OutputPath();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        _started = Clock::now();
    }

    ~EndlessApp() {
        if (_pid <= 0) return;
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }

    bool Started() const { return _pid > 0; }
    std::string TracePath() const { return _folder + "/trace.jsonl"; }
    std::string OutputPath() const { return _folder + "/output.txt"; }
    Clock::time_point StartedAt() const { return _started; }

    // The app handles pSignal itself once its frame loop is set up (its process status lists
    // the signal as caught); false when it ended before or did not get there in time.
    bool WaitUntilCatching(int pSignal) {
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            if (Exited(std::chrono::milliseconds(0))) return false;
            std::istringstream status(ReadFile("/proc/" + std::to_string(_pid) + "/status"));
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("SigCgt:", 0) != 0) continue;
                unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
                if (caught & (1ull << (pSignal - 1))) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    void Send(int pSignal) const { ::kill(_pid, pSignal); }

    // The exit code once the process ended within pWithin (minus the signal's number when a
    // signal ended it); nullopt while it still runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds pWithin) {
        if (!Exited(pWithin)) return std::nullopt;
        if (WIFEXITED(_status)) return WEXITSTATUS(_status);
        return -WTERMSIG(_status);
    }

    Clock::time_point EndedAt() const { return _ended; }

private:
    bool Exited(std::chrono::milliseconds pWithin) {
        if (_pid <= 0) return true;
        auto deadline = Clock::now() + pWithin;
        for (;;) {
            if (::waitpid(_pid, &_status, WNOHANG) == _pid) {
                _pid = -1;
                _ended = Clock::now();
                return true;
            }
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string _folder;
    pid_t _pid = -1;
    int _status = 0;
    Clock::time_point _started;
    Clock::time_point _ended;
};

// Simulated seconds of the last line in a trace, or -1 without any.
double LastTraceTime(const std::string& pPath) {
    double last = -1;
    std::ifstream trace(pPath);
    for (std::string line; std::getline(trace, line);) {
        auto json = nlohmann::json::parse(line, nullptr, false);
        if (!json.is_discarded()) last = std::max(last, json.value("t", -1.0));
    }
    return last;
}

struct SignalCase {
    const char* name;
    int signal;
    bool headless;
};

class SignalEndTest : public ::testing::TestWithParam<SignalCase> {
protected:
    void SetUp() override { _folder = QelTest::MakeTempFolder("qel_signal"); }
    void TearDown() override { std::filesystem::remove_all(_folder); }
    std::string _folder;
};

TEST_P(SignalEndTest, TheRunShutsDownAndExitsWithZero) {
    const SignalCase& c = GetParam();
    EndlessApp app(_folder, c.headless);
    ASSERT_TRUE(app.Started());
    // Sent even when the app does not catch it: the exit code then tells what happened.
    EXPECT_TRUE(app.WaitUntilCatching(c.signal)) << ReadFile(app.OutputPath());
    app.Send(c.signal);
    auto code = app.WaitForExit(std::chrono::seconds(20));
    ASSERT_TRUE(code.has_value()) << "still running after the signal";
    EXPECT_EQ(*code, 0) << ReadFile(app.OutputPath());
    // A normal shutdown closes the trace, which holds the run's start.
    std::ifstream trace(app.TracePath());
    std::string first;
    ASSERT_TRUE(std::getline(trace, first)) << "the trace was not written out";
    EXPECT_NE(first.find("\"Launch\""), std::string::npos) << first;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEndTest,
                         ::testing::Values(SignalCase{"HeadlessTerm", SIGTERM, true},
                                           SignalCase{"HeadlessInt", SIGINT, true},
                                           SignalCase{"WindowTerm", SIGTERM, false}),
                         [](const ::testing::TestParamInfo<SignalCase>& pInfo) { return pInfo.param.name; });

// Headless, a run with an end races through its simulated time; one without an end would spin
// a core the same way and send its periodic checks hundreds of times too often. It keeps to the
// wall clock instead: its simulated time never runs ahead of the real time the process lived.
TEST(SignalEnd, AHeadlessRunWithoutAnEndKeepsToTheWallClock) {
    std::string folder = QelTest::MakeTempFolder("qel_signal");
    EndlessApp app(folder, true);
    ASSERT_TRUE(app.Started());
    ASSERT_TRUE(app.WaitUntilCatching(SIGTERM)) << ReadFile(app.OutputPath());
    // Long enough for a run at full speed to reach minutes of simulated time.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    app.Send(SIGTERM);
    auto code = app.WaitForExit(std::chrono::seconds(20));
    ASSERT_TRUE(code.has_value()) << "still running after the signal";
    EXPECT_EQ(*code, 0) << ReadFile(app.OutputPath());
    double lived = std::chrono::duration<double>(app.EndedAt() - app.StartedAt()).count();
    double simulated = LastTraceTime(app.TracePath());
    EXPECT_GT(simulated, 0) << "no trace lines";
    // The trace rounds to milliseconds.
    EXPECT_LE(simulated, lived + 0.001) << "simulated time ran ahead of the wall clock";
    std::filesystem::remove_all(folder);
}

}  // namespace
