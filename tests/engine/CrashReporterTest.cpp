// The crash reporter in a forked child that dies of a real fatal signal: the report it leaves,
// the log lines it keeps (masked, the last 50), and that the child still dies of its signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/CrashReporter.h"
#include "tests/support/TempFolder.h"

namespace {

using Engine::CrashReporter;

std::vector<std::string> CrashReportLines(const std::string& pReport) {
    std::vector<std::string> lines;
    std::istringstream in(pReport);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs pCrash in a forked child after installing the reporter in pFolder; returns the signal
// that ended the child (minus the exit code when it exited).
int CrashInChild(const std::string& pFolder, const std::function<void()>& pCrash, bool pInstall = true) {
    pid_t pid = ::fork();
    if (pid == 0) {
        Engine::Log::SetConsoleEnabled(false);
        std::string error;
        if (pInstall && !CrashReporter::DefaultInstance().Install(pFolder, "9.8.7", &error)) ::_exit(90);
        for (int i = 0; i < 60; ++i) Engine::Log::Info("line " + std::to_string(i));
        Engine::Log::Warning("member 123e4567-e89b-12d3-a456-426614174000 hash " + std::string(64, 'a'));
        pCrash();
        ::_exit(91);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
}

struct CrashCase {
    const char* test;
    const char* name;  // of the signal
    int signal;
    std::function<void()> crash;
};

class CrashReporterSignalTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashReporterSignalTest, TheChildLeavesAReportAndDiesOfItsSignal) {
    const CrashCase& c = GetParam();
    QelTest::TempFolder folder;
    EXPECT_EQ(CrashInChild(folder.Path(), c.crash), c.signal);
    auto report = CrashReporter::PendingReport(folder.Path());
    ASSERT_TRUE(report.has_value()) << "no report";
    auto lines = CrashReportLines(*report);
    ASSERT_GE(lines.size(), 8u) << *report;
    EXPECT_EQ(lines[0], CrashReporter::FIRST_LINE);
    EXPECT_EQ(lines[1], "signal: " + std::to_string(c.signal) + " " + c.name);
    EXPECT_EQ(lines[2], "version: 9.8.7");
    EXPECT_EQ(lines[3], "thread: main");
    EXPECT_FALSE(std::filesystem::exists(CrashReporter::ReportPath(folder.Path()) + ".part"));

    auto backtrace = std::find(lines.begin(), lines.end(), "backtrace:");
    auto log = std::find(lines.begin(), lines.end(), "log:");
    ASSERT_NE(backtrace, lines.end());
    ASSERT_NE(log, lines.end());
    // Frames name their binary and address: the handler, the test, main at least.
    EXPECT_GE(log - backtrace - 1, 3) << *report;
    for (auto it = backtrace + 1; it != log - 1; ++it) EXPECT_NE(it->find("[0x"), std::string::npos) << *it;

    std::vector<std::string> logLines(log + 1, lines.end());
    ASSERT_EQ(logLines.size(), CrashReporter::LOG_LINES) << *report;
    // The oldest are gone; the newest is the masked one.
    EXPECT_EQ(logLines.front(), "[info] line 11");
    EXPECT_EQ(logLines.back(), "[warning] member <masked> hash <masked>");
}

std::vector<CrashCase> CrashCases() {
    std::vector<CrashCase> cases = {
        // A write to a read-only page: a real fault, which no sanitizer takes for its own.
        {"SIGSEGV", "SIGSEGV", SIGSEGV,
         [] {
             void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
             *static_cast<volatile int*>(page) = 1;
         }},
        {"SIGABRT", "SIGABRT", SIGABRT, [] { std::abort(); }},
        {"SIGBUS", "SIGBUS", SIGBUS, [] { std::raise(SIGBUS); }},
        {"SIGFPE", "SIGFPE", SIGFPE, [] { std::raise(SIGFPE); }},
        {"SIGILL", "SIGILL", SIGILL, [] { std::raise(SIGILL); }},
    };
#ifndef __SANITIZE_ADDRESS__
    // glibc aborts from inside free(), where a handler that allocated could deadlock or fault
    // again. (The address sanitizer ends the process itself on a double free.)
    cases.push_back({"DoubleFree", "SIGABRT", SIGABRT, [] {
                         char* volatile block = static_cast<char*>(std::malloc(48));
                         std::free(block);
                         std::free(block);
                     }});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashReporterSignalTest, ::testing::ValuesIn(CrashCases()),
                         [](const ::testing::TestParamInfo<CrashCase>& pInfo) {
                             return std::string(pInfo.param.test);
                         });

TEST(CrashReporterTest, ASentSignalIsRecordedFromTheMainThread) {
    QelTest::TempFolder folder;
    // A kill may land on any thread; here it lands on a worker for sure. The report still shows
    // the main thread's stack.
    int signal = CrashInChild(folder.Path(), [] {
        std::thread worker([] {
            ::syscall(SYS_tgkill, ::getpid(), static_cast<pid_t>(::syscall(SYS_gettid)), SIGSEGV);
            for (;;) ::pause();
        });
        for (;;) ::pause();
    });
    EXPECT_EQ(signal, SIGSEGV);
    auto report = CrashReporter::PendingReport(folder.Path());
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->find("\nthread: main\n"), std::string::npos) << *report;
}

TEST(CrashReporterTest, WithoutTheReporterOrAfterUninstallNoReportIsLeft) {
    QelTest::TempFolder folder;
    // Whatever handled the signal before (the default, a sanitizer's) ends the child: it never
    // gets to its own exit.
    const int survived = -91;
    EXPECT_NE(CrashInChild(
                  folder.Path(), [] { std::raise(SIGSEGV); }, false),
              survived);
    EXPECT_NE(CrashInChild(folder.Path(),
                           [] {
                               CrashReporter::DefaultInstance().Uninstall();
                               std::raise(SIGSEGV);
                           }),
              survived);
    EXPECT_FALSE(CrashReporter::PendingReport(folder.Path()).has_value());
}

TEST(CrashReporterTest, APendingReportIsReadAndRemoved) {
    QelTest::TempFolder folder;
    EXPECT_FALSE(CrashReporter::PendingReport(folder.Path()).has_value());
    std::ofstream(CrashReporter::ReportPath(folder.Path())) << "a report";
    EXPECT_EQ(CrashReporter::PendingReport(folder.Path()).value_or(""), "a report");
    CrashReporter::RemoveReport(folder.Path());
    EXPECT_FALSE(CrashReporter::PendingReport(folder.Path()).has_value());
}

TEST(CrashReporterTest, TheDependencyCheckAnswersOnAWorkerThread) {
    QelTest::TempFolder folder;
    auto check = [] {
        std::atomic<int> answer{-1};
        std::atomic<bool> onWorker{false};
        auto caller = std::this_thread::get_id();
        CrashReporter::DefaultInstance().CheckAndFixDependencies([&](CrashReporter::Status pStatus) {
            onWorker = std::this_thread::get_id() != caller;
            answer = static_cast<int>(pStatus);
        });
        while (answer < 0) std::this_thread::yield();
        EXPECT_TRUE(onWorker);
        return CrashReporter::StatusName(static_cast<CrashReporter::Status>(answer.load()));
    };
    EXPECT_STREQ(check(), "unavailable");
    std::string error;
    ASSERT_TRUE(CrashReporter::DefaultInstance().Install(folder.Path(), "1.0", &error)) << error;
    EXPECT_STREQ(check(), "available");
    CrashReporter::DefaultInstance().Uninstall();
    EXPECT_STREQ(check(), "unavailable");
}

TEST(CrashReporterTest, TokensAndHashesAreMasked) {
    struct Case {
        const char* line;
        const char* masked;
    };
    const Case cases[] = {
        {"gmt 123E4567-E89B-12D3-A456-426614174000.", "gmt <masked>."},
        {"emh=0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", "emh=<masked>"},
        {"secret 0123456789abcdef0123456789abcdef end", "secret <masked> end"},
        // Short hex, words with hex letters, and a UUID glued into a word stay as they are.
        {"code deadbeef at 0x7ffd, cafe", "code deadbeef at 0x7ffd, cafe"},
        {"x123e4567-e89b-12d3-a456-426614174000", "x123e4567-e89b-12d3-a456-426614174000"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CrashReporter::MaskSecrets(c.line), c.masked) << c.line;
}

}  // namespace
