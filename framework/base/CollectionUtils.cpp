// CollectionUtils.cpp: the shuffle's own generator.
#include "framework/base/CollectionUtils.h"

#include <chrono>

namespace Zantic::Zanlib {

std::mt19937& ShuffleRng() {
    static std::mt19937 rng(static_cast<uint32_t>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    return rng;
}

} // namespace Zantic::Zanlib
