// AsyncSemaphore.h: an awaitable counting semaphore, strictly first come, first served.
//
// A release with waiters hands its slot straight to the oldest waiter, which resumes inside
// `Release` (the taken count ends where it was), so no later caller can overtake it. A release
// with nothing taken and nobody waiting is absorbed. Main thread only; no locks. The semaphore
// must outlive its waiters.
#pragma once

#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"

#include <cstdint>
#include <deque>

namespace Zantic::Zanlib {

class AsyncSemaphore {
public:
    // `initialTakenCount` slots held from the start, out of `maxCapacity`.
    AsyncSemaphore(int32_t initialTakenCount, int32_t maxCapacity)
        : takenCount_(initialTakenCount), maxCapacity_(maxCapacity) {}

    // Completes when the caller holds a slot; already complete when a slot is free.
    engine::Task<void> WaitAsync();
    // Gives a slot back, to the oldest waiter if there is one.
    void Release();

    // Slots currently held.
    int32_t TakenCount() const { return takenCount_; }
    // Number of slots.
    int32_t MaxCapacity() const { return maxCapacity_; }
    // Callers waiting for a slot.
    int32_t WaitingCount() const { return static_cast<int32_t>(waitingList_.size()); }

private:
    int32_t takenCount_;                                         // slots currently held
    int32_t maxCapacity_;                                        // number of slots
    std::deque<engine::TaskCompletionSource<void>> waitingList_; // waiting callers, oldest first
};

} // namespace Zantic::Zanlib
