// The rail's reach and clamp, and the mover that carries a piece away and removes it far off,
// on a manual clock at 60 frames per second.
#include "game/board/Track.h"
#include "tests/game/look/LookTestSupport.h"

#include "engine/core/Transform.h"

#include <gtest/gtest.h>

namespace Solvane::test {
namespace {

using TrackFixture = LookFixture;

TEST_F(TrackFixture, RailReachAndClampTable) {
    // A rail centred at `cx`, `Size` wide and high, Margin 0.5; a move to `to` lands at `want`.
    struct Row { float cx, w, h; engine::Vec3 to, want; bool horizontal; };
    const Row rows[] = {
        {5, 10, 1, {-3, 0, 0.2f}, {0.5f, 0, 0.2f}, true},     // below the reach: lower end
        {5, 10, 1, {12, 0, 0}, {9.5f, 0, 0}, true},           // beyond it: upper end
        {5, 10, 1, {4, 0.3f, 0}, {4, 0, 0}, true},            // y pinned to the middle of a 1-high rail
        {0, 0.6f, 4, {-5, -5, 0}, {-0.2f, -1.5f, 0}, false}, // narrower than 1: the upper bound (-0.2) wins in x
    };
    for (const Row& r : rows) {
        engine::SceneObject& o = engine::SceneObject::Create("Rail", root_);
        o.GetTransform().SetPosition({r.cx, 0, 3});
        Track& t = o.AddComponent<Track>();
        t.Size = {r.w, r.h};
        t.Margin = 0.5f;
        // Re-take the bounds with this size, as activation does.
        o.SetActive(false);
        o.SetActive(true);
        EXPECT_FLOAT_EQ(o.GetTransform().Position().z, 0.49f) << "a rail sits at z 0.49";
        EXPECT_EQ(t.IsHorizontal, r.horizontal);
        engine::SceneObject& piece = engine::SceneObject::Create("Piece", root_);
        t.ApplyMove(piece.GetTransform(), r.to);
        engine::Vec3 p = piece.GetTransform().Position();
        EXPECT_NEAR(p.x, r.want.x, 1e-5f) << r.to.x;
        EXPECT_NEAR(p.y, r.want.y, 1e-5f) << r.to.y;
        EXPECT_FLOAT_EQ(p.z, r.to.z) << "z is kept as given";
    }
}

TEST_F(TrackFixture, MoverCarriesItsPieceAndRemovesItBeyondItsBounds) {
    engine::SceneObject& o = engine::SceneObject::Create("Spawned", root_);
    engine::Ref<engine::SceneObject> ref(&o);
    AutoMover& m = o.AddComponent<AutoMover>();
    m.Velocity = 5;
    m.Direction = {1, 0, 0};
    Step(60);
    EXPECT_NEAR(o.GetTransform().Position().x, 5, 0.1f);
    // 50 units at 5 per second: gone a little after ten seconds, not before.
    Step(60 * 9 - 5);
    EXPECT_TRUE(ref) << "still within 50 units";
    Step(20);
    EXPECT_FALSE(ref) << "removed beyond 50 units";
}

} // namespace
} // namespace Solvane::test
