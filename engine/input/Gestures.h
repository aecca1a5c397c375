// Gestures.h: what a set of fingers does together: their screen centre now and at the previous
// frame, their twist and pinch since the previous frame. An empty set has its centre at (0, 0),
// no twist and a pinch of 1; the centre of one finger is its position.
//
// Twist is in degrees, counter-clockwise on the screen positive (y up). The level camera looks
// down +z with x right and y up, so a counter-clockwise twist on the screen is a counter-clockwise
// turn in the level, the direction in which the game's angles grow.
#pragma once

#include "engine/input/Finger.h"

#include <vector>

namespace engine::input {

struct Gesture {
    // Mean screen position of the fingers this frame.
    static Vec2 ScreenCenter(const std::vector<Finger*>& fingers);
    // Mean screen position of the fingers at the previous frame.
    static Vec2 LastScreenCenter(const std::vector<Finger*>& fingers);
    // Mean movement of the fingers since the previous frame.
    static Vec2 ScreenDelta(const std::vector<Finger*>& fingers);
    // Mean turn of the fingers about their centre since the previous frame, in degrees
    // (-180, 180]; fingers at their centre (now or then) do not count.
    static float TwistDegrees(const std::vector<Finger*>& fingers);
    // Mean distance from the centre now over the same at the previous frame; 1 for fewer than two
    // fingers or fingers that were all at their centre.
    static float PinchScale(const std::vector<Finger*>& fingers);
};

} // namespace engine::input
