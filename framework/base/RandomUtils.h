// RandomUtils.h: the shared random generator that the helpers draw from.
// One process-wide generator, as the engine offers it to scripts: integer ranges exclude the upper
// bound, float ranges include both bounds. Tests seed it to make draws repeatable.
// Main thread only, like the helpers that use it.
#pragma once

#include <cstdint>

namespace Zantic::Zanlib {

class SharedRandom {
public:
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive], both bounds reachable.
    static float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1], both bounds reachable.
    static float Value();
    // A float in [0, 1): safe to feed into ln(1 - u).
    static float ValueBelowOne();
    // Restarts the sequence from a fixed seed.
    static void Seed(uint32_t seed);
};

} // namespace Zantic::Zanlib
