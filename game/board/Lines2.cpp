#include "game/board/Lines2.h"

#include <fmt/format.h>

#include <limits>
#include <ostream>

namespace Solvane {

namespace {
struct FrameLines {
    int64_t frame = std::numeric_limits<int64_t>::min();
    std::vector<LineObj> lines;
};
FrameLines& Data() {
    static FrameLines data;
    return data;
}
} // namespace

std::string ConduitLabel::Text() const { return fmt::format("{:.2f} in-air:{}", intensity, inAir ? "True" : "False"); }

std::ostream& operator<<(std::ostream& out, const ConduitLabel& label) { return out << label.Text(); }

bool Lines2::FirstInFrame(int64_t frame) {
    FrameLines& d = Data();
    if (d.frame == frame) return false;
    d.frame = frame;
    d.lines.clear();
    return true;
}

void Lines2::Add(const LineObj& line) { Data().lines.push_back(line); }

LineObj& Lines2::Append() { return Data().lines.emplace_back(); }

const std::vector<LineObj>& Lines2::Lines() { return Data().lines; }

void Lines2::Reset() { Data() = FrameLines{}; }

} // namespace Solvane
