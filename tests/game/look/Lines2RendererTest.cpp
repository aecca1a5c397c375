// Lines2Renderer: the box placement and material of a segment, the pool across frames, the
// switch-off, and pixels of offscreen renders (a beam along its segment, an unlit and a lit star).
#include "game/look/Lines2Renderer.h"

#include "game/board/LightSource.h"
#include "game/look/LevelView.h"
#include "game/look/MeshRenderer.h"
#include "game/look/Star.h"
#include "tests/game/look/LookTestSupport.h"

#include "engine/render/Placement.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

namespace Solvane::test {
namespace {

// Checks how Lines2Renderer turns light segments into boxes, first by their transforms and
// materials and then by rendered pixels. Segments reach it in two ways: handed straight to
// UpdateLines, with the result read before any frame runs, or traced from real sources while the
// scene steps. The tests share the static dirty flag of LightSource, which asks for a new trace,
// so those that depend on it set or clear it themselves. This helper fills one segment record and
// writes intensity and InAir twice, on the line and in its Conduit, so that the two agree.
LineObj Segment(engine::Vec3 from, engine::Vec3 to, engine::Color color, float intensity, bool inAir = true) {
    LineObj l;
    l.from = from;
    l.to = to;
    l.color = color;
    l.intensity = intensity;
    l.InAir = inAir;
    l.Conduit = {intensity, inAir};
    return l;
}

class BeamFixture : public LookFixture {
protected:
    void SetUp() override {
        LookFixture::SetUp();
        beams_ = &engine::SceneObject::Create("Lines2").AddComponent<Lines2Renderer>();
    }
    // The mesh sits on the first child of the segment's object, not on the object itself. The
    // index counts pooled objects, hidden ones included, and must be below the pool's size.
    MeshRenderer& Box(size_t i) { return *beams_->SegmentObjects()[i]->Child(0)->GetComponent<MeshRenderer>(); }
    Lines2Renderer* beams_ = nullptr;
};

TEST_F(BeamFixture, SegmentBecomesABoxAlongIt) {
    beams_->UpdateLines({Segment({0, 0, 0}, {4, 0, 0}, {1, 0, 0, 1}, 0.5f)});
    engine::Affine box = engine::PlacementOf(Box(0).Owner().GetTransform());
    auto near = [](engine::Vec3 a, engine::Vec3 b) { return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f; };
    EXPECT_TRUE(near(box.Apply({0, 0, 0}), {2, 0, 0}));                // centred on the midpoint
    // The box is one unit long before placement and its long axis is local y, so the faces at -0.5
    // and 0.5 land on the segment's ends. The absolute value below allows either direction.
    engine::Vec3 ends = box.Apply({0, 0.5f, 0}) - box.Apply({0, -0.5f, 0});
    EXPECT_NEAR(std::fabs(ends.x), 4, 1e-4f);                           // as long as the segment, along x
    EXPECT_NEAR(ends.y, 0, 1e-4f);
    engine::Vec3 across = box.Apply({0.5f, 0, 0}) - box.Apply({-0.5f, 0, 0});
    // The test leaves radius at its default, so 0.05 is that default, and it is the full thickness
    // rather than half of it.
    EXPECT_NEAR(std::hypot(across.x, across.y, across.z), 0.05f, 1e-5f);  // radius thick
    engine::Vec3 depth = box.Apply({0, 0, 0.5f}) - box.Apply({0, 0, -0.5f});
    EXPECT_NEAR(std::hypot(depth.x, depth.y, depth.z), 0.05f, 1e-5f);
}

TEST_F(BeamFixture, DiagonalSegmentKeepsItsEnds) {
    // The segment runs 3 left and 4 up, so it is 5 long with its middle at (-0.5, 3). A box with
    // the mirrored slope would miss both ends.
    beams_->UpdateLines({Segment({1, 1, 0}, {-2, 5, 0}, {0, 1, 0, 1}, 1)});
    engine::Affine box = engine::PlacementOf(Box(0).Owner().GetTransform());
    engine::Vec3 a = box.Apply({0, -0.5f, 0}), b = box.Apply({0, 0.5f, 0});
    // The two end faces sit on the two ends (in either order).
    bool fwd = std::hypot(a.x - 1, a.y - 1) < 1e-3f && std::hypot(b.x + 2, b.y - 5) < 1e-3f;
    bool back = std::hypot(b.x - 1, b.y - 1) < 1e-3f && std::hypot(a.x + 2, a.y - 5) < 1e-3f;
    EXPECT_TRUE(fwd || back);
}

TEST_F(BeamFixture, MaterialFromColourAndIntensity) {
    beams_->UpdateLines({Segment({0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1}, 0.5f), Segment({0, 0, 0}, {0, 1, 0}, {0, 0, 1, 1}, 0.25f, false)});
    const engine::Material& red = Box(0).material;
    // The base colour takes the segment's red, green and blue but has alpha 0, although the
    // segment's own alpha is 1.
    EXPECT_EQ(red.GetColor("_BaseColor"), (engine::Color{1, 0, 0, 0}));
    EXPECT_EQ(red.GetColor("_EmissionColor"), (engine::Color{1, 0, 0, 1}));  // 2 × 0.5
    // The fallback of -1 is neither of the valid values, so a property that was never set fails
    // here and in the check for 0 below.
    EXPECT_EQ(red.GetFloat("_InAir", -1), 1);
    const engine::Material& blue = Box(1).material;
    // 2 × 0.25 = 0.5 scales the blue channel only; alpha stays 1.
    EXPECT_EQ(blue.GetColor("_EmissionColor"), (engine::Color{0, 0, 0.5f, 1}));
    EXPECT_EQ(blue.GetFloat("_InAir", -1), 0);
    EXPECT_EQ(beams_->SegmentObjects()[0]->Name(), "0.50 in-air:True");  // named after its label
}

TEST_F(BeamFixture, PoolGrowsOnceAndHidesTheSurplus) {
    // Three equal segments: each still gets a box of its own, as duplicates are not merged.
    std::vector<LineObj> three(3, Segment({0, 0, 0}, {1, 0, 0}, {1, 1, 1, 1}, 1));
    beams_->UpdateLines(three);
    // A copy of the pointers, so the comparison below is with the objects of the first call and
    // not with the current pool.
    std::vector<engine::SceneObject*> first = beams_->SegmentObjects();
    beams_->UpdateLines({three[0]});
    EXPECT_EQ(beams_->SegmentObjects().size(), 3u);
    EXPECT_EQ(beams_->VisibleCount(), 1);
    three.push_back(three[0]);
    // Four lines meet a pool of three with one shown: the two hidden objects come back and only
    // the fourth is created.
    beams_->UpdateLines(three);
    ASSERT_EQ(beams_->SegmentObjects().size(), 4u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(beams_->SegmentObjects()[i], first[i]);  // reused
    EXPECT_EQ(beams_->VisibleCount(), 4);
    beams_->Clear();
    EXPECT_EQ(beams_->VisibleCount(), 0);
}

TEST_F(BeamFixture, FramesWithoutRetraceLeaveTheBeams) {
    Build({{"light_source", 0, 0, 270, 0, 0, 0}, {"mirror", 3, 0, 45}});
    Step(2);
    int drawn = beams_->VisibleCount();
    // Without a beam on screen the equal counts at the end would prove nothing.
    ASSERT_GT(drawn, 0);
    engine::Vec3 pos = beams_->SegmentObjects()[0]->GetTransform().Position();
    int redraws = beams_->RedrawCount();
    Step(10);  // light settles: no more retraces
    // Retraces are still allowed in the first ten frames, so the count that must stand still is
    // taken only now.
    int settled = beams_->RedrawCount();
    Step(5);
    EXPECT_EQ(beams_->RedrawCount(), settled);
    EXPECT_GE(settled, redraws);
    EXPECT_EQ(beams_->VisibleCount(), drawn);
    EXPECT_TRUE(beams_->SegmentObjects()[0]->GetTransform().Position() == pos);
}

TEST_F(BeamFixture, SwitchedOffDrawsNothingNewAndKeepsTheOldUntilCleared) {
    Build({{"light_source", 0, 0, 270, 0, 0, 0}});
    Step(2);
    ASSERT_EQ(beams_->VisibleCount(), 1);
    beams_->active = false;
    Build({{"light_source", 0, 2, 270, 0, 0, 1}});
    // Forces a new trace, so the unchanged count below is due to the switch and not to a frame
    // that had nothing to redraw.
    LightSource::SetDirty();
    Step(2);
    EXPECT_EQ(beams_->VisibleCount(), 1);
    beams_->Clear();
    EXPECT_EQ(beams_->VisibleCount(), 0);
}

TEST_F(BeamFixture, ResetEmptiesThePoolAndMarksLightDirty) {
    beams_->UpdateLines({Segment({0, 0, 0}, {1, 0, 0}, {1, 1, 1, 1}, 1)});
    // The flag is static and may already be set; cleared here, it can only be set again by Reset.
    LightSource::ResetDirty();
    beams_->Reset();
    EXPECT_TRUE(beams_->SegmentObjects().empty());
    EXPECT_TRUE(LightSource::IsDirty());
}

// ---- pixels ---------------------------------------------------------------------------------

class PixelFixture : public BeamFixture {
protected:
    void SetUp() override {
        BeamFixture::SetUp();
        auto r = engine::Renderer::CreateOffscreen(270, 480);
        ASSERT_TRUE(r.renderer) << r.error;
        renderer_ = std::move(r.renderer);
        // The camera is framed for the target's size, so the renderer has to exist first. At 270 x
        // 480 one unit covers 40 pixels.
        cam_ = LevelCamera(renderer_->TargetSize());
    }
    engine::Image Draw() {
        renderer_->Clear(engine::Color::Black());
        RenderWorld(*renderer_, cam_, engine_->GetWorld());
        return renderer_->ReadPixels();
    }
    // The projection result is used unchecked, so the point must be one the camera can project. At
    // reads that pixel, so it must also lie inside the image.
    engine::Vec2 Pixel(engine::Vec3 world) { return cam_.WorldToScreen(world, renderer_->TargetSize())->pixel; }
    engine::Rgba8 At(const engine::Image& img, engine::Vec3 world) {
        engine::Vec2 p = Pixel(world);
        return img.At(int(p.x), int(p.y));
    }
    std::unique_ptr<engine::Renderer> renderer_;
    engine::Camera cam_;
};

TEST_F(PixelFixture, BeamShowsItsColourAlongItsSegment) {
    // At 40 pixels per unit this makes the beam about 6 pixels thick instead of 2, so a sample
    // rounded to a whole pixel still falls well inside it.
    beams_->radius = 0.15f;
    beams_->UpdateLines({Segment({-2, -1, 0}, {2, 1, 0}, {0, 1, 0, 1}, 0.5f)});
    engine::Image img = Draw();
    for (float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
        // Samples run from (-1.6, -0.8) to (1.6, 0.8) and leave out the ends themselves, where a
        // pixel may be only partly covered.
        engine::Rgba8 p = At(img, {-2 + 4 * t, -1 + 2 * t, 0});
        EXPECT_GT(p.g, 200) << "t " << t;
        EXPECT_LT(p.r, 60) << "t " << t;
        EXPECT_LT(p.b, 60) << "t " << t;
    }
    engine::Rgba8 off = At(img, {-2, 1.5f, 0});  // beside the beam: background
    EXPECT_LT(off.g, 20);
    // This point is on the beam's own line, y = x / 2, so a box of the right slope but too long
    // would be caught.
    engine::Rgba8 past = At(img, {2.8f, 1.4f, 0});  // past its end
    EXPECT_LT(past.g, 20);
}

TEST_F(PixelFixture, UnlitAndLitStar) {
    engine::SceneObject& a = engine::SceneObject::Create("StarA", root_);
    a.GetTransform().SetPosition({-1, 0, 0});
    Star& dark = a.AddComponent<Star>();
    engine::SceneObject& b = engine::SceneObject::Create("StarB", root_);
    b.GetTransform().SetPosition({1, 0, 0});
    Star& lit = b.AddComponent<Star>();
    Step();
    // A dirty frame resets the collectors before they integrate, which would throw away the light
    // added next.
    LightSource::ResetDirty();
    lit.AddLight(1);
    Step();
    ASSERT_FALSE(dark.State());
    ASSERT_TRUE(lit.State());
    engine::Image img = Draw();
    engine::Rgba8 d = At(img, {-1, 0, 0}), l = At(img, {1, 0, 0});
    EXPECT_GT(l.r, 200);  // warm yellow
    EXPECT_GT(l.g, 180);
    EXPECT_LT(l.b, 120);
    EXPECT_LT(d.r, 120);  // dim grey
    // Red and blue close together make it grey, and the bounds of 40 and 120 on red keep it apart
    // from both the black background and the lit star.
    EXPECT_NEAR(int(d.r), int(d.b), 30);
    EXPECT_GT(d.r, 40);
}

} // namespace
} // namespace Solvane::test
