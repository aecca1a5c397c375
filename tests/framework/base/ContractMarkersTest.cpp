// The main-thread marker is a real check: a marked operation called from a worker aborts,
// while the thread-safe operations beside it run from any thread.
#include "engine/core/Log.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/RandomUtils.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Zantic::Zanlib::AsyncUtils;
using Zantic::Zanlib::DebugX;

template <typename F> void OnWorker(F f) {
    std::thread worker(f);
    worker.join();
}

class ContractMarkersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!engine::kAssertsEnabled) GTEST_SKIP() << "contract checks are compiled out of this build";
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        engine::Log::SetEchoToStderr(false);
        DebugX::Reset();
        AsyncUtils::InitOnMainThread();  // also records the engine's main thread; marks "MainThreadId"
    }
    void TearDown() override {
        DebugX::Reset();
        engine::Log::SetEchoToStderr(true);
    }
};

TEST_F(ContractMarkersTest, MarkedOperationsAbortOffTheMainThread) {
    DebugX::MarkSet("on.main");  // the main thread passes
    EXPECT_DEATH(
        {
            AsyncUtils::InitOnMainThread();
            OnWorker([] { DebugX::MarkSet("from.worker"); });
        },
        "DebugX\\.cpp:[0-9]+: assertion failed: .* \\(main thread only\\)");
    EXPECT_DEATH(
        {
            AsyncUtils::InitOnMainThread();
            OnWorker([] { (void)Zantic::Zanlib::SharedRandom::Value(); });
        },
        "RandomUtils\\.cpp:[0-9]+: assertion failed");
}

TEST_F(ContractMarkersTest, ThreadSafeOperationsRunFromWorkers) {
    // Profiling sections on workers check marks and log; neither is a main-thread operation.
    OnWorker([] {
        DebugX::AssertSet("MainThreadId");
        DebugX::Log("from a worker");
        (void)DebugX::IsMarkSet("MainThreadId");
    });
    EXPECT_TRUE(DebugX::IsMarkSet("MainThreadId"));
}

} // namespace
