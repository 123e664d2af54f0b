// The whole app as a process: headless boot through the splash and the start-up sequence to Home.
// Reports wall time per run and the peak resident memory of the app process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

long RunOnce(const std::string& pState) {
    pid_t pid = fork();
    if (pid == 0) {
        std::string streaming = std::string(QEL_BINARY_DIR) + "/StreamingAssets";
        execl(QEL_APP_BIN, QEL_APP_BIN, "--headless", "--quiet", "--state", pState.c_str(), "--streaming-assets",
              streaming.c_str(), "--seconds", "20", "--set", "splash.minDelay=0", "--set", "scaffold.viewAfterSplash=Home", "--until-view", "Home",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;  // kilobytes
}

void BM_HeadlessBootToHome(benchmark::State& pState) {
    fs::path state = fs::temp_directory_path() / ("qel_bench_startup_" + std::to_string(getpid()));
    long peakKb = 0;
    for (auto _ : pState) {
        long kb = RunOnce(state.string());
        if (kb < 0) {
            pState.SkipWithError("the app did not reach Home");
            break;
        }
        if (kb > peakKb) peakKb = kb;
    }
    fs::remove_all(state);
    pState.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_HeadlessBootToHome)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
