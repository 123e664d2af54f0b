// A crash of the real app, headless against the real local service: kill -SEGV leaves a report
// in the state folder; the next start hands it to the service's crash sink and removes it, and
// keeps it while the service does not answer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/AppProcess.h"
#include "tests/support/ServiceProcess.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* CRASH_FLOW_REPORT = "crash-report.txt";

// Polls pDone for up to 30 s of real time.
bool CrashFlowEventually(const std::function<bool()>& pDone) {
    auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!pDone()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The app as its own process with no end to its run (so that it keeps to the wall clock), its
// console output in a file.
class CrashFlowApp {
public:
    CrashFlowApp(const std::string& pState, const std::string& pOutput,
                 const QelApiTest::ServiceProcess& pService)
        : _output(pOutput) {
        std::vector<std::string> args = {QEL_APP_BIN,
                                         "--headless",
                                         "--state",
                                         pState,
                                         "--streaming-assets",
                                         std::string(QEL_BINARY_DIR) + "/StreamingAssets",
                                         "--service",
                                         pService.Url(),
                                         "--service-data",
                                         pService.DataDir(),
                                         "--set",
                                         "splash.minDelay=0"};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, _output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CrashFlowApp() {
        if (_pid <= 0) return;
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }

    // Whether the process has a handler for pSignal (its status lists it as caught).
    bool Catches(int pSignal) const {
        std::ifstream status("/proc/" + std::to_string(_pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigCgt:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (pSignal - 1)) & 1;
        return false;
    }
    std::string Output() const { return QelTest::ReadText(_output); }
    void Send(int pSignal) const { ::kill(_pid, pSignal); }
    // The signal that ended the process (0 for an exit), once it ended.
    int WaitForEnd() {
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = -1;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

private:
    std::string _output;
    pid_t _pid = -1;
};

std::vector<std::string> CrashFlowSinkReports(const std::string& pServiceData) {
    std::vector<std::string> reports;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(pServiceData + "/crash-reports", ec))
        reports.push_back(QelTest::ReadText(entry.path().string()));
    return reports;
}

TEST(CrashReportFlowTest, AKilledAppLeavesAReportThatTheNextStartSendsOnceTheServiceAnswers) {
    QelTest::TempFolder folder;
    const std::string state = folder.Path() + "/state";
    const std::string report = state + "/" + CRASH_FLOW_REPORT;
    QelApiTest::ServiceProcess service(folder.Path() + "/service");
    ASSERT_TRUE(service.Running()) << service.StartError();

    {
        CrashFlowApp app(state, folder.Path() + "/crashed.txt", service);
        // Boot installs the crash reporter before the engine's SIGTERM handler (a caught SIGSEGV
        // alone may be a sanitizer's).
        ASSERT_TRUE(CrashFlowEventually([&] { return app.Catches(SIGTERM) && app.Catches(SIGSEGV); }))
            << app.Output();
        app.Send(SIGSEGV);
        EXPECT_EQ(app.WaitForEnd(), SIGSEGV) << app.Output();
    }
    std::string left = QelTest::ReadText(report);
    ASSERT_EQ(left.rfind("QEL World crash report\nsignal: 11 SIGSEGV\nversion: ", 0), 0u) << left;
    EXPECT_NE(left.find("\nthread: main\n"), std::string::npos) << left;
    EXPECT_NE(left.find("qelworld"), std::string::npos) << "no frame of the app in\n" << left;
    EXPECT_TRUE(CrashFlowSinkReports(service.DataDir()).empty());

    // The service does not answer: the report stays for the next start.
    service.Stop();
    {
        CrashFlowApp app(state, folder.Path() + "/unanswered.txt", service);
        EXPECT_TRUE(CrashFlowEventually([&] {
            return app.Output().find("crash report of an earlier run is kept") != std::string::npos;
        })) << app.Output();
        app.Send(SIGTERM);
        EXPECT_EQ(app.WaitForEnd(), 0);
    }
    EXPECT_EQ(QelTest::ReadText(report), left);

    ASSERT_TRUE(service.Start()) << service.StartError();
    {
        CrashFlowApp app(state, folder.Path() + "/sent.txt", service);
        EXPECT_TRUE(CrashFlowEventually([&] { return !fs::exists(report); })) << app.Output();
        app.Send(SIGTERM);
        EXPECT_EQ(app.WaitForEnd(), 0) << app.Output();
    }
    EXPECT_EQ(CrashFlowSinkReports(service.DataDir()), std::vector<std::string>{left});
}

}  // namespace
