// The crash report sink keeps each report it takes as a file of its own, in arrival order, and
// refuses empty and oversized ones without keeping anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "server/CrashRoute.h"
#include "tests/server/LocalService.h"
#include "tests/support/TempFolder.h"

namespace {

using QelServerTest::LocalService;

// A folder is listed in no fixed order, so the paths are sorted first; the result is in arrival
// order as long as later reports get names that sort later. With the error code given, a folder
// that does not exist yields an empty list and no exception, so this can be called before any
// report was kept.
std::vector<std::string> CrashSinkStoredReports(const std::string& pDataDir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(pDataDir + "/crash-reports", ec))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> texts;
    for (const std::string& name : names) texts.push_back(QelTest::ReadText(name));
    return texts;
}

TEST(CrashSinkTest, EachReportIsKeptWholeInArrivalOrder) {
    LocalService service;
    const std::string first = "QEL World crash report\nsignal: 11 SIGSEGV\n";
    // Starts with the same line as the first report and is much longer, so a mix-up or a cut would
    // show in the comparison.
    const std::string second = "QEL World crash report\nsignal: 6 SIGABRT\n" + std::string(1000, 'x');
    for (const std::string& report : {first, second}) {
        auto reply = service.Client().Send("POST", "/crash", report, {}, "text/plain");
        EXPECT_EQ(reply.Status, 200) << reply.Body;
    }
    EXPECT_EQ(CrashSinkStoredReports(service.Server().DataDir()), (std::vector<std::string>{first, second}));
}

TEST(CrashSinkTest, EmptyAndOversizedReportsAreRefused) {
    LocalService service;
    struct Case {
        std::string body;
        int status;
    };
    // One byte above the limit is enough for 413, while an empty body is a bad request, 400.
    const Case cases[] = {{"", 400}, {std::string(QelServer::CRASH_REPORT_LIMIT + 1, 'x'), 413}};
    for (const Case& c : cases)
        EXPECT_EQ(service.Client().Send("POST", "/crash", c.body, {}, "text/plain").Status, c.status)
            << c.body.size();
    // Must come before the report at the limit is sent, since that one is kept.
    EXPECT_TRUE(CrashSinkStoredReports(service.Server().DataDir()).empty());
    // The limit itself is taken.
    EXPECT_EQ(service.Client()
                  .Send("POST", "/crash", std::string(QelServer::CRASH_REPORT_LIMIT, 'x'), {}, "text/plain")
                  .Status,
              200);
}

}  // namespace
