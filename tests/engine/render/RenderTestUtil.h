// RenderTestUtil.h: small helpers for pixel checks of offscreen renders.
#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/render/Image.h"

namespace rendertest {

// Channels within `tol` of each other.
inline ::testing::AssertionResult Near(engine::Rgba8 got, engine::Rgba8 want, int tol = 3) {
    auto d = [](int a, int b) { return std::abs(a - b); };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol && d(got.a, want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                         << int(got.a) << ") want (" << int(want.r) << "," << int(want.g) << ","
                                         << int(want.b) << "," << int(want.a) << ")";
}

} // namespace rendertest
