// TaskExtensions.h: adapters between tasks and other waitables.
//
// `AsTask` turns a wait handle into a task that completes on the main thread when the handle is
// signalled, or is cancelled when the time-out passes first (real time, polled per frame).
// `WithTimeout` fails with engine::TimeoutException ("The operation has timed out.") when the
// task takes longer than `timeoutMs`; the task itself runs on, unobserved.
#pragma once

#include "engine/async/Combinators.h"
#include "engine/async/Task.h"
#include "engine/async/WaitHandle.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace Zantic::Zanlib {

class TaskExtensions {
public:
    // `timeoutMs` value that starts no timer.
    static constexpr int32_t NoTimeout = std::numeric_limits<int32_t>::max();

    // Completes when `handle` is signalled; with a `timeout`, cancelled when it passes first.
    // A negative timeout means none.
    static engine::Task<void> AsTask(std::shared_ptr<engine::WaitHandle> handle,
                                     std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    // `task`'s outcome, or a time-out failure after `timeoutMs` (NoTimeout or -1: never). Other
    // negative values fail with std::out_of_range.
    template <typename T> static engine::Task<T> WithTimeout(engine::Task<T> task, int32_t timeoutMs) {
        if (timeoutMs == NoTimeout || timeoutMs == -1) return task;
        if (timeoutMs < -1)
            return engine::Task<T>::FromException(std::make_exception_ptr(
                std::out_of_range("timeoutMs must be -1 or more: " + std::to_string(timeoutMs))));
        return engine::WithTimeout(std::move(task), timeoutMs, engine::TimeBase::Realtime);
    }
};

} // namespace Zantic::Zanlib
