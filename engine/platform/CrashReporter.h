#pragma once
// The crash reporter: a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) leaves a small
// text report in the state folder — the signal, a symbolised backtrace, the app version and the
// last log lines — and the process then dies of the signal as it would have. The handler runs
// only async-signal-safe calls over memory set aside at Install (the path, the version, a ring
// of log lines already masked), so it works with a corrupted heap. The next run finds the report
// (PendingReport), hands it to whoever sends it and removes it once it was taken.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace Engine {

class CrashReporter {
public:
    enum class Status { Available, Unavailable };

    static constexpr const char* REPORT_FILE = "crash-report.txt";
    static constexpr const char* FIRST_LINE = "QEL World crash report";
    static constexpr size_t LOG_LINES = 50;
    static constexpr size_t LINE_BYTES = 240;  // a longer log line is cut
    static constexpr int MAX_FRAMES = 64;

    static CrashReporter& DefaultInstance();

    // Sets the report's path and version aside, hooks the log and installs the handlers. Again
    // with another folder: the earlier install is replaced. False with a message.
    bool Install(const std::string& pStateFolder, const std::string& pVersion, std::string* pError);
    // Puts the earlier handlers back and lets go of the log.
    void Uninstall();
    bool Installed() const { return _installed; }

    // Whether a crash would be recorded: handlers in place and the state folder writable. The
    // answer arrives on a worker thread.
    void CheckAndFixDependencies(std::function<void(Status)> pDone) const;
    static const char* StatusName(Status pStatus);

    // The report a crash left in pStateFolder, if any, and its removal.
    static std::string ReportPath(const std::string& pStateFolder);
    static std::optional<std::string> PendingReport(const std::string& pStateFolder);
    static void RemoveReport(const std::string& pStateFolder);

    // Anything shaped like a UUID or a run of 32 or more hex digits becomes "<masked>": log
    // lines come clean already, this guards against a slip.
    static std::string MaskSecrets(const std::string& pLine);

private:
    CrashReporter() = default;
    bool _installed = false;
    int _logObserver = 0;
};

}  // namespace Engine
