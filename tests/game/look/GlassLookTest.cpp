// GlassLook: the tint a glass takes from the beams of the last trace, its light and glow, the
// filter and semi-reflective colours, and opacity; LightEffects fades glass or light sources.
#include "game/look/GlassLook.h"

#include "game/board/Glass.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"
#include "game/look/LightEffects.h"
#include "game/look/MeshRenderer.h"
#include "tests/game/look/LookTestSupport.h"

#include <gtest/gtest.h>

namespace Solvane::test {
namespace {

// Builds glass pieces in a small stepped scene, hands them beams through HitByLight instead of
// tracing them, and checks what GlassLook makes of the hits. The tint is read either straight from
// HandleMaterialColors, which needs no frame, or from the look's body, light, pool and glow quad
// after a Step. A frame that traces light again empties the beam records, so the tests that step
// let a new source settle before they add a hit. The fade tests drive LightEffects in a similar
// way: HandleFade first, then enough frames for the fade to end.
class GlassLookFixture : public LookFixture {
protected:
    Glass& MakeGlass() {
        auto pieces = Build({{"glass_circle", 0, 0}});
        DressBoard(*root_);
        Step();
        return *pieces[0]->GetComponent<Glass>();
    }
    LightSource& Source(engine::Color c) {
        // Far off and shooting away: it settles after its first traces and never reaches the glass.
        engine::SceneObject& o = engine::SceneObject::Create("Src", root_);
        o.GetTransform().SetPosition({50, 50, 0});
        auto& ls = o.AddComponent<LightSource>();
        ls.Color = c;
        ls.ShowLines = false;
        return ls;
    }
    static bool Near(engine::Color a, engine::Color b) {
        // Alpha counts too, and a NaN channel compares false, so it fails the check instead of
        // slipping through.
        return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f && std::fabs(a.b - b.b) < 1e-3f && std::fabs(a.a - b.a) < 1e-3f;
    }
};

TEST_F(GlassLookFixture, TintFromTheBeams) {
    Glass& g = MakeGlass();
    LightSource& red = Source({1, 0, 0, 1});
    LightSource& blue = Source({0, 0, 1, 1});
    struct Case { std::vector<std::pair<LightSource*, float>> beams; engine::Color color; bool light; float lightIntensity; };
    // Brightness follows the summed intensities, but the light follows the strongest beam. In the
    // last row 0.25 + 0.75 = 1 gives brightness 3, and the mix (0.25, 0, 0.75) is scaled until its
    // largest channel is 3, so red becomes 1. The light is 250 × sqrt(0.75), about 216.5. Two full
    // beams still give 250, not more.
    const Case cases[] = {
        {{}, {0.5f, 0.5f, 0.5f, 1}, false, 0},
        {{{&red, 1}}, {3, 0, 0, 1}, true, 250},                 // brightness clamp(3 × 1, 0.5, 3)
        {{{&red, 1}, {&blue, 1}}, {3, 0, 3, 1}, true, 250},     // mean (0.5, 0, 0.5) brought to 3
        {{{&red, 0.1f}}, {0.5f, 0, 0, 1}, true, 250 * std::sqrt(0.1f)},  // dim: clamped up to 0.5
        {{{&red, 0.25f}, {&blue, 0.75f}}, {1, 0, 3, 1}, true, 250 * std::sqrt(0.75f)},
    };
    for (const Case& c : cases) {
        // The glass is shared by all rows, so beams left from the row before would join the mix
        // and its sum.
        g.ClearColors();
        for (auto [src, i] : c.beams) ASSERT_TRUE(g.HitByLight(*src, i, {1, 0}));
        GlassTint t = GlassLook::HandleMaterialColors(g);
        EXPECT_TRUE(Near(t.color, c.color)) << c.beams.size() << ": " << t.color.r << " " << t.color.g << " " << t.color.b;
        EXPECT_EQ(t.lightOn, c.light);
        EXPECT_NEAR(t.lightIntensity, c.lightIntensity, 1e-2f);
        // Beams alone leave the top colour strength unset; the filter and semi-reflective cases
        // below set it to 1.
        EXPECT_FALSE(t.topColorStrength.has_value());
    }
}

TEST_F(GlassLookFixture, FilterAndSemiReflectiveColours) {
    Glass& g = MakeGlass();
    g.ColoredGlassId = 0;  // red filter: saturation 0.75
    // No beam has hit this glass, so the colour comes from the id alone: at full value the weaker
    // channels are 1 - 0.75 = 0.25.
    GlassTint f = GlassLook::HandleMaterialColors(g);
    EXPECT_TRUE(Near(f.color, {1, 0.25f, 0.25f, 1})) << f.color.g;
    EXPECT_EQ(f.topColorStrength, 1.0f);
    // The same glass is reused, so the filter id has to go first. Green and blue then rise from
    // 0.25 to 1 - 0.5 = 0.5, which tells the two cases apart.
    g.ColoredGlassId = -2;
    g.ReflectedColor = 0;  // saturation 0.5
    GlassTint s = GlassLook::HandleMaterialColors(g);
    EXPECT_TRUE(Near(s.color, {1, 0.5f, 0.5f, 1}));
    EXPECT_EQ(s.topColorStrength, 1.0f);
}

TEST_F(GlassLookFixture, MaterialTouchedOnlyOnChangeAndGlowFollowsTheBeams) {
    Glass& g = MakeGlass();
    GlassLook& look = *g.GetComponent<GlassLook>();
    Step();
    // Building the piece may already have changed the material, so later counts are compared with
    // this one and not with zero.
    int changes = look.MaterialChanges();
    Step(5);
    EXPECT_EQ(look.MaterialChanges(), changes);  // same grey: untouched
    EXPECT_FALSE(look.GlowQuad()->enabled);
    LightSource& red = Source({1, 0, 0, 1});
    Step(5);  // light settles: no more glass records are emptied
    g.HitByLight(red, 0.5f, {1, 0});
    Step();
    EXPECT_EQ(look.MaterialChanges(), changes + 1);
    EXPECT_TRUE(look.Light().enabled);
    ASSERT_TRUE(look.GlowQuad()->enabled);
    EXPECT_NEAR(look.GlowQuad()->material.GetColor("_BaseColor").a, 0.5f * look.glowQuadMRAlpha, 1e-5f);
    EXPECT_NEAR(look.GlowQuad()->Owner().GetTransform().LocalScale().x, 0.75f, 1e-5f);  // Lerp(0.5, 1, 0.5)
    // 3 × 0.5 = 1.5 lies within the 0.5 to 3 range, so the body shows the tint unclamped.
    EXPECT_TRUE(Near(look.Body()->material.GetColor("_BaseColor"), {1.5f, 0, 0, 1}));
}

TEST_F(GlassLookFixture, TheSceneLightIsDrawnWhileBeamsReachTheGlass) {
    Glass& g = MakeGlass();
    GlassLook& look = *g.GetComponent<GlassLook>();
    ASSERT_NE(look.LightPool(), nullptr);
    EXPECT_FALSE(look.LightPool()->enabled);  // dark glass: no light
    LightSource& blue = Source({0, 0, 1, 1});
    Step(5);
    blue.ApplyColorId(ColorID::Blue);  // after its start, which applies its own id
    g.HitByLight(blue, 1, {1, 0});
    Step();
    ASSERT_TRUE(look.LightPool()->enabled);
    // Held as a copy: a reference would follow the material, and the weaker beam below would be
    // compared with itself.
    const engine::Color pool = look.LightPool()->material.color;
    EXPECT_GT(pool.b, 0.1f);  // the light's colour, as strong as its intensity allows
    EXPECT_LT(pool.r, 1e-4f);
    EXPECT_EQ(look.LightPool()->material.blend, engine::BlendMode::Additive);
    // A weaker beam: a weaker light.
    g.ClearColors();
    g.HitByLight(blue, 0.2f, {1, 0});
    Step();
    EXPECT_LT(look.LightPool()->material.color.b, pool.b);
    g.HitByLight(blue, 0, {1, 0});
    // Drops whatever the hit of zero intensity recorded, so the step sees a glass without beams
    // and the pool must go dark.
    g.ClearColors();
    Step();
    EXPECT_FALSE(look.LightPool()->enabled);
}

TEST_F(GlassLookFixture, OutlineIsAClosedLoopOfConstantScreenWidth) {
    // The prism is built at 3 by 3 beside a plain circle, so a width that grew with the piece
    // would come out too large on the prism.
    auto pieces = Build({{"glass_prism", 0, 0, 0, 3, 3}, {"glass_circle", 2, 0}});
    DressBoard(*root_);
    Step();
    for (engine::SceneObject* p : pieces) {
        const PolylineRenderer* edge = p->GetComponent<GlassLook>()->Edge();
        ASSERT_NE(edge, nullptr);
        EXPECT_TRUE(edge->closed);
        EXPECT_FLOAT_EQ(edge->widthPixels, p->GetComponent<GlassLook>()->edgeWidthPixels);  // not scaled with the piece
        const engine::Vec3 a = edge->points.front(), b = edge->points.back();
        EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 1e-4f);  // the closing point is not repeated
    }
    // One point for each corner of the triangle; a repeated closing point would make it four.
    EXPECT_EQ(pieces[0]->GetComponent<GlassLook>()->Edge()->points.size(), 3u);
}

TEST_F(GlassLookFixture, NoGlowWhenSwitchedOff) {
    // Switched off before the glass exists, so the look never runs a frame with the glow on.
    GameConf().lens_glow = false;
    Glass& g = MakeGlass();
    GlassLook* look = g.GetComponent<GlassLook>();
    LightSource& red = Source({1, 0, 0, 1});
    Step(5);
    g.HitByLight(red, 1, {1, 0});
    Step();
    // Either way of hiding will do, an inactive object or a disabled renderer, but the quad itself
    // must exist.
    EXPECT_FALSE(look->GlowQuad()->Owner().ActiveInHierarchy() && look->GlowQuad()->enabled);
}

TEST_F(GlassLookFixture, FadeOfAGlassTouchesOnlyTheGlass) {
    auto pieces = Build({{"glass_circle", 0, 0}});
    engine::SceneObject& piece = *pieces[0];
    LightSource& inner = engine::SceneObject::Create("Inner", &piece).AddComponent<LightSource>();
    inner.Active = false;
    auto& fx = piece.AddComponent<LightEffects>();
    Step();
    fx.HandleFade(0.5f, true);
    Glass& g = *piece.GetComponent<Glass>();
    // Read before any frame has run: HandleFade itself sets the starting opacity, so the glass
    // cannot flash at full strength first.
    EXPECT_FLOAT_EQ(g.Opacity(), 0);
    Step(60);
    EXPECT_FLOAT_EQ(g.Opacity(), 1);
    EXPECT_FLOAT_EQ(inner.SourceIntensity, 1);  // untouched
}

TEST_F(GlassLookFixture, FadeInBringsSourcesBackToTheirIntensities) {
    engine::SceneObject& holder = engine::SceneObject::Create("Lights", root_);
    auto& a = engine::SceneObject::Create("A", &holder).AddComponent<LightSource>();
    auto& b = engine::SceneObject::Create("B", &holder).AddComponent<LightSource>();
    a.SourceIntensity = 1;
    // The two sources differ so that a fade bringing both back to one common value would fail.
    b.SourceIntensity = 0.5f;
    auto& fx = holder.AddComponent<LightEffects>();
    fx.Delay = 0.1f;
    Step();
    fx.HandleFade(0.5f, true);
    EXPECT_FLOAT_EQ(a.SourceIntensity, 0);
    // The fade overwrites SourceIntensity with 0, so the 0.5 expected later can only come from a
    // value remembered for this source.
    EXPECT_FLOAT_EQ(b.SourceIntensity, 0);
    Step(3);  // within the delay: still dark
    EXPECT_FLOAT_EQ(b.SourceIntensity, 0);
    Step(60);
    EXPECT_FLOAT_EQ(a.SourceIntensity, 1);
    EXPECT_FLOAT_EQ(b.SourceIntensity, 0.5f);
    fx.HandleFade(0.5f, false);
    Step(60);
    EXPECT_FLOAT_EQ(a.SourceIntensity, 0);
    EXPECT_FLOAT_EQ(b.SourceIntensity, 0);
}

} // namespace
} // namespace Solvane::test
