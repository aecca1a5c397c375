// Finger.h: one finger on the screen as the touch package reports it.
//
// A finger lives from the frame its pointer went down to the frame after it went up: in the frame
// it lifts, `up` is set, it has left Touch::Fingers() and every selectable's selecting fingers,
// and the up and tap notices carry it; it is freed at the next frame. Positions are screen
// pixels with y up. Ids: 0 the mouse's left button, 1 and 2 the desktop's second finger and the
// wheel's pair, 10 and up the platform's touch fingers; the playback's simulated fingers are
// made outside the package (`simulated`). Main thread.
#pragma once

#include "engine/math/Vector.h"

#include <optional>

namespace engine::input {

struct Finger {
    int index = 0;               // pointer id (see above)
    Vec2 screenPosition;         // this frame, y up
    Vec2 lastScreenPosition;     // at the previous frame (equal to screenPosition in its first frame)
    Vec2 startScreenPosition;    // where it went down
    double downTime = 0;         // unscaled seconds when it went down
    bool isSet = true;           // still on the screen
    bool down = false;           // went down in this frame
    bool up = false;             // went up in this frame
    bool tap = false;            // its release in this frame was a tap
    int tapCount = 0;            // taps in a row at this place, this one included (0 before any tap)
    bool simulated = false;      // made by a playback, not by a pointer

    // Seconds since it went down, as of this frame.
    float Age() const;
    // Movement since the previous frame, in pixels.
    Vec2 ScreenDelta() const { return screenPosition - lastScreenPosition; }
    // The point of the plane z = planeZ under the finger now (or at the previous frame), through
    // the installed screen view; none when the view's ray misses the plane.
    std::optional<Vec3> WorldPosition(float planeZ = 0) const;
    std::optional<Vec3> LastWorldPosition(float planeZ = 0) const;
};

} // namespace engine::input
