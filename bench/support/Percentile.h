#pragma once
// Order statistics of per-frame timings for the benchmarks' counters.
#include <algorithm>
#include <cmath>
#include <vector>

namespace QelBench {

// The nearest-rank percentile (pFraction 0.5 for p50, 0.99 for p99); 0 without samples.
inline double Percentile(std::vector<double> pSamples, double pFraction) {
    if (pSamples.empty()) return 0;
    std::sort(pSamples.begin(), pSamples.end());
    size_t rank = static_cast<size_t>(std::ceil(pFraction * static_cast<double>(pSamples.size())));
    return pSamples[std::clamp<size_t>(rank, 1, pSamples.size()) - 1];
}

}  // namespace QelBench
