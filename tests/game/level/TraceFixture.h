// TraceFixture.h: a headless level for tracer tests: an engine stepping at 60 frames per
// second on a manual clock, the shipped piece templates, and helpers to place pieces.
#pragma once

#include "game/board/BoardComponents.h"
#include "game/board/Config.h"
#include "game/board/Lines2.h"
#include "game/level/LevelSerializer.h"
#include "game/level/LevelTrace.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Solvane::test {

// One piece of a test board.
struct Piece {
    std::string code;     // item code
    float x = 0, y = 0;   // world position
    float rot = 0;        // degrees
    float sx = 0, sy = 0; // scale (0: template scale)
    int color = -99;      // colour id (-99: none)
};

// A level file (plain envelope) holding the pieces, uids "u0", "u1", ...
inline std::string LevelJson(const std::vector<Piece>& pieces) {
    engine::Json items = engine::Json::array();
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        engine::Json it = {{"id", p.code}, {"uid", "u" + std::to_string(i) + "x"}, {"world_x", p.x},
                           {"world_y", p.y}, {"z_rotation", p.rot}};
        it["scale_x"] = p.sx != 0 ? engine::Json(p.sx) : engine::Json(nullptr);
        it["scale_y"] = p.sy != 0 ? engine::Json(p.sy) : engine::Json(nullptr);
        it["color_id"] = p.color != -99 ? engine::Json(p.color) : engine::Json(nullptr);
        items.push_back(it);
    }
    return engine::Json{{"system_name", "solvane"}, {"level_data", {{"items", items}, {"record", nullptr}}}}.dump();
}

class TraceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        RegisterBoardComponents();
        ResetGameConf();
        engine::EngineConfig config;
        config.clock = std::make_shared<engine::ManualClock>();
        config.fixedDelta = 1.0 / 60.0;
        engine_ = std::make_unique<engine::Engine>(config);
        ResetLightState();
        serializer_ = std::make_unique<LevelSerializer>(DefaultTemplatesFolder());
        root_ = &engine::SceneObject::Create("Board");
    }
    void TearDown() override {
        engine_.reset();
        ResetLightState();
        ResetGameConf();
        engine::Log::SetEchoToStderr(true);
    }

    // Builds the pieces; returns them in order.
    std::vector<engine::SceneObject*> Build(const std::vector<Piece>& pieces) {
        return serializer_->Deserialize(LevelJson(pieces), root_, false, true);
    }
    void Step(int frames = 1) { engine_->RunFrames(frames); }
    const std::vector<LineObj>& Lines() const { return Lines2::Lines(); }

    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<LevelSerializer> serializer_;
    engine::SceneObject* root_ = nullptr;
};

} // namespace Solvane::test
