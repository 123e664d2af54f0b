#pragma once
// Test helper: the real qelworld-server program as a child process (QEL_SERVER_BIN).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace QelServerTest {

// The program as a child process; stdout is read for the start line, stderr goes to a file.
class ServerProcess {
public:
    ServerProcess(const std::vector<std::string>& pArgs, const std::string& pLogFile) {
        int out[2];
        if (::pipe(out) != 0) return;
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            FILE* log = std::fopen(pLogFile.c_str(), "w");
            if (log) ::dup2(fileno(log), STDERR_FILENO);
            ::close(out[0]);
            std::vector<char*> argv;
            std::string bin = QEL_SERVER_BIN;
            argv.push_back(bin.data());
            std::vector<std::string> args = pArgs;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(bin.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        _out = out[0];
    }
    ~ServerProcess() {
        if (_pid > 0 && !_exited) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) ::close(_out);
    }
    // The first line on stdout ("" when the program ended first).
    std::string FirstLine() {
        std::string line;
        char c;
        while (::read(_out, &c, 1) == 1 && c != '\n') line.push_back(c);
        return line;
    }
    // Sends pSignal and waits for the exit; the exit code, or -1 when it did not end in time.
    int StopWith(int pSignal) {
        ::kill(_pid, pSignal);
        return Wait();
    }
    int Wait() {
        for (int i = 0; i < 300; ++i) {
            int status = 0;
            pid_t done = ::waitpid(_pid, &status, WNOHANG);
            if (done == _pid) {
                _exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

private:
    pid_t _pid = -1;
    int _out = -1;
    bool _exited = false;
};

// The port of a start line ("listening on SCHEME://127.0.0.1:PORT/"), or 0.
inline int PortOf(const std::string& pLine, const std::string& pScheme) {
    std::smatch match;
    std::regex pattern("^listening on " + pScheme + "://127\\.0\\.0\\.1:([0-9]+)/$");
    return std::regex_match(pLine, match, pattern) ? std::stoi(match[1]) : 0;
}

}  // namespace QelServerTest
