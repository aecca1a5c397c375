// Tests of AsyncSemaphore: strict first-come hand-over inside Release.
#include "framework/base/AsyncSemaphore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zantic::Zanlib;
using engine::Task;

namespace {

// Runs up to the wait inside the call, and logs as soon as it has the slot. The name is taken by
// value because the coroutine may still need it after the caller's temporary is gone.
Task<void> Holder(AsyncSemaphore* sem, std::vector<std::string>* log, std::string name) {
    co_await sem->WaitAsync();
    log->push_back(name + " in (taken " + std::to_string(sem->TakenCount()) + ")");
}

TEST(AsyncSemaphoreTest, FreeSlotIsTakenInsideTheCall) {
    AsyncSemaphore sem(0, 1);
    Task<void> t = sem.WaitAsync();
    EXPECT_TRUE(t.IsSucceeded());
    EXPECT_EQ(sem.TakenCount(), 1);
}

// Release resumes the oldest waiter before it gives up its own place. B therefore sees a count of
// 2 for a moment, and the count is back at 1 when Release returns.
TEST(AsyncSemaphoreTest, ReleaseHandsTheSlotToTheOldestWaiterBeforeReturning) {
    AsyncSemaphore sem(0, 1);
    std::vector<std::string> log;
    Holder(&sem, &log, "A");
    Holder(&sem, &log, "B");
    Holder(&sem, &log, "C");
    EXPECT_EQ(log, std::vector<std::string>{"A in (taken 1)"});
    EXPECT_EQ(sem.WaitingCount(), 2);

    sem.Release();
    log.push_back("release 1 returned");
    EXPECT_EQ(sem.TakenCount(), 1);

    // A newcomer arriving now cannot overtake C.
    Task<void> late = sem.WaitAsync();
    // The slot is held by B and C is still queued, so the late caller has to line up behind C.
    EXPECT_FALSE(late.IsCompleted());

    sem.Release();
    EXPECT_EQ(log, (std::vector<std::string>{"A in (taken 1)", "B in (taken 2)", "release 1 returned",
                                             "C in (taken 2)"}));
    EXPECT_FALSE(late.IsCompleted());
    // Four takers need four releases: the first went to B, the second to C, this one goes to the
    // late caller, and the next leaves the count at 0.
    sem.Release();
    EXPECT_TRUE(late.IsSucceeded());
    sem.Release();
    EXPECT_EQ(sem.TakenCount(), 0);
}

// A surplus Release neither pushes the count below 0 nor adds a slot, so the second wait still has
// to queue.
TEST(AsyncSemaphoreTest, ReleaseWithNothingTakenIsAbsorbed) {
    AsyncSemaphore sem(0, 1);
    sem.Release();
    EXPECT_EQ(sem.TakenCount(), 0);
    EXPECT_TRUE(sem.WaitAsync().IsSucceeded());
    Task<void> second = sem.WaitAsync();
    EXPECT_FALSE(second.IsCompleted()) << "still only one slot";
    sem.Release(); // let the waiter finish rather than leave it suspended
    EXPECT_TRUE(second.IsSucceeded());
}

} // namespace
