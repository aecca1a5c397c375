// AsyncSemaphore.cpp
#include "framework/base/AsyncSemaphore.h"

namespace Zantic::Zanlib {

engine::Task<void> AsyncSemaphore::WaitAsync() {
    if (takenCount_ >= maxCapacity_) {
        engine::TaskCompletionSource<void> turn;
        waitingList_.push_back(turn);
        co_await turn.GetTask();
    }
    takenCount_ += 1;
}

void AsyncSemaphore::Release() {
    if (!waitingList_.empty()) {
        engine::TaskCompletionSource<void> oldest = waitingList_.front();
        waitingList_.pop_front();
        oldest.TrySetResult(); // the waiter takes its slot before we go on
    }
    if (takenCount_ > 0) takenCount_ -= 1;
}

} // namespace Zantic::Zanlib
