/*
 * Remembers the latest log lines while the app runs and, when a fatal signal arrives, writes them
 * with a backtrace to a file. Install fills the global gCrash before it hooks the signals, since
 * the handler reads its paths, version and log ring from there. CrashRemember feeds that ring from
 * the log; CrashHandler picks the thread, lets CrashWriteReport write a side file and rename it,
 * then raises the signal again with the default action. PendingReport and RemoveReport deal with
 * the finished file in a later run.
 */
#include "engine/platform/CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// CrashState::previous uses the same order, so the two are indexed together.
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t CRASH_SIGNAL_COUNT = sizeof(CRASH_SIGNALS) / sizeof(CRASH_SIGNALS[0]);
constexpr size_t CRASH_PATH_BYTES = 4096;
constexpr size_t CRASH_VERSION_BYTES = 64;
// Room for the handler itself when the fault was a stack overflow.
constexpr size_t CRASH_ALT_STACK_BYTES = 64 * 1024;

// Everything the handler touches, set aside at install: no allocation after a crash.
struct CrashState {
    char path[CRASH_PATH_BYTES];
    char partPath[CRASH_PATH_BYTES];
    char version[CRASH_VERSION_BYTES];
    char lines[CrashReporter::LOG_LINES][CrashReporter::LINE_BYTES];
    size_t lengths[CrashReporter::LOG_LINES];
    volatile sig_atomic_t next;   // the slot the next log line goes to
    volatile sig_atomic_t count;  // lines held, up to LOG_LINES
    pid_t mainThread;
    struct sigaction previous[CRASH_SIGNAL_COUNT];
    // Set once a report has begun, so a second fatal signal during the writing does not start
    // another.
    volatile sig_atomic_t handling;
};
CrashState gCrash;
alignas(16) char gCrashAltStack[CRASH_ALT_STACK_BYTES];

void CrashWrite(int pFd, const char* pText, size_t pLength) {
    // write may take just part of the text, so the rest is offered again; on an error the text is
    // given up, as a dying process has no one to tell.
    while (pLength > 0) {
        ssize_t n = ::write(pFd, pText, pLength);
        if (n <= 0) return;
        pText += n;
        pLength -= static_cast<size_t>(n);
    }
}

void CrashWrite(int pFd, const char* pText) {
    CrashWrite(pFd, pText, std::strlen(pText));
}

// Fills the buffer from its end: 11 puts a '1' at index 23, then at 22, and writes two bytes from
// there. The do loop gives 0 its digit, and stopping at i > 1 keeps a byte for the minus sign.
void CrashWriteNumber(int pFd, long pValue) {
    char digits[24];
    size_t i = sizeof(digits);
    bool negative = pValue < 0;
    // Negated as unsigned, because the lowest long has no positive counterpart.
    unsigned long v =
        negative ? 0ul - static_cast<unsigned long>(pValue) : static_cast<unsigned long>(pValue);
    do {
        digits[--i] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && i > 1);
    if (negative) digits[--i] = '-';
    CrashWrite(pFd, digits + i, sizeof(digits) - i);
}

const char* CrashSignalName(int pSignal) {
    switch (pSignal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
    }
    return "signal";
}

// Cuts text that does not fit and always terminates it, so a version keeps at most 63 characters.
// pCapacity must be at least 1.
void CrashCopy(char* pTo, size_t pCapacity, const std::string& pFrom) {
    size_t n = std::min(pFrom.size(), pCapacity - 1);
    std::memcpy(pTo, pFrom.data(), n);
    pTo[n] = '\0';
}

