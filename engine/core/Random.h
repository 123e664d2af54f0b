#pragma once
// The one seedable random generator; tests and scripts seed it for repeatable runs.
#include <cstdint>

namespace Engine {

class Random {
public:
    static void Seed(uint64_t pSeed);
    // Integer in [pMin, pMaxExclusive); pMin when the range is empty.
    static int Range(int pMin, int pMaxExclusive);
    // Float in [pMin, pMax].
    static float Range(float pMin, float pMax);
    // Float in [0, 1].
    static float Value();
};

}  // namespace Engine
