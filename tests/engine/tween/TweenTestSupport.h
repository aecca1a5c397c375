// TweenTestSupport.h: a fixture that gives every test an empty manager and frame stepping.
#pragma once

#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tweentest {

class TweenFixture : public ::testing::Test {
protected:
    void SetUp() override { engine::TweenManager::Instance().KillAll(); }
    void TearDown() override { engine::TweenManager::Instance().KillAll(); }

    // Advances `frames` updates of `dt` scaled and unscaled seconds.
    static void Step(int frames, float dt) {
        for (int i = 0; i < frames; ++i) engine::TweenManager::Instance().Update(dt, dt);
    }

    std::vector<std::string> log_; // what the callbacks recorded, in order
};

// Linear float tween of a variable, the common case of these tests.
inline engine::Tween Linear(float* v, float end, float duration) {
    auto t = engine::Tweens::To(v, end, duration);
    t.SetEase(engine::Ease::Linear);
    return t;
}

} // namespace tweentest