void CrashWriteReport(int pSignal, bool pMainThread) {
    int fd = ::open(gCrash.partPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    CrashWrite(fd, CrashReporter::FIRST_LINE);
    CrashWrite(fd, "\nsignal: ");
    CrashWriteNumber(fd, pSignal);
    CrashWrite(fd, " ");
    CrashWrite(fd, CrashSignalName(pSignal));
    CrashWrite(fd, "\nversion: ");
    CrashWrite(fd, gCrash.version);
    CrashWrite(fd, "\nthread: ");
    CrashWrite(fd, pMainThread ? "main" : "worker");
    CrashWrite(fd, "\n\nbacktrace:\n");
    void* frames[CrashReporter::MAX_FRAMES];
    int depth = ::backtrace(frames, CrashReporter::MAX_FRAMES);
    ::backtrace_symbols_fd(frames, depth, fd);
    // Finds the oldest line. After 53 lines next is 3 and count 50, so reading starts at slot 3;
    // after 2 lines it starts at (2 + 50 - 2) % 50 = 0. LOG_LINES is added first so that the
    // unsigned subtraction cannot wrap.
    size_t count = static_cast<size_t>(gCrash.count);
    size_t first =
        (static_cast<size_t>(gCrash.next) + CrashReporter::LOG_LINES - count) % CrashReporter::LOG_LINES;
    CrashWrite(fd, "\nlog:\n");
    for (size_t i = 0; i < count; ++i) {
        size_t slot = (first + i) % CrashReporter::LOG_LINES;
        CrashWrite(fd, gCrash.lines[slot], gCrash.lengths[slot]);
        CrashWrite(fd, "\n");
    }
    ::fsync(fd);
    ::close(fd);
    // Whole or not at all: the next run never sends half a report.
    ::rename(gCrash.partPath, gCrash.path);
}

void CrashHandler(int pSignal, siginfo_t* pInfo, void*) {
    pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    // A signal sent by someone (kill, tgkill) may land on any thread: the main thread's stack is
    // the one wanted. A fault is recorded on the thread that made it.
    if (self != gCrash.mainThread && pInfo && pInfo->si_code <= 0 && !gCrash.handling) {
        // SA_RESETHAND has already put the default action back on entry, so the handler is set
        // again before the signal is passed on; otherwise the main thread would die without a
        // report.
        struct sigaction again {};
        again.sa_sigaction = CrashHandler;
        again.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&again.sa_mask);
        ::sigaction(pSignal, &again, nullptr);
        // Without a main thread to take it (it has ended), this thread records and dies.
        if (::syscall(SYS_tgkill, ::getpid(), gCrash.mainThread, pSignal) == 0) return;
    }
    if (!gCrash.handling) {
        gCrash.handling = 1;
        CrashWriteReport(pSignal, self == gCrash.mainThread);
    }
    // The default action, as if no one had caught it: the signal is blocked until this returns.
    ::signal(pSignal, SIG_DFL);
    ::raise(pSignal);
}

// Runs as a log observer, not in the handler, so it may allocate. Masking comes before the cut to
// LINE_BYTES, as a cut identifier could be too short to be recognised.
void CrashRemember(LogLevel pLevel, const std::string& pText) {
    std::string line = std::string("[") + LogLevelName(pLevel) + "] " + CrashReporter::MaskSecrets(pText);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    size_t slot = static_cast<size_t>(gCrash.next);
    size_t n = std::min(line.size(), CrashReporter::LINE_BYTES);
    std::memcpy(gCrash.lines[slot], line.data(), n);
    gCrash.lengths[slot] = n;
    gCrash.next = static_cast<sig_atomic_t>((slot + 1) % CrashReporter::LOG_LINES);
    if (static_cast<size_t>(gCrash.count) < CrashReporter::LOG_LINES) gCrash.count = gCrash.count + 1;
}

bool CrashIsHex(char pChar) {
    return std::isxdigit(static_cast<unsigned char>(pChar)) != 0;
}

// The length of a UUID (8-4-4-4-12 hex digits) starting at pAt, or 0.
size_t CrashUuidAt(const std::string& pText, size_t pAt) {
    // 32 digits and 4 dashes: a match returns 36, while text that ends early returns 0.
    static constexpr size_t GROUPS[] = {8, 4, 4, 4, 12};
    size_t i = pAt;
    for (size_t g = 0; g < 5; ++g) {
        if (g > 0) {
            if (i >= pText.size() || pText[i] != '-') return 0;
            ++i;
        }
        for (size_t k = 0; k < GROUPS[g]; ++k, ++i)
            if (i >= pText.size() || !CrashIsHex(pText[i])) return 0;
    }
    return i - pAt;
}

}  // namespace

CrashReporter& CrashReporter::DefaultInstance() {
    static CrashReporter instance;
    return instance;
}

