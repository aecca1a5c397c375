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
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Solvane {

class LightSource;

// The label of a segment, "{intensity:F2} in-air:{True|False}", kept as its two values and
// made into text only when read: a trace records hundreds of segments per frame and reads no label.
struct ConduitLabel {
    float intensity = 0;                // the segment's intensity
    bool inAir = true;                  // the segment's in-air flag

    // The label's text, e.g. "0.96 in-air:False".
    std::string Text() const;
    operator std::string() const { return Text(); }
    friend bool operator==(const ConduitLabel& label, std::string_view text) { return label.Text() == text; }
};
// Writes the label's text.
std::ostream& operator<<(std::ostream& out, const ConduitLabel& label);

// One traced segment: plain values, no heap memory.
struct LineObj {
    engine::Vec3 from;                  // start point
    engine::Vec3 to;                    // end point
    std::optional<engine::Color> color; // the source's colour
    float intensity = 0;                // beam intensity along the segment
    ConduitLabel Conduit;               // label: "{intensity:F2} in-air:{True|False}"
    bool InAir = true;                  // the beam travels in air (not inside glass)
    const LightSource* source = nullptr;// the source that traced it
    int colorId = -1;                   // the source's colour id
};

class Lines2 {
public:
    // True for the first caller in a frame; that call starts a new list.
    static bool FirstInFrame(int64_t frame);
    // Appends a segment to the frame's list (inline: the tracer records every segment here).
    static void Add(const LineObj& line) { lines_.push_back(line); }
    // The segments of the last traced frame, in trace order.
    static const std::vector<LineObj>& Lines() { return lines_; }
    // Forgets the list and the frame (a new level).
    static void Reset();

private:
    // Constant-initialised (no guard on each use); a first frame number no caller passes.
    static inline int64_t frame_ = std::numeric_limits<int64_t>::min();
    static inline std::vector<LineObj> lines_;
};

} // namespace Solvane
