// The level view drawn offscreen on the GL backend and checked in pixels: a beam's core and
// glow across its centre line and with its intensity, bloom only around a bright beam, the
// anti-aliased edge of a glass piece, and the lens around a black hole over the background.
#include "game/look/LevelView.h"

#include "game/board/LightSource.h"
#include "game/look/Background.h"
#include "game/look/MeshRenderer.h"
#include "tests/game/look/OffscreenViewFixture.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>

namespace Solvane::test {
namespace {

class ViewFixture : public OffscreenViewFixture {
protected:
    void Load(const std::vector<Piece>& pieces, int frames = 3) {
        view_->Load(LevelJson(pieces));
        view_->Step(frames);
    }
    LightSource& Source() { return *view_->GetEngine().GetWorld().FindObjectsOfType<LightSource>().front(); }
};

// A source at (-3, 0) whose beam runs along +x into empty space.
const std::vector<Piece> kOneBeam{{"light_source", -3, 0, 270, 0, 0, 3}};

// Brightness across the beam at x = 0, `d` pixels below its centre line.
std::vector<int> Profile(const engine::Image& img, engine::Vec2 centre, const std::vector<int>& offsets) {
    std::vector<int> out;
    for (int d : offsets) out.push_back(int(img.At(int(centre.x), int(std::lround(centre.y)) + d).g));
    return out;
}

TEST_F(ViewFixture, BeamCoreAndGlowFallOffFromTheCentreLineAndFollowTheIntensity) {
    Load(kOneBeam);
    const std::vector<int> offsets{0, 2, 4, 6, 8, 10, 14, 20};
    const engine::Vec2 c = Pixel({0, 0, 0});
    const std::vector<int> full = Profile(Draw(), c, offsets);
    Source().SourceIntensity = 0.4f;
    LightSource::SetDirty();
    view_->Step(3);
    const std::vector<int> dim = Profile(Draw(), c, offsets);
    const int background = Profile(Draw(), Pixel({0, 3, 0}), {0})[0];
    for (size_t i = 1; i < offsets.size(); ++i) {
        EXPECT_LE(full[i], full[i - 1] + 1) << "full, " << offsets[i] << " px";
        EXPECT_LE(dim[i], dim[i - 1] + 1) << "dim, " << offsets[i] << " px";
    }
    EXPECT_GT(full[0], 240);
    EXPECT_GT(full[0], full[3] + 40);   // a core, then the glow
    EXPECT_GT(full[4], background + 8);  // the glow reaches past the core
    // The weaker beam is dimmer at every distance and its glow ends sooner.
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (full[i] > background + 3) {
            EXPECT_LT(dim[i], full[i]) << offsets[i] << " px";
        }
    }
    auto reach = [&](const std::vector<int>& p) {
        size_t i = 0;
        while (i < p.size() && p[i] > background + 3) ++i;
        return i;
    };
    EXPECT_GT(reach(full), reach(dim));
}

TEST_F(ViewFixture, BloomChangesTheGlowAroundABrightBeamAndNothingElse) {
    // The beam, and an orb far above it.
    Load({{"light_source", -3, 0, 270, 0, 0, 3}, {"orb", 1, 4.5f, 0, 0, 0, 5}});
    engine::RenderPipeline::SetPostProcessing(false);
    const engine::Image flat = Draw();
    engine::RenderPipeline::SetPostProcessing(true);
    const engine::Image bloom = Draw();
    const engine::Vec2 c = Pixel({0, 0, 0});
    // Around the beam: brighter.
    int brighter = 0;
    for (int d = 6; d <= 24; d += 2)
        brighter += Sum(bloom.At(int(c.x), int(c.y) + d)) > Sum(flat.At(int(c.x), int(c.y) + d)) ? 1 : 0;
    EXPECT_GE(brighter, 7);
    // Far from it (the orb, the empty board): the same pixels.
    const engine::Vec2 orb = Pixel({1, 4.5f, 0});
    for (int y = int(orb.y) - 30; y < int(orb.y) + 30; ++y)
        for (int x = int(orb.x) - 30; x < int(orb.x) + 30; ++x) ASSERT_EQ(flat.At(x, y), bloom.At(x, y)) << x << "," << y;
    for (int x = 0; x < kW; x += 7) EXPECT_EQ(flat.At(x, kH - 3), bloom.At(x, kH - 3)) << x;
}

TEST_F(ViewFixture, GlassEdgeIsAntiAliased) {
    Load({{"glass_prism", 0, 0, 0, 2, 2}});
    // Rows through the prism's middle cross its left slanted side. Multisampled, the pixels the
    // edge cuts are partly covered: values between the board's and the outline's that are
    // not the body's either. Without multisampling every pixel is board, outline or body.
    auto partial = [&](const engine::Image& img) {
        const engine::Vec2 left = Pixel({-2.0f / 3.0f, 0, 0});
        int n = 0;
        for (int y = int(left.y) - 10; y <= int(left.y) + 10; ++y) {
            const int x0 = int(left.x) - 15, x1 = int(left.x) + 15;
            const int board = Sum(img.At(x0, y)), body = Sum(img.At(x1, y));
            int top = 0;
            for (int x = x0; x <= x1; ++x) top = std::max(top, Sum(img.At(x, y)));
            for (int x = x0; x <= x1; ++x) {
                const int v = Sum(img.At(x, y));
                if (v > board + 6 && v < top - 6 && std::abs(v - body) > 6) ++n;
            }
        }
        return n;
    };
    const int smooth = partial(Draw());
    ASSERT_TRUE(engine::RenderPipeline::SetQuality(1));  // no multisampling
    const int hard = partial(Draw());
    EXPECT_GE(smooth, 21);  // at least one per row
    EXPECT_GE(smooth, hard * 4);
}

// A checkerboard behind the board, drawn in the background queue.
void AddCheckerboard() {
    engine::Mesh mesh;
    for (int y = -8; y < 8; ++y)
        for (int x = -6; x < 6; ++x) {
            if ((x + y) % 2 == 0) continue;
            engine::Mesh cell = engine::Mesh::Quad({0.5f, 0.5f}, {0.45f, 0.5f, 0.6f, 1});
            for (engine::Vertex& v : cell.vertices) v.position = v.position + engine::Vec3{x * 0.5f + 0.25f, y * 0.5f + 0.25f, 0};
            mesh.Append(cell);
        }
    engine::SceneObject& o = engine::SceneObject::Create("Checkers");
    auto& mr = o.AddComponent<MeshRenderer>();
    mr.mesh = std::move(mesh);
    mr.material.renderQueue = kBackgroundQueue;
}

TEST_F(ViewFixture, LensBendsTheBackgroundAroundTheBlackHole) {
    AddCheckerboard();
    Load({{"black_hole", 0, 0}});
    const engine::Image withHole = Draw();
    GameConf().grav_lensing = false;  // the same frame, the hole's own look, no lens
    NewView();
    AddCheckerboard();
    Load({{"black_hole", 0, 0}});
    const engine::Image noLens = Draw();
    NewView();
    AddCheckerboard();
    Load({});
    const engine::Image noHole = Draw();
    // Between the swallowed core (0.5) and the hole's range ring (2): the lens bends the board.
    const engine::Vec2 c = Pixel({0, 0, 0});
    const float ppu = LevelPixelsPerUnit(renderer_->TargetSize());
    int differ = 0, total = 0, sameWithoutLens = 0;
    for (int y = -int(1.8f * ppu); y <= int(1.8f * ppu); y += 3)
        for (int x = -int(1.8f * ppu); x <= int(1.8f * ppu); x += 3) {
            const float r = std::hypot(float(x), float(y)) / ppu;
            if (r < 0.7f || r > 1.8f) continue;
            ++total;
            const int px = int(c.x) + x, py = int(c.y) + y;
            differ += withHole.At(px, py) == noHole.At(px, py) ? 0 : 1;
            sameWithoutLens += noLens.At(px, py) == noHole.At(px, py) ? 1 : 0;
        }
    EXPECT_GT(differ, total / 4);
    EXPECT_EQ(sameWithoutLens, total);  // without the lens only the hole's own rings differ, elsewhere
    // Outside the lens the board is untouched.
    EXPECT_EQ(withHole.At(int(c.x + 2.6f * ppu), int(c.y)), noHole.At(int(c.x + 2.6f * ppu), int(c.y)));
}

} // namespace
} // namespace Solvane::test
