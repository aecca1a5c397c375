// The small scene components: swings, spins and breaths of SimpleEffects, bumps that end where
// they started, gradient quads, the circle layout, wire colours and the quality switches.
#include "game/look/SceneEffects.h"

#include "game/look/MeshRenderer.h"
#include "tests/game/level/TraceFixture.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/Graphic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Solvane::test {
namespace {

// Runs small visual components for a known number of frames and compares the transform, vertex
// colours or material they write with figures worked out by hand. The motion tests sample a value
// after each frame and keep its extremes, while the layout and colour tests mostly call the
// component directly. Fields are set before the first Step or before the object is activated, so
// the component starts with them. The quality test stands apart: it uses no fixture and works on
// static render pipeline state.
class SceneEffectsFixture : public TraceFixture {
protected:
    // Brings angles above 180 down to their negative equivalent, so 340 reads as -20. Without this
    // the low end of a swing would show up as its highest value.
    float AngleZ(engine::SceneObject& o) {
        float z = o.GetTransform().LocalEulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
};

TEST_F(SceneEffectsFixture, SemiRotationSwingsBetweenPlusAndMinusTheAngleAndStopsWhereItIs) {
    engine::SceneObject& o = engine::SceneObject::Create("Swing");
    auto& fx = o.AddComponent<SimpleEffects>();
    fx.SemiRotateAngle = 20;
    fx.SemiRotateDuration = 0.5f;
    Step();
    float lo = 1e9f, hi = -1e9f;
    // 120 frames are two seconds, or four times SemiRotateDuration, which is long enough to meet
    // both ends. The half degree of tolerance is there because a frame need not land exactly on an
    // end.
    for (int i = 0; i < 120; ++i) {
        Step();
        lo = std::min(lo, AngleZ(o));
        hi = std::max(hi, AngleZ(o));
    }
    EXPECT_NEAR(hi, 20, 0.5f);
    EXPECT_NEAR(lo, -20, 0.5f);
    // Had this call replaced the running swing, the angle would head for 90 and break the 20.5
    // limit below.
    fx.StartSemiRotation(90, 1);  // a swing runs: nothing
    Step(5);
    EXPECT_LE(std::fabs(AngleZ(o)), 20.5f);
    fx.StopSemiRotation();
    const float at = AngleZ(o);
    Step(20);
    EXPECT_NEAR(AngleZ(o), at, 1e-3f);
    EXPECT_FALSE(fx.semiRotateTween.IsActive());
}

TEST_F(SceneEffectsFixture, RotateSpeedTurnsBySpeedTimesFrameTime) {
    engine::SceneObject& o = engine::SceneObject::Create("Spin");
    auto& fx = o.AddComponent<SimpleEffects>();
    fx.RotateSpeed = 60;
    Step(31);  // the first frame starts it; 30 more turn it half a second
    // 60 degrees per second for 30 frames is 30 degrees. One frame is worth 1 degree, so the
    // tolerance forgives a single frame more or less.
    EXPECT_NEAR(AngleZ(o), 30, 1.5f);
}

TEST_F(SceneEffectsFixture, BreathFromTheClockGoesUpAndBackEachTwoDurations) {
    engine::SceneObject& o = engine::SceneObject::Create("Breath");
    auto& fx = o.AddComponent<SimpleEffects>();
    fx.ScaleDuration = 0.5f;
    fx.ScaleRange = 0.2f;
    fx.ScaleOnUpdate = true;
    fx.ScaleEase = engine::Ease::Linear;
    Step();
    float top = 0;
    // The phase comes from the clock and not from the moment the component was added, so the loop
    // spans one full cycle, 2 * 0.5 seconds, to be sure of passing the peak. Linear easing moves
    // the scale by 0.2 / 30, about 0.007, per frame, so some sample falls within 0.01 of 1.2.
    for (int i = 0; i < 60; ++i) {
        Step();
        top = std::max(top, o.GetTransform().LocalScale().x);
    }
    EXPECT_NEAR(top, 1.2f, 0.01f);
    EXPECT_GE(o.GetTransform().LocalScale().x, 1.0f);
}

TEST_F(SceneEffectsFixture, DoubleSidedDriftSpansMinusToPlusTheShift) {
    engine::SceneObject& o = engine::SceneObject::Create("Drift");
    // The drift is measured around the position held before the component starts: y 1 with a shift
    // of 0.5 gives the range 0.5 to 1.5.
    o.GetTransform().SetLocalPosition({1, 1, 0});
    auto& fx = o.AddComponent<SimpleEffects>();
    fx.PostShift = {0, 0.5f, 0};
    fx.PostShiftDuration = 0.5f;
    fx.PosShiftDoubleSided = true;
    Step();
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 90; ++i) {
        Step();
        lo = std::min(lo, o.GetTransform().LocalPosition().y);
        hi = std::max(hi, o.GetTransform().LocalPosition().y);
    }
    EXPECT_NEAR(lo, 0.5f, 0.02f);
    EXPECT_NEAR(hi, 1.5f, 0.02f);
    engine::Destroy(&o);  // its tweens go with it
    // These frames would run any tween that had outlived its object.
    Step(3);
}

TEST_F(SceneEffectsFixture, BumpsEndExactlyWhereTheyStarted) {
    engine::SceneObject& o = engine::SceneObject::Create("Button");
    o.GetTransform().SetLocalPosition({2, 3, 0});
    auto& b1 = o.AddComponent<Bumpable>();
    b1.BumpStrength = 5;
    b1.BumpDuration = 0.3f;
    auto& b2 = o.AddComponent<Bumpable2>();
    b2.pos_strength = {0.2f, 0.2f, 0};
    b2.rot_duration = 0.3f;
    b2.pos_duration = 0.3f;
    Step();
    auto bump = b1.Bump();
    // The bump lasts 0.3 seconds, or 18 frames: five frames land in the middle of it, and the 30
    // that follow are well past its end.
    Step(5);
    EXPECT_NE(o.GetTransform().LocalPosition().x, 2.0f);  // it moves
    Step(30);
    EXPECT_TRUE(bump.IsCompleted());
    // Compared exactly, not within a tolerance, because a remainder left by one bump would add up
    // over many.
    EXPECT_EQ(o.GetTransform().LocalPosition().x, 2.0f);
    EXPECT_EQ(o.GetTransform().LocalPosition().y, 3.0f);
    EXPECT_NEAR(AngleZ(o), 0, 1e-4f);
    b2.Bump();
    Step(3);
    // This comes 3 frames into an 18-frame bump, while the object is displaced. Finishing the
    // first bump puts it back at rest, so the second starts from x 2; starting from the displaced
    // spot would leave the object off its place for good.
    b2.Bump();  // a second bump completes the first at once
    Step(30);
    EXPECT_NEAR(o.GetTransform().LocalPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(AngleZ(o), 0, 1e-3f);
}

TEST_F(SceneEffectsFixture, GradientQuadColoursBottomBottomTopTopAndFollowsItsTransition) {
    engine::SceneObject& o = engine::SceneObject::Create("Quad");
    auto& mr = o.AddComponent<MeshRenderer>();
    mr.mesh = engine::Mesh::Quad({1, 1});
    auto& g = o.AddComponent<GradientQuad>();
    const engine::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, green{0, 1, 0, 1}, grey{0.5f, 0.5f, 0.5f, 1};
    g.colorTop = red;
    g.colorBottom = blue;
    g.FromTop = green;
    g.FromBottom = grey;
    Step();
    auto colours = [&] {
        std::vector<engine::Color> c;
        for (const auto& v : mr.mesh.vertices) c.push_back(v.color);
        return c;
    };
    // The quad's vertices run bottom, bottom, top, top. Code that writes colours by index depends
    // on that order.
    EXPECT_EQ(colours(), (std::vector<engine::Color>{blue, blue, red, red}));
    // 0 shows the From pair alone and 1 the component's own pair.
    g.SetTransition(0);
    EXPECT_EQ(colours(), (std::vector<engine::Color>{grey, grey, green, green}));
    g.SetTransition(1);
    EXPECT_EQ(colours(), (std::vector<engine::Color>{blue, blue, red, red}));
    // Vertex 0 is painted by hand as a marker: it survives only if UpdateColor skips the write for
    // an unchanged pair. The swapped pair after it must overwrite the marker too.
    mr.mesh.vertices[0].color = green;
    g.UpdateColor(red, blue);  // the same colours: not rewritten
    EXPECT_EQ(mr.mesh.vertices[0].color, green);
    g.UpdateColor(blue, red);
    EXPECT_EQ(colours(), (std::vector<engine::Color>{red, red, blue, blue}));
}

TEST_F(SceneEffectsFixture, ChildrenInCircleStartAtTwelveOClockAndGoClockwise) {
    engine::SceneObject& o = engine::SceneObject::Create("Ring");
    o.GetTransform().SetPosition({1, 1, 0.5f});
    for (int i = 0; i < 4; ++i) (void)engine::SceneObject::Create("c", &o).SetParent(&o, false);
    auto& ring = o.AddComponent<ChildrenInCircle>();
    ring.Radius = 2;
    ring.Arrange();
    // Four children stand 90 degrees apart at radius 2 around (1, 1), in child order: top, right,
    // bottom, left. The z of 1 is the ring's own 0.5 with another 0.5 on top as the child's
    // offset.
    const std::vector<engine::Vec3> want{{1, 3, 1}, {3, 1, 1}, {1, -1, 1}, {-1, 1, 1}};
    const auto children = o.Children();
    ASSERT_EQ(children.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const engine::Vec3 p = children[i]->GetTransform().Position();
        EXPECT_NEAR(p.x, want[i].x, 1e-4f) << i;
        EXPECT_NEAR(p.y, want[i].y, 1e-4f) << i;
        EXPECT_NEAR(p.z, want[i].z, 1e-4f) << i;  // twice the component's z
    }
}

TEST_F(SceneEffectsFixture, WireTakesItsColour) {
    engine::SceneObject& o = engine::SceneObject::Create("Wire");
    o.AddComponent<MeshRenderer>();
    // The object is switched off while the wire is added, so ColorId is already Blue when
    // activation brings the component to life. No frame is stepped afterwards; activation alone
    // must apply the colour.
    o.SetActive(false);
    auto& w = o.AddComponent<Wire>();
    w.ColorId = ColorID::Blue;
    o.SetActive(true);
    ASSERT_NE(w.mr, nullptr);
    EXPECT_EQ(w.mr->material.GetColor("_BaseColor"), Colors::GetByID(ColorID::Blue));
}

TEST_F(SceneEffectsFixture, GradientAnimCyclesTheImageAndLabelColourWithUnscaledTime) {
    engine::SceneObject& o = engine::SceneObject::Create("Title");
    auto& image = o.AddComponent<engine::ui::Image>();
    auto& label = o.AddComponent<engine::ui::Text>();
    auto& g = o.AddComponent<GradientAnimEffect>();
    const engine::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    // The first and last keys share a colour, so the cycle wraps from 1 to 0 without a jump.
    g.Grad = {{0, red}, {0.5f, blue}, {1, red}};
    g.Speed = 0.5f;  // one cycle every two seconds
    Step();
    ASSERT_EQ(g.image, &image);
    ASSERT_EQ(g.text, &label);
    const double t = engine::Time::UnscaledTime();
    // Only the fraction of the cycle count matters: at 3.2 seconds the count is 1.6, so the phase
    // is 0.6, a fifth of the way from blue back to red.
    const double phase = t * 0.5 - std::floor(t * 0.5);
    const engine::Color want = GradientAnimEffect::Evaluate(g.Grad, float(phase));
    // Red changes by 2 per unit of phase, so 0.05 allows the time the component used and the time
    // read here to differ by 0.05 seconds.
    EXPECT_NEAR(image.color.r, want.r, 0.05f);
    EXPECT_NEAR(label.color.b, want.b, 0.05f);
    // The table of the gradient itself.
    EXPECT_EQ(GradientAnimEffect::Evaluate(g.Grad, 0), red);
    EXPECT_EQ(GradientAnimEffect::Evaluate(g.Grad, 0.5f), blue);
    EXPECT_NEAR(GradientAnimEffect::Evaluate(g.Grad, 0.25f).r, 0.5f, 1e-5f);
    EXPECT_EQ(GradientAnimEffect::Evaluate(g.Grad, 2), red);  // past the last key it holds
    // With no keys there is nothing to blend, and the result is white.
    EXPECT_EQ(GradientAnimEffect::Evaluate({}, 0.3f), engine::Color::White());
}

TEST(SwitchQuality, LevelsOneToFourAndTheBloomSetting) {
    engine::RenderPipeline::Reset();
    EXPECT_FALSE(SwitchQuality::SetRenderPipeline(5));
    EXPECT_FALSE(SwitchQuality::SetRenderPipeline(0));
    // Both refused levels leave the quality as Reset set it.
    EXPECT_EQ(engine::RenderPipeline::Quality(), engine::RenderQuality::High);
    EXPECT_TRUE(SwitchQuality::SetRenderPipeline(1));
    EXPECT_EQ(engine::RenderPipeline::Quality(), engine::RenderQuality::Low);
    SwitchQuality::ApplyBloom(false);
    EXPECT_FALSE(engine::RenderPipeline::PostProcessing());
    // The quality was Low just before, so turning bloom off does not merely step down from High:
    // it sets Medium whatever was chosen earlier.
    EXPECT_EQ(engine::RenderPipeline::Quality(), engine::RenderQuality::Medium);
    SwitchQuality::ApplyBloom(true);
    EXPECT_TRUE(engine::RenderPipeline::PostProcessing());
    EXPECT_EQ(engine::RenderPipeline::Quality(), engine::RenderQuality::High);
    // The pipeline state is static and no fixture restores it here, so the test puts it back for
    // those that follow.
    engine::RenderPipeline::Reset();
}

} // namespace
} // namespace Solvane::test
