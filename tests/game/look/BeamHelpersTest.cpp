// Boxes joined to a centre point follow the points every frame; debug lines are drawn once
// after the scene and then forgotten.
#include "game/look/BeamHelpers.h"

#include "game/look/LevelView.h"
#include "game/look/MeshRenderer.h"
#include "tests/game/level/TraceFixture.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Solvane::test {
namespace {

// The rings need only an engine that steps, so the fixture is used unchanged. The drawing test
// below is a plain TEST with a LevelView and an offscreen renderer.
class HelpersFixture : public TraceFixture {};

// The box's net placement: its child's centre and its long axis.
engine::Vec3 BoxCentre(engine::SceneObject& ring) { return ring.Children()[0]->GetTransform().Position(); }

TEST_F(HelpersFixture, OneBoxPerPointFromTheCentreFollowingThePoints) {
    engine::SceneObject& centre = engine::SceneObject::Create("Centre");
    centre.GetTransform().SetPosition({1, 1, 0});
    engine::SceneObject& a = engine::SceneObject::Create("A");
    a.GetTransform().SetPosition({3, 1, 0});
    engine::SceneObject& b = engine::SceneObject::Create("B");
    b.GetTransform().SetPosition({1, -3, 0});
    engine::SceneObject& holder = engine::SceneObject::Create("Connect");
    auto& c = holder.AddComponent<ConnectPointsWithCubeMesh>();
    // The centre, points and radius are set before the first Step, so the first frame already sees
    // them.
    c.mainPoint = engine::Ref<engine::SceneObject>(&centre);
    c.points = {engine::Ref<engine::SceneObject>(&a), engine::Ref<engine::SceneObject>(&b)};
    c.radius = 0.1f;
    Step(2);
    ASSERT_EQ(c.Rings().size(), 2u);
    EXPECT_EQ(c.Rings()[0]->Name(), "Connecting ring #0");
    EXPECT_EQ(c.Rings()[1]->Name(), "Connecting ring #1");
    // Depth is left out of the comparison; only x and y count.
    auto near = [](engine::Vec3 p, engine::Vec3 q) { return std::fabs(p.x - q.x) < 1e-3f && std::fabs(p.y - q.y) < 1e-3f; };
    // Each box sits halfway between the centre and its point: (1,1) to (3,1) gives (2,1), and
    // (1,1) to (1,-3) gives (1,-1).
    EXPECT_TRUE(near(BoxCentre(*c.Rings()[0]), {2, 1, 0}));
    EXPECT_TRUE(near(BoxCentre(*c.Rings()[1]), {1, -1, 0}));
    EXPECT_NEAR(c.Rings()[0]->GetTransform().LocalScale().y, 2, 1e-4f);  // the segment's length
    // The radius sits on the child and the length on the ring, so stretching the ring along y
    // leaves the thickness alone.
    EXPECT_NEAR(c.Rings()[0]->Children()[0]->GetTransform().LocalScale().x, 0.1f, 1e-6f);
    a.GetTransform().SetPosition({1, 5, 0});
    // One frame is enough to follow the moved point: (1,1) to (1,5) has its middle at (1,3) and
    // length 4.
    Step();
    EXPECT_TRUE(near(BoxCentre(*c.Rings()[0]), {1, 3, 0}));
    EXPECT_NEAR(c.Rings()[0]->GetTransform().LocalScale().y, 4, 1e-4f);
}

TEST(CameraLinesDraw, DrawnOnceThenForgotten) {
    auto made = engine::Renderer::CreateOffscreen(120, 200, {engine::RenderBackendKind::OpenGL});
    ASSERT_TRUE(made.renderer) << made.error;
    LevelView view(DefaultTemplatesFolder());
    auto& lines = engine::SceneObject::Create("Debug").AddComponent<CameraLines>();
    LineObj line;
    line.from = {-2, 0, 0};
    line.to = {2, 0, 0};
    line.color = engine::Color{1, 0, 0, 1};
    lines.Lines.push_back(line);
    view.Step(1);
    // Each call renders a new frame without stepping the view, so the rendering itself must clear
    // the list.
    auto redAcross = [&] {
        view.Render(*made.renderer);
        const engine::Image img = made.renderer->ReadPixels();
        int red = 0;
        for (int x = 0; x < img.width; ++x)
            for (int dy = -1; dy <= 1; ++dy) {
                const engine::Rgba8 p = img.At(x, img.height / 2 + dy);
                red += int(p.r) > int(p.g) + 40 ? 1 : 0;  // a one-pixel line may straddle two rows
            }
        return red;
    };
    EXPECT_GT(redAcross(), 20);
    EXPECT_TRUE(lines.Lines.empty());
    // Zero also shows that nothing else in the picture passes as red, so the first count came from
    // the line.
    EXPECT_EQ(redAcross(), 0);
}

} // namespace
} // namespace Solvane::test
