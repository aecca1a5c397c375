// GravLensing: the lens follows the black holes only with the setting on and a texture, sizes
// itself to the hole's effect radius, hides when the hole goes, and draws its texture back.
#include "game/look/GravLensing.h"
#include "game/look/LevelView.h"

#include "game/board/LightAffectors.h"
#include "game/look/MeshRenderer.h"
#include "tests/game/look/LookTestSupport.h"

#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

namespace Solvane::test {
namespace {

class LensFixture : public LookFixture {
protected:
    void SetUp() override {
        LookFixture::SetUp();
        renderer_ = engine::Renderer::CreateOffscreen(135, 240).renderer;
        ASSERT_TRUE(renderer_);
        lens_ = &engine::SceneObject::Create("Lens").AddComponent<GravLensing>();
    }
    std::unique_ptr<engine::Renderer> renderer_;
    GravLensing* lens_ = nullptr;
};

TEST_F(LensFixture, FollowsTheHoleAndHidesWhenItGoes) {
    ASSERT_TRUE(lens_->CreateTexture(*renderer_));
    auto pieces = Build({{"black_hole", 1, 2}});
    Step();
    ASSERT_TRUE(lens_->Shown());
    BlackHole& hole = *pieces[0]->GetComponentInChildren<BlackHole>(true);
    EXPECT_FLOAT_EQ(lens_->Position().x, 1);
    EXPECT_FLOAT_EQ(lens_->Position().y, 2);
    EXPECT_FLOAT_EQ(lens_->Radius(), hole.EffectRadius);
    EXPECT_FLOAT_EQ(lens_->LensCamera().orthographicSize, hole.EffectRadius);
    pieces[0]->GetTransform().SetPosition({-1, 0.5f, 0});
    Step();
    EXPECT_FLOAT_EQ(lens_->Position().x, -1);
    engine::Destroy(pieces[0]);
    Step(2);
    EXPECT_FALSE(lens_->Shown());
}

TEST_F(LensFixture, NeverShownWithTheSettingOffOrWithoutTexture) {
    Build({{"black_hole", 0, 0}});
    Step();
    EXPECT_FALSE(lens_->Shown());  // no texture yet
    GameConf().grav_lensing = false;
    ASSERT_TRUE(lens_->CreateTexture(*renderer_));
    Step(3);
    EXPECT_FALSE(lens_->Shown());
}

TEST_F(LensFixture, DrawsTheAreaAroundTheHoleBack) {
    ASSERT_TRUE(lens_->CreateTexture(*renderer_));
    Build({{"black_hole", 0, 0}});
    Step();
    engine::Camera cam = LevelCamera(renderer_->TargetSize());
    renderer_->Clear(engine::Color::Black());
    size_t before = renderer_->ReadPixels().CountDifferent({0, 0, 0, 255});
    lens_->Render(*renderer_, cam, engine_->GetWorld());
    EXPECT_EQ(renderer_->ReadPixels().CountDifferent({0, 0, 0, 255}), before);  // a bare hole: nothing to bend
    // A bright object inside the lens area shows through it.
    auto& quad = engine::SceneObject::Create("Bright", root_).AddComponent<MeshRenderer>();
    quad.mesh = engine::Mesh::Quad({0.8f, 0.8f});
    quad.material.color = engine::Color::White();
    quad.material.renderQueue = kBackgroundQueue;  // the lens shows the background
    renderer_->Clear(engine::Color::Black());
    lens_->Render(*renderer_, cam, engine_->GetWorld());
    EXPECT_GT(renderer_->ReadPixels().CountDifferent({0, 0, 0, 255}), 0u);
}

} // namespace
} // namespace Solvane::test
