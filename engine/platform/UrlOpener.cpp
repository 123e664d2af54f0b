/*
 * Opens web addresses in the user's browser through xdg-open, or only reports them in headless
 * mode. Open first checks the address with IsAcceptable, then either hands it to the recorder or
 * the log, or passes it to Launch, which starts a detached process. The headless flag and the
 * recorder are shared by the whole process and have no lock.
 */
#include "engine/platform/UrlOpener.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <utility>

#include "engine/core/Log.h"

namespace Engine {
namespace {

bool gHeadless = false;
UrlOpener::Recorder gRecorder;

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::string& pText, const char* pPrefix) {
    size_t i = 0;
    for (; pPrefix[i]; ++i)
        if (i >= pText.size() || std::tolower(static_cast<unsigned char>(pText[i])) != pPrefix[i])
            return false;
    return true;
}

// Runs xdg-open with the address as its one argument. The intermediate child waits only until
// the launcher has been executed (the close-on-exec pipe closes) or has failed to start (it
// reports errno), then exits, so the launcher is adopted by init and never lingers as a zombie.
bool Launch(const std::string& pAddress) {
    // execvp takes non-const strings, hence the local copies.
    std::string program = "xdg-open";
    std::string address = pAddress;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0) _exit(1);
        pid_t grandchild = fork();
        if (grandchild == 0) {
            close(report[0]);
            int devNull = open("/dev/null", O_RDWR);
            if (devNull >= 0) {
                dup2(devNull, STDIN_FILENO);
                dup2(devNull, STDOUT_FILENO);
                dup2(devNull, STDERR_FILENO);
            }
            // No shell is involved, so characters such as & or ; in the address have no special
            // meaning. The call returns only on failure.
            execvp(argv[0], argv);
            int error = errno;
            ssize_t written = write(report[1], &error, sizeof error);
            (void)written;
            _exit(127);
        }
        // This copy of the write end must be closed, or the read below would never see the end of
        // the pipe.
        close(report[1]);
        if (grandchild < 0) _exit(1);
        int error = 0;
        ssize_t got;
        while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        // Bytes received are the errno of a failed start; none means that the exec closed the
        // pipe.
        _exit(got > 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool UrlOpener::IsAcceptable(const std::string& pAddress) {
    size_t hostStart;
    if (StartsWithNoCase(pAddress, "https://"))
        hostStart = 8;
    else if (StartsWithNoCase(pAddress, "http://"))
        hostStart = 7;
    else
        return false;
    if (hostStart >= pAddress.size() || pAddress[hostStart] == '/' || pAddress[hostStart] == '?' ||
        pAddress[hostStart] == '#')
        return false;
    // Spaces and control characters, line breaks included, are refused anywhere in the address.
    for (unsigned char c : pAddress)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

std::string UrlOpener::WithoutQuery(const std::string& pAddress) {
    // Without ? or # the search gives npos, and substr then keeps the whole address.
    return pAddress.substr(0, pAddress.find_first_of("?#"));
}

void UrlOpener::SetHeadless(bool pHeadless) {
    gHeadless = pHeadless;
}
bool UrlOpener::IsHeadless() {
    return gHeadless;
}
void UrlOpener::SetHeadlessRecorder(Recorder pRecorder) {
    gRecorder = std::move(pRecorder);
}

bool UrlOpener::Open(const std::string& pAddress) {
    // Logs and the recorder get this shortened form, as a query may carry private values; Launch
    // gets the full address.
    std::string shown = WithoutQuery(pAddress);
    if (!IsAcceptable(pAddress)) {
        Log::Warning("UrlOpener: refused to open '" + shown + "': only http and https addresses are opened");
        return false;
    }
    if (gHeadless) {
        if (gRecorder)
            gRecorder(shown);
        else
            Log::Info("UrlOpener: open-url " + shown);
        return true;
    }
    if (!Launch(pAddress)) {
        Log::Warning("UrlOpener: could not start xdg-open for '" + shown + "'");
        return false;
    }
    return true;
}

}  // namespace Engine
