// RandomUtils.cpp: one Mersenne Twister seeded from the clock at first use.
#include "framework/base/RandomUtils.h"

#include "framework/base/ContractMarkers.h"

#include <chrono>
#include <random>

namespace Zantic::Zanlib {

namespace {

// The generator is a function-local static, so the first caller constructs it. If that caller is
// Seed, the clock seed is replaced before any number is drawn.
std::mt19937& Generator() {
    static std::mt19937 gen(static_cast<uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    return gen;
}

} // namespace

int SharedRandom::Range(int minInclusive, int maxExclusive) {
    ZAN_MAIN_THREAD_ONLY;
    // An empty range returns without drawing, so the sequence does not advance. The guard also
    // keeps the distribution's lower bound from exceeding its upper one.
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(Generator());
}

float SharedRandom::Range(float minInclusive, float maxInclusive) {
    ZAN_MAIN_THREAD_ONLY;
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

float SharedRandom::Value() {
    ZAN_MAIN_THREAD_ONLY;
    // 2^24 + 1 evenly spaced steps so that both 0 and 1 can come out exactly.
    constexpr uint32_t kSteps = 1u << 24;
    std::uniform_int_distribution<uint32_t> dist(0, kSteps);
    // A float holds every integer up to 2^24 exactly, so the conversion loses nothing and the top
    // draw gives exactly 1.
    return static_cast<float>(dist(Generator())) / static_cast<float>(kSteps);
}

float SharedRandom::ValueBelowOne() {
    ZAN_MAIN_THREAD_ONLY;
    constexpr uint32_t kSteps = 1u << 24;
    // The largest draw, 2^24 - 1, divides to 1 - 2^-24, which a float holds exactly, so rounding
    // cannot lift it to 1.
    std::uniform_int_distribution<uint32_t> dist(0, kSteps - 1);
    return static_cast<float>(dist(Generator())) / static_cast<float>(kSteps);
}

void SharedRandom::Seed(uint32_t seed) { Generator().seed(seed); }

} // namespace Zantic::Zanlib
