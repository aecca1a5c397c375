// Contract checks: a failure names file, line, expression and message and aborts; the
// main-thread check holds on the recorded main thread and fails on any other.
#include "engine/async/Assert.h"
#include "engine/async/Scheduler.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class AssertTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!engine::kAssertsEnabled) GTEST_SKIP() << "contract checks are compiled out of this build";
        // The test program runs workers (thread pool): fork-only death tests are unsafe then.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(AssertTest, HoldingCheckEvaluatesItsExpressionOnce) {
    int evaluated = 0;
    ENGINE_ASSERT(++evaluated == 1);
    ENGINE_ASSERT_MSG(evaluated == 1, "counted once");
    EXPECT_EQ(evaluated, 1);
}

TEST_F(AssertTest, FailedCheckNamesFileLineExpressionAndMessageAndAborts) {
    const int handles = 0;
    EXPECT_DEATH(ENGINE_ASSERT_MSG(handles > 0, "no live handle"),
                 "AssertTest\\.cpp:[0-9]+: assertion failed: handles > 0 \\(no live handle\\)");
    EXPECT_DEATH(ENGINE_ASSERT(handles == 1), "assertion failed: handles == 1");
}

TEST_F(AssertTest, MainThreadCheckFailsOnlyOffTheRecordedThread) {
    engine::MainThread::Init();
    ENGINE_ASSERT_MAIN_THREAD();  // this thread is the main thread
    EXPECT_DEATH(
        {
            engine::MainThread::Init();
            std::thread worker([] { ENGINE_ASSERT_MAIN_THREAD(); });
            worker.join();
        },
        "assertion failed: .*OnMainThreadOrUnknown\\(\\) \\(main thread only\\)");
}

TEST_F(AssertTest, MainThreadCheckPassesWhileNoThreadIsRecorded) {
    // A child process started for this case alone has recorded no main thread yet.
    EXPECT_EXIT(
        {
            if (engine::MainThread::IsInitialized()) std::exit(3);
            std::thread worker([] { ENGINE_ASSERT_MAIN_THREAD(); });
            worker.join();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
