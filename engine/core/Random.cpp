/*
 * Draws random numbers from one shared 64-bit Mersenne Twister, which starts from a random_device
 * seed until Seed replaces it, so each draw shifts the sequence for later callers.
 */
#include "engine/core/Random.h"

#include <random>

namespace Engine {
namespace {
std::mt19937_64& Generator() {
    static std::mt19937_64 generator{std::random_device{}()};
    return generator;
}
}  // namespace

void Random::Seed(uint64_t pSeed) { Generator().seed(pSeed); }

int Random::Range(int pMin, int pMaxExclusive) {
    if (pMaxExclusive <= pMin) return pMin;
    // This distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> distribution(pMin, pMaxExclusive - 1);
    return distribution(Generator());
}

float Random::Range(float pMin, float pMax) {
    if (pMax <= pMin) return pMin;
    std::uniform_real_distribution<float> distribution(pMin, pMax);
    return distribution(Generator());
}

float Random::Value() { return Range(0.0f, 1.0f); }

}  // namespace Engine
