// The whole app as a process against the local service: from exec of the headless app to its exit
// with 0 once the world map is current and settled (the view after the splash, as shipped), beside
// the same start to Home against the same service. The service runs for the whole benchmark,
// outside the timing; the state folder is kept between runs, as a returning player's is.
// Reports wall time per run and the peak resident memory of the app process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/AppProcess.h"
#include "tests/support/ServiceProcess.h"

namespace {

namespace fs = std::filesystem;

// Exit status 0: the peak resident memory in kilobytes; otherwise -1.
long RunOnce(std::vector<std::string> pArgs) {
    std::vector<char*> argv;
    for (auto& arg : pArgs) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

void ColdStart(benchmark::State& pState, const std::string& pView) {
    std::string dir = QelTest::MakeTempFolder("qel_bench_mapstart");
    auto service = std::make_unique<QelApiTest::ServiceProcess>(dir + "/service");
    if (!service->Running()) {
        pState.SkipWithError("the service did not start");
        return;
    }
    std::vector<std::string> args = {QEL_APP_BIN,       "--headless",
                                     "--quiet",         "--state",
                                     dir + "/state",    "--streaming-assets",
                                     std::string(QEL_BINARY_DIR) + "/StreamingAssets",
                                     "--seconds",       "20",
                                     "--service",       service->Url(),
                                     "--service-data",  service->DataDir(),
                                     "--set",           "splash.minDelay=0",
                                     "--set",           "scaffold.viewAfterSplash=" + pView,
                                     "--until-view",    pView};
    long peakKb = 0;
    for (auto _ : pState) {
        long kb = RunOnce(args);
        if (kb < 0) {
            pState.SkipWithError(("the app did not reach " + pView).c_str());
            break;
        }
        peakKb = std::max(peakKb, kb);
    }
    service.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
    pState.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
}

void BM_ColdStartToWorldMap(benchmark::State& pState) { ColdStart(pState, "WorldMap"); }
void BM_ColdStartToHome(benchmark::State& pState) { ColdStart(pState, "Home"); }
BENCHMARK(BM_ColdStartToWorldMap)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ColdStartToHome)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
