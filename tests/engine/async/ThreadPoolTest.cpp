// Tests of the thread pool and the thread switches, on real threads with frames pumped here.
#include "engine/async/ThreadPool.h"
#include "tests/engine/async/FramePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace engine;

namespace {

class ThreadPoolTest : public asynctest::AsyncTest {};

// Where a coroutine ran at each hop. Asked of the scheduler and the pool, never read inline with
// std::this_thread::get_id(): that is pthread_self(), which glibc declares const, so clang may
// merge the reads on both sides of a suspension point into one and report the first thread for
// all three hops. The out-of-line queries are read afresh after each resumption.
struct Where {
    bool main = false, worker = false;
};
struct Hops {
    Where start, onPool, back;
    uint64_t frameBack = 0;
};

Where Here() { return {MainThread::IsMainThread(), ThreadPool::Shared().IsWorkerThread()}; }

Task<int> HopToPoolAndBack(Hops* hops) {
    hops->start = Here();
    co_await SwitchToThreadPool();
    hops->onPool = Here();
    int value = 40 + 2; // the worker's share
    co_await SwitchToMainThread();
    hops->back = Here();
    hops->frameBack = Scheduler::Main().Now().frame;
    co_return value;
}

TEST_F(ThreadPoolTest, SwitchingToThePoolAlwaysLeavesAndSwitchingBackLandsOnMainInAFrame) {
    Hops hops;
    Task<int> t = HopToPoolAndBack(&hops);
    ASSERT_TRUE(PumpUntil([&] { return t.IsCompleted(); }));
    EXPECT_EQ(t.Result(), 42);
    EXPECT_TRUE(hops.start.main);
    EXPECT_FALSE(hops.start.worker);
    EXPECT_FALSE(hops.onPool.main);
    EXPECT_TRUE(hops.onPool.worker);
    EXPECT_TRUE(hops.back.main);
    EXPECT_FALSE(hops.back.worker);
    EXPECT_GE(hops.frameBack, 1u) << "resumed by a frame, not inline on the worker";
}

TEST_F(ThreadPoolTest, RunOnPoolCompletesOnTheMainThreadWithTheValue) {
    std::atomic<bool> onWorker{false};
    Task<int> t = RunOnPool([&] {
        onWorker = ThreadPool::Shared().IsWorkerThread();
        return 5;
    });
    std::thread::id resumedOn;
    t.OnCompleted([&] { resumedOn = std::this_thread::get_id(); });
    ASSERT_TRUE(PumpUntil([&] { return t.IsCompleted(); }));
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
    EXPECT_EQ(t.Result(), 5);
}

TEST_F(ThreadPoolTest, RunOnPoolCarriesTheWorkersException) {
    Task<void> t = RunOnPool([] { throw std::invalid_argument("bad input"); });
    ASSERT_TRUE(PumpUntil([&] { return t.IsCompleted(); }));
    ASSERT_TRUE(t.IsFaulted());
    EXPECT_THROW(t.Result(), std::invalid_argument);
}

TEST_F(ThreadPoolTest, ManyJobsOnASmallPoolAllComplete) {
    ThreadPool pool(2);
    std::vector<Task<int>> tasks;
    for (int i = 0; i < 50; ++i) tasks.push_back(RunOnPool([i] { return i * i; }, pool));
    ASSERT_TRUE(PumpUntil([&] {
        for (auto& t : tasks) if (!t.IsCompleted()) return false;
        return true;
    }));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(tasks[i].Result(), i * i);
}

TEST_F(ThreadPoolTest, PostFromAWorkerRunsAtTheNextFrameOnMain) {
    std::thread::id ranOn;
    std::thread worker([&] {
        EXPECT_FALSE(MainThread::IsMainThread());
        MainThread::Post([&] { ranOn = std::this_thread::get_id(); });
    });
    worker.join();
    EXPECT_EQ(ranOn, std::thread::id());
    Step();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

} // namespace
