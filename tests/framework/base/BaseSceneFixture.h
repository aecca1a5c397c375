// BaseSceneFixture.h: a stepping engine on a manual clock for the scene-side helper tests.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <memory>

namespace basetest {

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        clock_ = std::make_shared<engine::ManualClock>(10.0);
        engine::EngineConfig cfg;
        // The engine and the fixture share one clock, so a test can move the engine's time through
        // clock_.
        cfg.clock = clock_;
        cfg.fixedDelta = 1.0 / 60.0;
        engine_ = std::make_unique<engine::Engine>(cfg);
    }
    void TearDown() override {
        // The engine goes first, while echo is still off, so that anything it logs on shutdown
        // stays out of the test output.
        engine_.reset();
        engine::Log::SetEchoToStderr(true);
    }
    engine::World& World() { return engine_->GetWorld(); }

    std::shared_ptr<engine::ManualClock> clock_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace basetest
