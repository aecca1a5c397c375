#include "game/sandbox/FreePlace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace Solvane {

float FreePlaceCost(engine::Vec3 candidate, const std::vector<engine::Vec3>& pieces) {
    float nearest = std::numeric_limits<float>::infinity();
    for (const engine::Vec3& p : pieces) nearest = std::min(nearest, std::hypot(candidate.x - p.x, candidate.y - p.y));
    const float fromOrigin = std::sqrt(candidate.x * candidate.x + candidate.y * candidate.y + candidate.z * candidate.z);
    return fromOrigin + std::max(0.0f, 10.0f - nearest) * 20.0f;
}

IntDraw SeededDraw(uint32_t seed) {
    auto generator = std::make_shared<std::mt19937>(seed);
    return [generator](int lo, int hi) {
        if (hi <= lo) return lo;
        // Modulo of the 32-bit output: the tiny bias of a range of 60 does not matter here, and
        // unlike the library's distributions it draws alike on every standard library.
        return lo + static_cast<int>((*generator)() % static_cast<uint32_t>(hi - lo));
    };
}

std::optional<engine::Vec3> ChooseFreePlace(const std::vector<engine::Vec3>& pieces, const IntDraw& draw, float unit) {
    if (pieces.size() <= 1) return std::nullopt;
    // The pieces in grid steps, so the cost reads the grid's distances.
    const float step = unit > 0 && std::isfinite(unit) ? unit : 1.0f;
    std::vector<engine::Vec3> grid;
    grid.reserve(pieces.size());
    for (const engine::Vec3& p : pieces) grid.push_back({p.x / step, p.y / step, p.z / step});
    std::optional<engine::Vec3> best;
    float bestCost = 0;
    for (int i = 0; i < kFreePlaceCandidates; ++i) {
        const int x = draw(-20, 20);
        const int y = draw(-30, 30);
        const engine::Vec3 c{static_cast<float>(x), static_cast<float>(y), 0};
        const float cost = FreePlaceCost(c, grid);
        if (!best || cost < bestCost) {
            best = c;
            bestCost = cost;
        }
    }
    return engine::Vec3{best->x * step, best->y * step, 0};
}

} // namespace Solvane
