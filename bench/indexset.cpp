// IndexSet changes as command sequences make them: adding, removing and enumerating indexes.
#include <benchmark/benchmark.h>

#include "app/frame/IndexSet.h"

namespace {

using Obrin::QELWorld::IndexSet;

// Times filling a fresh set and then emptying it from the low end until Count() reaches 0.
void BM_AddThenRemoveEveryIndex(benchmark::State& pState) {
    const int count = static_cast<int>(pState.range(0));
    for (auto _ : pState) {
        IndexSet set;
        for (int i = 0; i < count; ++i) set.AddIndex(i);
        while (set.Count() > 0) set.RemoveFirstIndex();
        benchmark::DoNotOptimize(set.Count());
    }
    // Each index costs one add and one removal, hence the factor 2: with 16 indexes, one pass
    // reports 32 items.
    pState.SetItemsProcessed(pState.iterations() * count * 2);
}
BENCHMARK(BM_AddThenRemoveEveryIndex)->Arg(16)->Arg(256);

// Every other index first, then the gaps: ranges split and merge all the time.
void BM_InterleavedAddsMergeRanges(benchmark::State& pState) {
    const int count = static_cast<int>(pState.range(0));
    for (auto _ : pState) {
        IndexSet set;
        for (int i = 0; i < count; i += 2) set.AddIndex(i);
        // An odd index lands between two even ones already in the set; for 16 the last one, 15,
        // has just 14 below it.
        for (int i = 1; i < count; i += 2) set.AddIndex(i);
        long sum = 0;
        set.EnumerateIndexes([&sum](int pIndex) { sum += pIndex; });
        benchmark::DoNotOptimize(sum);
    }
    // The items are the adds alone; the enumeration runs inside the timed loop but is not counted.
    pState.SetItemsProcessed(pState.iterations() * count);
}
BENCHMARK(BM_InterleavedAddsMergeRanges)->Arg(16)->Arg(256);

void BM_RemoveFromMiddle(benchmark::State& pState) {
    for (auto _ : pState) {
        IndexSet set;
        set.AddRange(0, 1000);
        // The hole grows upwards from 500, so the query for 550 asks about an index that has just
        // been taken out.
        for (int i = 500; i < 600; ++i) set.RemoveIndex(i);
        benchmark::DoNotOptimize(set.HasIndex(550));
    }
}
BENCHMARK(BM_RemoveFromMiddle);

}  // namespace

BENCHMARK_MAIN();
