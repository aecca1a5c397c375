// OffscreenViewFixture.h: a level view drawn offscreen on the GL backend (360 x 640) with the
// level camera, for tests that check the looks in pixels. The background script is removed, so
// beams and pieces are measured over the plain board colour. DUMP_LOOKS=<prefix> also saves each
// drawn frame as <prefix><n>.png, to look at by eye.
#pragma once

#include "game/board/Config.h"
#include "game/look/Background.h"
#include "game/look/LevelView.h"
#include "tests/game/level/TraceFixture.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace Solvane::test {

class OffscreenViewFixture : public ::testing::Test {
protected:
    static constexpr int kW = 360, kH = 640;

    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::RenderPipeline::Reset();
        ResetGameConf();
        auto made = engine::Renderer::CreateOffscreen(kW, kH, {engine::RenderBackendKind::OpenGL});
        ASSERT_TRUE(made.renderer) << made.error;
        renderer_ = std::move(made.renderer);
        NewView();
        cam_ = LevelCamera(renderer_->TargetSize());
    }
    void TearDown() override {
        view_.reset();
        engine::RenderPipeline::Reset();
        ResetGameConf();
        engine::Log::SetEchoToStderr(true);
    }
    // A fresh level view, without the background's grid or picture.
    void NewView() {
        view_.reset();
        view_ = std::make_unique<LevelView>(DefaultTemplatesFolder());
        if (BackgroundScript* bg = BackgroundScript::Instance.Get()) engine::Destroy(&bg->Owner());
    }
    // The frame as drawn now.
    engine::Image Draw() {
        view_->Render(*renderer_);
        if (const char* dump = std::getenv("DUMP_LOOKS")) (void)renderer_->Screenshot(std::string(dump) + std::to_string(shots_++) + ".png");
        return renderer_->ReadPixels();
    }
    // The pixel a world point lands on.
    engine::Vec2 Pixel(engine::Vec3 world) const { return cam_.WorldToScreen(world, renderer_->TargetSize())->pixel; }
    // The colour showing a point of the plane at depth z (0: the pieces' plane).
    engine::Rgba8 At(const engine::Image& img, engine::Vec2 world, float z = 0) const {
        const engine::Vec2 p = Pixel({world.x, world.y, z});
        return img.At(int(std::lround(p.x)), int(std::lround(p.y)));
    }
    static int Sum(engine::Rgba8 p) { return int(p.r) + int(p.g) + int(p.b); }

    std::unique_ptr<engine::Renderer> renderer_;
    std::unique_ptr<LevelView> view_;
    engine::Camera cam_;
    int shots_ = 0;  // frames saved for DUMP_LOOKS
};

} // namespace Solvane::test
