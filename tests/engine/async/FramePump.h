// FramePump.h: drives the main scheduler frame by frame with hand-made times, and collects
// unobserved task failures, for the async tests.
#pragma once

#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <mutex>
#include <vector>

namespace asynctest {

// Test fixture: a clean scheduler, this thread as the main thread, a recording failure handler.
class AsyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Scheduler::Main().Reset();
        engine::MainThread::Init();
        engine::SetUnobservedExceptionHandler([this](std::exception_ptr e) {
            std::lock_guard lock(mu_);
            unobserved_.push_back(e);
        });
    }
    void TearDown() override {
        engine::Scheduler::Main().Reset();
        engine::SetUnobservedExceptionHandler({});
    }

    // Runs one frame, advancing real time by `realDt` and scaled time by `realDt * scale`.
    void Step(double realDt = 1.0 / 60.0, float scale = 1.0f) {
        time_.frame += 1;
        time_.realTime += realDt;
        time_.scaledTime += realDt * scale;
        time_.timeScale = scale;
        engine::Scheduler::Main().RunFrame(time_);
    }
    // Runs frames until `done()` holds, waiting for worker posts between frames; false if it never
    // held within a generous bound (so a hang fails instead of blocking the run).
    template <typename Pred> bool PumpUntil(Pred done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            engine::Scheduler::Main().WaitForPosted(std::chrono::milliseconds(50));
            Step();
        }
        return done();
    }
    // Unobserved failures seen so far.
    std::vector<std::exception_ptr> Unobserved() {
        std::lock_guard lock(mu_);
        return unobserved_;
    }

    engine::FrameTime time_; // time of the last stepped frame

private:
    std::mutex mu_;
    std::vector<std::exception_ptr> unobserved_;
};

} // namespace asynctest
