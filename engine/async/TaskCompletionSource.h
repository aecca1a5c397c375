// TaskCompletionSource.h: a task completed by hand.
//
// The first Try* call wins; later ones return false and change nothing. Every awaiter of the task
// is resumed synchronously inside the winning call, in the order it began waiting, so code after
// `TrySetResult` runs only once the waiters have run to their next suspension. Copies share one
// task, which makes the source easy to hand to callbacks.
#pragma once

#include "engine/async/Task.h"

#include <exception>
#include <memory>
#include <utility>

namespace engine {

template <typename T = void> class TaskCompletionSource {
public:
    TaskCompletionSource() : state_(std::make_shared<detail::TaskState<T>>()) {}

    // The task this source completes.
    Task<T> GetTask() const { return Task<T>(state_); }

    // Ends the task with a value (void: no argument); false when already complete.
    template <typename... A> [[nodiscard]] bool TrySetResult(A&&... value) const {
        return state_->TrySetResult(detail::Stored<T>(std::forward<A>(value)...));
    }
    // Ends the task with a failure; false when already complete.
    [[nodiscard]] bool TrySetException(std::exception_ptr error) const { return state_->TrySetException(std::move(error)); }
    // Ends the task with a failure made from an exception object; false when already complete.
    template <typename E>
        requires(!std::is_same_v<std::decay_t<E>, std::exception_ptr>)
    [[nodiscard]] bool TrySetException(E&& error) const {
        return state_->TrySetException(std::make_exception_ptr(std::forward<E>(error)));
    }
    // Ends the task as cancelled; false when already complete.
    [[nodiscard]] bool TrySetCanceled() const { return state_->TrySetCanceled(); }
    // Whether the task has been completed.
    bool IsCompleted() const { return state_->IsDone(); }

private:
    std::shared_ptr<detail::TaskState<T>> state_; // shared with every Task handle
};

} // namespace engine
