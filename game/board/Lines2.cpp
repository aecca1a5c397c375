#include "game/board/Lines2.h"

#include <limits>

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

bool Lines2::FirstInFrame(int64_t frame) {
    FrameLines& d = Data();
    if (d.frame == frame) return false;
    d.frame = frame;
    d.lines.clear();
    return true;
}

void Lines2::Add(const LineObj& line) { Data().lines.push_back(line); }

const std::vector<LineObj>& Lines2::Lines() { return Data().lines; }

void Lines2::Reset() { Data() = FrameLines{}; }

} // namespace Solvane
