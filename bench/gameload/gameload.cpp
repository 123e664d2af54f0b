// The game-load reply of a fresh local service, read into its records (GameLoadResponse::FromJson)
// side by side with simdjson's DOM parse of the same bytes, and the records written back to text
// (ToJson, as the service writes the reply). The bytes are fetched once, outside the timing.
//  - BM_GameLoadReadVsSimdjson: each iteration times both on the same bytes; counters give both
//    rates in MB/s and their ratio (records / simdjson; 1 would be as fast as the bare parse).
//    The reply is held with room for the parser's padding; _Unpadded reads it from a bare view.
//  - BM_GameLoadRead, BM_SimdjsonDomParse, BM_GameLoadWrite: each alone, bytes per second.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/messages/Messages.h"
#include "bench/gameload/GameLoadReply.h"

namespace {

using Obrin::QELWorld::GameLoadResponse;

const std::string& Reply() {
    static const std::string reply = [] {
        std::string text, error;
        if (!QelBench::FetchGameLoadReply(&text, &error)) {
            std::fprintf(stderr, "no game-load reply: %s\n", error.c_str());
            std::exit(1);
        }
        return text;
    }();
    return reply;
}

// The records of the reply, with the one member of type any the service fills (never read back).
GameLoadResponse ReplyRecords() {
    GameLoadResponse records;
    if (!records.FromJson(Reply(), Obrin::QELWorld::ReadMode::Strict) || !records.gameData ||
        !records.gameData->appData) {
        std::fprintf(stderr, "the game-load reply does not read\n");
        std::exit(1);
    }
    records.gameData->appData->metaActions.Text = "[]";
    return records;
}

double MegabytesPerSecond(size_t pBytes, double pNanoseconds) {
    return pNanoseconds > 0 ? static_cast<double>(pBytes) / pNanoseconds * 1e3 : 0;
}

// The reply as a caller holds it: in a std::string with room for the parser's padding (read in
// place), or as a bare view of the bytes (copied by the reader first).
std::string PaddedReply() {
    std::string text;
    text.reserve(Reply().size() + simdjson::SIMDJSON_PADDING);
    text = Reply();
    return text;
}

template <class Text>
bool ReadRecords(const Text& pText, GameLoadResponse& pRecords) {
    return pRecords.FromJson(pText);
}

void ReadVsSimdjson(benchmark::State& pState, bool pPadded) {
    const std::string text = PaddedReply();
    simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    using Clock = std::chrono::steady_clock;
    double recordsNs = 0, simdjsonNs = 0;
    bool simdjsonFirst = true;  // the order alternates, so that neither finds the caches the other left
    for (auto _ : pState) {
        GameLoadResponse records;
        bool read = false, parsed = false;
        for (int turn = 0; turn < 2; ++turn) {
            auto start = Clock::now();
            if ((turn == 0) == simdjsonFirst) {
                simdjson::dom::element root;
                parsed = parser.parse(padded).get(root) == simdjson::SUCCESS;
                benchmark::DoNotOptimize(root);
                simdjsonNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
            } else {
                read = pPadded ? ReadRecords(text, records) : ReadRecords(std::string_view(text), records);
                benchmark::DoNotOptimize(records);
                recordsNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
            }
        }
        simdjsonFirst = !simdjsonFirst;
        if (!read || !parsed) {
            pState.SkipWithError(parsed ? "the records did not read" : "simdjson refused the reply");
            return;
        }
    }
    size_t bytes = text.size() * static_cast<size_t>(pState.iterations());
    pState.counters["reply_KB"] = static_cast<double>(text.size()) / 1024.0;
    pState.counters["records_MBps"] = MegabytesPerSecond(bytes, recordsNs);
    pState.counters["simdjson_MBps"] = MegabytesPerSecond(bytes, simdjsonNs);
    pState.counters["ratio"] = recordsNs > 0 ? simdjsonNs / recordsNs : 0;
}

void BM_GameLoadReadVsSimdjson(benchmark::State& pState) { ReadVsSimdjson(pState, true); }
void BM_GameLoadReadVsSimdjson_Unpadded(benchmark::State& pState) { ReadVsSimdjson(pState, false); }

void BM_GameLoadRead(benchmark::State& pState) {
    const std::string text = PaddedReply();
    for (auto _ : pState) {
        GameLoadResponse records;
        benchmark::DoNotOptimize(records.FromJson(text));
        benchmark::DoNotOptimize(records);
    }
    pState.SetBytesProcessed(static_cast<int64_t>(text.size()) * pState.iterations());
}

void BM_SimdjsonDomParse(benchmark::State& pState) {
    simdjson::padded_string padded(Reply());
    simdjson::dom::parser parser;
    for (auto _ : pState) {
        simdjson::dom::element root;
        benchmark::DoNotOptimize(parser.parse(padded).get(root));
        benchmark::DoNotOptimize(root);
    }
    pState.SetBytesProcessed(static_cast<int64_t>(padded.size()) * pState.iterations());
}

void BM_GameLoadWrite(benchmark::State& pState) {
    GameLoadResponse records = ReplyRecords();
    std::string text = records.ToJson();
    if (text != Reply()) {
        pState.SkipWithError("the records do not write the service's bytes");
        return;
    }
    for (auto _ : pState) {
        std::string out = records.ToJson();
        benchmark::DoNotOptimize(out);
    }
    pState.SetBytesProcessed(static_cast<int64_t>(text.size()) * pState.iterations());
}

BENCHMARK(BM_GameLoadReadVsSimdjson)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_GameLoadReadVsSimdjson_Unpadded)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_GameLoadRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimdjsonDomParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameLoadWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
