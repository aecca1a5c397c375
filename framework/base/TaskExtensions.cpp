// TaskExtensions.cpp
#include "framework/base/TaskExtensions.h"

#include "engine/async/Scheduler.h"
#include "engine/async/TaskCompletionSource.h"

namespace Zantic::Zanlib {

// The handle's wait callback and an optional real-time timer race to settle one shared completion
// source, and once its task completes, a continuation removes the wait registration.
engine::Task<void> TaskExtensions::AsTask(std::shared_ptr<engine::WaitHandle> handle,
                                          std::optional<std::chrono::milliseconds> timeout) {
    if (!handle) throw std::invalid_argument("AsTask needs a wait handle");
    engine::TaskCompletionSource<void> tcs;
    // Completion always lands on the main thread, like every other wait of the frame loop.
    uint64_t id = handle->RegisterWait([tcs] {
        if (engine::MainThread::IsMainThread()) (void)tcs.TrySetResult();
        else engine::MainThread::Post([tcs] { (void)tcs.TrySetResult(); });
    });
    // A zero timeout still starts a timer. The timer keeps running when the handle wins, so its
    // late TrySetCanceled finds the task already settled.
    if (timeout && timeout->count() >= 0) {
        engine::Task<void> timer = engine::DelayRealtime(timeout->count());
        timer.OnCompleted([tcs] { (void)tcs.TrySetCanceled(); });
    }
    if (id != 0) {
        // Held weakly, so a pending task does not prolong the handle's life.
        std::weak_ptr<engine::WaitHandle> weak = handle;
        tcs.GetTask().OnCompleted([weak, id] {
            if (auto h = weak.lock()) h->Unregister(id);
        });
    }
    return tcs.GetTask();
}

} // namespace Zantic::Zanlib
