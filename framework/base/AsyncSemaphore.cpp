// AsyncSemaphore.cpp
#include "framework/base/AsyncSemaphore.h"

#include "framework/base/ContractMarkers.h"

namespace Zantic::Zanlib {

engine::Task<void> AsyncSemaphore::WaitAsync() {
    ZAN_MAIN_THREAD_ONLY;
    if (takenCount_ >= maxCapacity_) {
        engine::TaskCompletionSource<void> turn;
        waitingList_.push_back(turn);
        co_await turn.GetTask();
    }
    // A queued caller gets here inside Release: with one slot the count goes from 1 to 2, and
    // Release then brings it back to 1.
    takenCount_ += 1;
}

void AsyncSemaphore::Release() {
    ZAN_MAIN_THREAD_ONLY;
    if (!waitingList_.empty()) {
        engine::TaskCompletionSource<void> oldest = waitingList_.front();
        // Removed before it is resumed, since the waiter may call Release itself.
        waitingList_.pop_front();
        (void)oldest.TrySetResult(); // the waiter takes its slot before we go on
    }
    if (takenCount_ > 0) takenCount_ -= 1;
}

} // namespace Zantic::Zanlib
