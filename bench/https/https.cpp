// One HTTPS request from the app's web request system to the local service, beside the same
// request from the curl command line, both on a connection that is already open: GET /health
// N times in a row against one qelworld-server. curl is given all N addresses in one call, so
// that it reuses its connection, and reports each transfer's own time (-w time_total); the
// first transfer of each side opens the connection and is reported apart. Prints both medians
// and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "tests/support/AppProcess.h"
#include "tests/support/ServiceProcess.h"

namespace {

constexpr int HTTPS_BENCH_REQUESTS = 200;

struct HttpsBenchFigures {
    std::vector<double> app, curl;
    double appFirst = 0, curlFirst = 0;
};
HttpsBenchFigures gFigures;

double HttpsBenchMedian(std::vector<double> pValues) {
    if (pValues.empty()) return 0;
    std::sort(pValues.begin(), pValues.end());
    return pValues[pValues.size() / 2];
}

QelApiTest::ServiceProcess& HttpsBenchService() {
    static std::unique_ptr<QelApiTest::ServiceProcess> service = [] {
        std::string dir = QelTest::MakeTempFolder("qel_bench_https");
        return std::make_unique<QelApiTest::ServiceProcess>(dir + "/service");
    }();
    return *service;
}

// Seconds from Send to done, driving the system as the app's frame loop does when it waits.
double HttpsBenchAppGet(Engine::WebRequestSystem& pSystem, const std::string& pUrl, bool* pOk) {
    auto request = std::make_shared<Engine::WebRequest>(Engine::WebRequest::GET, pUrl);
    auto start = std::chrono::steady_clock::now();
    pSystem.Send(request);
    while (!request->IsDone()) {
        pSystem.WaitForActivity(16);
        pSystem.Update();
    }
    *pOk = request->Status() == 200;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_AppGetHealth(benchmark::State& pState) {
    auto& service = HttpsBenchService();
    if (!service.Running()) {
        pState.SkipWithError("the service did not start");
        return;
    }
    std::string url = service.Url() + "health";
    for (auto _ : pState) {
        // A system of its own each time: its first request opens the connection, as curl's does.
        Engine::WebRequestSystem system;
        system.SetCaFile(service.CaFile());
        bool ok = false;
        gFigures.appFirst = HttpsBenchAppGet(system, url, &ok);
        gFigures.app.clear();
        for (int i = 1; i < HTTPS_BENCH_REQUESTS && ok; ++i) gFigures.app.push_back(HttpsBenchAppGet(system, url, &ok));
        if (!ok) {
            pState.SkipWithError("GET /health failed");
            break;
        }
        pState.SetIterationTime(HttpsBenchMedian(gFigures.app));
    }
    pState.counters["first_ms"] = gFigures.appFirst * 1000;
}

void BM_CurlCliGetHealth(benchmark::State& pState) {
    auto& service = HttpsBenchService();
    if (!service.Running()) {
        pState.SkipWithError("the service did not start");
        return;
    }
    // The same request as the app's: it asks for gzip (the app's curl then also undoes it).
    std::string command = "curl -s -H 'Accept-Encoding: gzip' -w '%{http_code} %{time_total}\\n' --cacert '" +
                          service.CaFile() + "'";
    for (int i = 0; i < HTTPS_BENCH_REQUESTS; ++i) command += " -o /dev/null '" + service.Url() + "health'";
    for (auto _ : pState) {
        std::vector<double> times;
        bool ok = true;
        if (FILE* out = popen(command.c_str(), "r")) {
            int code = 0;
            double seconds = 0;
            while (std::fscanf(out, "%d %lf", &code, &seconds) == 2) {
                ok = ok && code == 200;
                times.push_back(seconds);
            }
            pclose(out);
        }
        if (!ok || times.size() != static_cast<size_t>(HTTPS_BENCH_REQUESTS)) {
            pState.SkipWithError("curl did not get N replies");
            break;
        }
        gFigures.curlFirst = times.front();
        gFigures.curl.assign(times.begin() + 1, times.end());
        pState.SetIterationTime(HttpsBenchMedian(gFigures.curl));
    }
    pState.counters["first_ms"] = gFigures.curlFirst * 1000;
}

BENCHMARK(BM_AppGetHealth)->Unit(benchmark::kMicrosecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_CurlCliGetHealth)->Unit(benchmark::kMicrosecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double app = HttpsBenchMedian(gFigures.app), curl = HttpsBenchMedian(gFigures.curl);
    if (app > 0 && curl > 0)
        std::printf("GET /health on a reused connection: app %.3f ms, curl %.3f ms, ratio %.2f "
                    "(first request: app %.3f ms, curl %.3f ms)\n",
                    app * 1000, curl * 1000, app / curl, gFigures.appFirst * 1000, gFigures.curlFirst * 1000);
    return 0;
}
