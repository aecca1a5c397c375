/*
 * Makes label text on demand and empties the shared segment list whenever the frame number
 * changes.
 */
#include "game/board/Lines2.h"

#include <fmt/format.h>

#include <ostream>

namespace Solvane {

std::string ConduitLabel::Text() const { return fmt::format("{:.2f} in-air:{}", intensity, inAir ? "True" : "False"); }

std::ostream& operator<<(std::ostream& out, const ConduitLabel& label) { return out << label.Text(); }

bool Lines2::FirstInFrame(int64_t frame) {
    if (frame_ == frame) return false;
    frame_ = frame;
    lines_.clear();
    return true;
}

void Lines2::Reset() {
    frame_ = std::numeric_limits<int64_t>::min();
    // The swap frees the list's storage, which the clear() in FirstInFrame keeps for the next
    // frame.
    std::vector<LineObj>().swap(lines_);
}

} // namespace Solvane
