// Stars lit by traced segments of every ending: where the segment ends at its cast's hit the
// stars come from that cast's walk, elsewhere (a collector's centre, a portal's middle, no hit)
// from a query of the segment's own; each way a star gets each crossing segment once.
#include "game/board/GameView.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"
#include "game/look/LookComponents.h"
#include "game/look/Star.h"
#include "tests/game/level/TraceFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Solvane::test {
namespace {

class StarBeamTest : public TraceFixture {
protected:
    void SetUp() override {
        TraceFixture::SetUp();
        RegisterLookComponents();
        GameView::Reset();
    }
    void TearDown() override {
        GameView::Reset();
        TraceFixture::TearDown();
    }
    // The summed light of the star built from pieces[index] after the board has traced.
    float LightOn(const std::vector<engine::SceneObject*>& pieces, size_t index) {
        Star* s = pieces[index]->GetComponentInChildren<Star>();
        EXPECT_NE(s, nullptr);
        return s ? s->AccLight() : -1;
    }
};

// A red source at the origin shooting along +x (z rotation 270) unless the case says otherwise.
struct StarCase {
    const char* name;
    std::vector<Piece> board;  // the star is the last piece
    bool hitAtCenter;          // the orb of the board draws its beam one unit into itself
    float light;               // the star's summed light
};

class StarBeamCases : public StarBeamTest, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarBeamCases, EachCrossingSegmentLightsTheStarOnce) {
    const StarCase& c = GetParam();
    auto pieces = Build(c.board);
    DressBoard(*root_);  // the star pieces get their Star
    for (engine::SceneObject* p : pieces)
        if (auto* lc = p->GetComponent<LightCollector>(); lc && !lc->Manual) lc->HitAtCenter = c.hitAtCenter;
    Step(3);
    EXPECT_NEAR(LightOn(pieces, pieces.size() - 1), c.light, 1e-5f) << c.name;
}

const float kMirrorFace = 3 - 0.165f * std::sqrt(2.0f);  // where the +x beam meets the 45-degree mirror

INSTANTIATE_TEST_SUITE_P(
    Endings, StarBeamCases,
    ::testing::Values(
        StarCase{"ends on a wall behind the star", {{"light_source", 0, 0, 270, 0, 0, 0}, {"wall", 5, 0, 0}, {"star", 2, 0}}, false, 1},
        StarCase{"ends on a wall before the star", {{"light_source", 0, 0, 270, 0, 0, 0}, {"wall", 1, 0, 0}, {"star", 2, 0}}, false, 0},
        StarCase{"no hit: the beam's full length", {{"light_source", 0, 0, 270, 0, 0, 0}, {"star", 60, 0}}, false, 1},
        StarCase{"no hit: beyond the beam's length", {{"light_source", 0, 0, 270, 0, 0, 0}, {"star", 101, 0}}, false, 0},
        // The orb's surface is at 2.5; the star's near edge at 3.0 lies inside the orb.
        StarCase{"collector without the centre rule", {{"light_source", 0, 0, 270, 0, 0, 0}, {"orb", 3, 0, 0, 0, 0, 0}, {"star", 3.3f, 0}}, false, 0},
        StarCase{"collector's centre rule reaches past the hit", {{"light_source", 0, 0, 270, 0, 0, 0}, {"orb", 3, 0, 0, 0, 0, 0}, {"star", 3.3f, 0}}, true, 1},
        // The portal is met at y = 4.54; the segment runs on to its middle line, y = 5.
        StarCase{"portal: the segment's end lies past the hit",
                 {{"light_source", 0.2f, 0, 0, 0, 0, 0}, {"portal_a", 0, 5, 0}, {"portal_b", 6, 0, 0}, {"star", 0.2f, 5.1f}}, false, 1},
        // The reflected segment starts inside the star: a solid shape around a segment's start is not crossed.
        StarCase{"star on a mirror's hit point",
                 {{"light_source", 0, 0, 270, 0, 0, 0}, {"mirror", 3, 0, 45}, {"orb", kMirrorFace, -4, 0, 0, 0, 0}, {"star", kMirrorFace, 0}}, false, 1},
        StarCase{"two sources' segments add up",
                 {{"light_source", 0, 0, 270, 0, 0, 0}, {"light_source", 2, -3, 0, 0, 0, 3}, {"star", 2, 0}}, false, 2}));

} // namespace
} // namespace Solvane::test
