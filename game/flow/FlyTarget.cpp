/*
 * Reduces a mesh to a world-space box, then a box to a point on a circle around its centre. The
 * touch plane's box comes from the first source that yields one, and a random draw supplies the
 * direction, so the steps can be run apart with fixed inputs.
 */
#include "game/flow/FlyTarget.h"

#include "game/input/PlaneScript.h"
#include "game/look/Background.h"
#include "game/look/MeshRenderer.h"

#include "framework/base/RandomUtils.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>

namespace Solvane {

std::optional<PlaneBounds> MeshWorldBounds(const MeshRenderer& renderer) {
    if (renderer.mesh.vertices.empty()) return std::nullopt;
    const engine::Transform& t = renderer.Owner().GetTransform();
    // Both corners start at the first vertex, not at zero, so a mesh far from the origin does not
    // get a box stretched back to it.
    engine::Vec3 lo = t.TransformPoint(renderer.mesh.vertices[0].position), hi = lo;
    for (const engine::Vertex& v : renderer.mesh.vertices) {
        const engine::Vec3 p = t.TransformPoint(v.position);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return PlaneBounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

PlaneBounds TouchPlaneBounds() {
    if (PlaneScript* plane = engine::FindObjectOfType<PlaneScript>(true))
        if (MeshRenderer* mesh = plane->Owner().GetComponentInChildren<MeshRenderer>(true))
            if (std::optional<PlaneBounds> b = MeshWorldBounds(*mesh)) return *b;
    if (BackgroundScript* background = BackgroundScript::Instance.Get(); background && background->BackgroundMR)
        if (std::optional<PlaneBounds> b = MeshWorldBounds(*background->BackgroundMR)) return *b;
    return {};
}

// The circle fills pi/4 of the square, so about 79% of the draws are kept and the loop seldom runs
// more than a few times.
engine::Vec2 RandomInsideUnitCircle() {
    using Zantic::Zanlib::SharedRandom;
    // Drawn in the square until it falls in the circle: uniform over the disc.
    for (;;) {
        const engine::Vec2 p{SharedRandom::Range(-1.0f, 1.0f), SharedRandom::Range(-1.0f, 1.0f)};
        if (p.LengthSq() <= 1.0f) return p;
    }
}

// Just the direction of the draw counts. With centre (1, 2, 5), half-width 4, factor 0.5 and draw
// (0, 0.3), d is (0, 1), r is 2 and the result is (1, 0, 5).
engine::Vec3 FlyTargetFrom(const PlaneBounds& plane, engine::Vec2 insideUnitCircle, float radiusMult) {
    const engine::Vec2 d = insideUnitCircle.Normalized();
    const float r = plane.extents.x * radiusMult;
    return {plane.center.x - d.x * r, plane.center.y - d.y * r, plane.center.z};
}

} // namespace Solvane
