// Lines2.h: the beam segments of the frame, as the tracer hands them over.
//
// The first light source that traces in a frame (`FirstInFrame`) starts a new list; every
// source then adds its segments in trace order. While light is not dirty nothing is traced and
// the last list stays in force. This is the headless half of the beam renderer: drawing the
// list (boxes with glow) comes with the renderer and reads `Lines()`.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Solvane {

class LightSource;

// One traced segment.
struct LineObj {
    engine::Vec3 from;                  // start point
    engine::Vec3 to;                    // end point
    std::optional<engine::Color> color; // the source's colour
    float intensity = 0;                // beam intensity along the segment
    std::string Conduit;                // label: "{intensity:F2} in-air:{True|False}"
    bool InAir = true;                  // the beam travels in air (not inside glass)
    const LightSource* source = nullptr;// the source that traced it
    int colorId = -1;                   // the source's colour id
};

class Lines2 {
public:
    // True for the first caller in a frame; that call starts a new list.
    static bool FirstInFrame(int64_t frame);
    // Appends a segment to the frame's list.
    static void Add(const LineObj& line);
    // The segments of the last traced frame, in trace order.
    static const std::vector<LineObj>& Lines();
    // Forgets the list and the frame (a new level).
    static void Reset();
};

} // namespace Solvane