bool CrashReporter::Install(const std::string& pStateFolder, const std::string& pVersion,
                            std::string* pError) {
    // Without this, a second install would save CrashHandler itself as the earlier handler, and
    // Uninstall would put it back. It also means that a failure below leaves no reporter
    // installed.
    Uninstall();
    std::string path = ReportPath(pStateFolder);
    // 6 is the length of ".part" plus the terminator; the longest path accepted has 4089
    // characters.
    if (path.size() + 6 >= CRASH_PATH_BYTES) {
        if (pError) *pError = "the state folder's path is too long for the crash report";
        return false;
    }
    CrashCopy(gCrash.path, CRASH_PATH_BYTES, path);
    CrashCopy(gCrash.partPath, CRASH_PATH_BYTES, path + ".part");
    CrashCopy(gCrash.version, CRASH_VERSION_BYTES, pVersion);
    gCrash.next = 0;
    gCrash.count = 0;
    gCrash.handling = 0;
    // Install belongs on the main thread: this id decides which thread takes signals that were
    // sent, and the signal stack set below belongs to the calling thread alone.
    gCrash.mainThread = static_cast<pid_t>(::syscall(SYS_gettid));
    // The first call loads what backtrace needs (it may allocate); later calls in the handler do not.
    void* warmUp[4];
    ::backtrace(warmUp, 4);

    stack_t altStack{};
    altStack.ss_sp = gCrashAltStack;
    altStack.ss_size = sizeof(gCrashAltStack);
    if (::sigaltstack(&altStack, nullptr) != 0) {
        if (pError) *pError = std::string("no signal stack for the crash reporter: ") + std::strerror(errno);
        return false;
    }
    struct sigaction action {};
    action.sa_sigaction = CrashHandler;
    // SA_SIGINFO brings the si_code that the handler reads, SA_ONSTACK uses the stack set above,
    // and SA_RESETHAND makes a repeat of the same signal take the default action.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < CRASH_SIGNAL_COUNT; ++i)
        ::sigaction(CRASH_SIGNALS[i], &action, &gCrash.previous[i]);
    _logObserver = Log::AddObserver(CrashRemember);
    _installed = true;
    return true;
}

void CrashReporter::Uninstall() {
    // Keeps the first Install from restoring handlers that were never saved.
    if (!_installed) return;
    for (size_t i = 0; i < CRASH_SIGNAL_COUNT; ++i)
        ::sigaction(CRASH_SIGNALS[i], &gCrash.previous[i], nullptr);
    Log::RemoveObserver(_logObserver);
    _logObserver = 0;
    _installed = false;
}

// Checks but repairs nothing. The detached thread works on copies and does not touch the reporter,
// but whatever pDone refers to must live until it has been called.
void CrashReporter::CheckAndFixDependencies(std::function<void(Status)> pDone) const {
    bool installed = _installed;
    std::string folder = installed ? fs::path(gCrash.path).parent_path().string() : std::string();
    std::thread([installed, folder, done = std::move(pDone)] {
        std::error_code ec;
        bool ready = installed && fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0;
        if (done) done(ready ? Status::Available : Status::Unavailable);
    }).detach();
}

const char* CrashReporter::StatusName(Status pStatus) {
    return pStatus == Status::Available ? "available" : "unavailable";
}

std::string CrashReporter::ReportPath(const std::string& pStateFolder) {
    return (fs::path(pStateFolder) / REPORT_FILE).string();
}

// Leaves the file in place, so the report is found again until RemoveReport is called; an empty
// file gives an empty string, not nullopt.
std::optional<std::string> CrashReporter::PendingReport(const std::string& pStateFolder) {
    std::ifstream in(ReportPath(pStateFolder), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void CrashReporter::RemoveReport(const std::string& pStateFolder) {
    std::error_code ec;
    fs::remove(ReportPath(pStateFolder), ec);
}

std::string CrashReporter::MaskSecrets(const std::string& pLine) {
    static constexpr const char* MASK = "<masked>";
    static constexpr size_t LONG_HEX = 32;
    std::string out;
    out.reserve(pLine.size());
    size_t i = 0;
    while (i < pLine.size()) {
        // Only at the start of a word, so that a run inside a longer word is judged whole.
        bool wordStart = i == 0 || !std::isalnum(static_cast<unsigned char>(pLine[i - 1]));
        if (wordStart && CrashIsHex(pLine[i])) {
            // Tried first, because a dash would end the plain run after 8 digits, too few to be
            // masked.
            if (size_t uuid = CrashUuidAt(pLine, i)) {
                out += MASK;
                i += uuid;
                continue;
            }
            size_t end = i;
            while (end < pLine.size() && CrashIsHex(pLine[end])) ++end;
            // A run of 40 digits is masked whole, while a short one such as deadbeef is copied as
            // it is.
            if (end - i >= LONG_HEX) {
                out += MASK;
                i = end;
                continue;
            }
            out.append(pLine, i, end - i);
            i = end;
            continue;
        }
        out += pLine[i++];
    }
    return out;
}

}  // namespace Engine
