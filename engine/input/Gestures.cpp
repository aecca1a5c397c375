/*
 * Derives centre, movement, twist and pinch from the current and previous positions stored in a
 * set of fingers, keeping no state of its own. Twist and pinch measure each frame's positions
 * against that frame's own centre, so a movement shared by all the fingers cancels out.
 */
#include "engine/input/Gestures.h"

#include <cmath>

namespace engine::input {

namespace {

constexpr float kDegPerRad = 57.29577951308232f;
// Closer to the centre than this, a finger's angle means nothing.
constexpr float kMinRadiusPixels = 1e-3f;

template <typename Get> Vec2 Mean(const std::vector<Finger*>& fingers, Get get) {
    // An early zero vector keeps the division below away from a count of zero.
    if (fingers.empty()) return {};
    Vec2 sum;
    for (const Finger* f : fingers) sum += get(*f);
    return sum / static_cast<float>(fingers.size());
}

// a - b wrapped into (-180, 180].
float DeltaAngle(float a, float b) {
    // fmod leaves a value within (-360, 360), so one correction is enough: from 179 to -179
    // degrees gives -358, which becomes a turn of +2.
    float d = std::fmod(a - b, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

} // namespace

Vec2 Gesture::ScreenCenter(const std::vector<Finger*>& fingers) {
    return Mean(fingers, [](const Finger& f) { return f.screenPosition; });
}

Vec2 Gesture::LastScreenCenter(const std::vector<Finger*>& fingers) {
    return Mean(fingers, [](const Finger& f) { return f.lastScreenPosition; });
}

Vec2 Gesture::ScreenDelta(const std::vector<Finger*>& fingers) {
    return Mean(fingers, [](const Finger& f) { return f.ScreenDelta(); });
}

float Gesture::TwistDegrees(const std::vector<Finger*>& fingers) {
    if (fingers.size() < 2) return 0;
    const Vec2 center = ScreenCenter(fingers);
    const Vec2 lastCenter = LastScreenCenter(fingers);
    float sum = 0;
    int counted = 0;
    for (const Finger* f : fingers) {
        const Vec2 now = f->screenPosition - center;
        const Vec2 then = f->lastScreenPosition - lastCenter;
        if (now.Length() < kMinRadiusPixels || then.Length() < kMinRadiusPixels) continue;
        sum += DeltaAngle(std::atan2(now.y, now.x) * kDegPerRad, std::atan2(then.y, then.x) * kDegPerRad);
        ++counted;
    }
    // Divides by the fingers that had an angle in both frames, not by the set's size, so a finger
    // resting at the centre does not dilute the turn.
    return counted ? sum / static_cast<float>(counted) : 0.0f;
}

float Gesture::PinchScale(const std::vector<Finger*>& fingers) {
    if (fingers.size() < 2) return 1;
    const Vec2 center = ScreenCenter(fingers);
    const Vec2 lastCenter = LastScreenCenter(fingers);
    float now = 0, then = 0;
    for (const Finger* f : fingers) {
        now += Distance(f->screenPosition, center);
        then += Distance(f->lastScreenPosition, lastCenter);
    }
    // Both sums cover the same fingers, so their ratio equals that of the means: two fingers going
    // from 100 to 150 pixels apart give 150 / 100 = 1.5.
    return then > kMinRadiusPixels ? now / then : 1.0f;
}

} // namespace engine::input
