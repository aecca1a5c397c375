// AdType.h: the kinds of ad the framework tells apart, with the values stored and sent in events.
#pragma once

#include <cstdint>

namespace Zantic::Zanlib {

enum class AdType : int32_t {
    None = 0,
    Banner = 1,
    VideoInterstitial = 2,
    VideoRewarded = 3,
    Native = 4,
};

} // namespace Zantic::Zanlib
