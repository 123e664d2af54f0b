/*
 * Checks the size of a posted crash report, writes the body to a .part file in the crash-reports
 * folder and renames it once it is flushed, so that a name ending in .txt stands for a whole
 * report.
 */
#include "server/CrashRoute.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "server/ApiSupport.h"
#include "server/Util.h"

namespace QelServer {

namespace fs = std::filesystem;

std::string CrashReportFolder(const Service::Impl& pImpl) {
    return (fs::path(pImpl.Dir.Path) / "crash-reports").string();
}

void CrashReportSink(Service::Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    if (pReq.Body.empty()) return ReplyError(pRes, 400, "Bad Request", "the crash report is empty");
    if (pReq.Body.size() > CRASH_REPORT_LIMIT)
        return ReplyError(pRes, 413, "Payload Too Large",
                          "a crash report takes at most " + std::to_string(CRASH_REPORT_LIMIT) + " bytes");
    static std::atomic<uint64_t> sequence{0};
    fs::path folder = CrashReportFolder(s);
    std::error_code ec;
    // Errors up to the write are not answered here: without the folder the stream cannot open, and
    // the flush check below then replies 500.
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, ec);  // reports may quote a member's data
    // Seconds, then a counter: two reports of one second keep their order and never collide.
    char name[64];
    // Zero padding makes name order equal time order: second 1700000000 with counter 5 gives
    // 001700000000-000005.txt.
    std::snprintf(name, sizeof(name), "%012lld-%06llu.txt", static_cast<long long>(NowSeconds()),
                  static_cast<unsigned long long>(sequence++ % 1000000));
    fs::path part = folder / (std::string(name) + ".part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write, ec);
        out << pReq.Body;
        if (!out.flush())
            return ReplyError(pRes, 500, "Internal Server Error", "the crash report could not be stored");
    }
    // Sets ec anew, so a failed permission change above does not count as a failed rename.
    fs::rename(part, folder / name, ec);
    if (ec) return ReplyError(pRes, 500, "Internal Server Error", "the crash report could not be stored");
    ReplyJson(pRes, 200, std::string(R"({"status":"ok","report":")") + name + "\"}");
}

}  // namespace QelServer
