// TaskCompletionSource.h: a task completed by hand.
//
// The first Try* call wins; later ones return false and change nothing. Every awaiter of the task
// is resumed synchronously inside the winning call, in the order it began waiting, so code after
// `TrySetResult` runs only once the waiters have run to their next suspension. Copies share one
// task, which makes the source easy to hand to callbacks. When the last copy goes without having
// completed the task, nothing can complete it any more: it is abandoned (Task.h), and the
// coroutines awaiting it are destroyed instead of waiting for ever.
#pragma once

#include "engine/async/Task.h"

#include <exception>
#include <memory>
#include <utility>

namespace engine {

template <typename T = void> class TaskCompletionSource {
public:
    TaskCompletionSource() : source_(std::make_shared<Source>()) {}

    // The task this source completes.
    Task<T> GetTask() const { return Task<T>(source_->state); }

    // Ends the task with a value (void: no argument); false when already complete.
    template <typename... A> [[nodiscard]] bool TrySetResult(A&&... value) const {
        return source_->state->TrySetResult(detail::Stored<T>(std::forward<A>(value)...));
    }
    // Ends the task with a failure; false when already complete.
    [[nodiscard]] bool TrySetException(std::exception_ptr error) const {
        return source_->state->TrySetException(std::move(error));
    }
    // Ends the task with a failure made from an exception object; false when already complete.
    template <typename E>
        requires(!std::is_same_v<std::decay_t<E>, std::exception_ptr>)
    [[nodiscard]] bool TrySetException(E&& error) const {
        return source_->state->TrySetException(std::make_exception_ptr(std::forward<E>(error)));
    }
    // Ends the task as cancelled; false when already complete.
    [[nodiscard]] bool TrySetCanceled() const { return source_->state->TrySetCanceled(); }
    // Whether the task has been completed.
    bool IsCompleted() const { return source_->state->IsDone(); }

private:
    // What the copies share; its end is the end of the last copy.
    struct Source {
        Source() = default;
        Source(const Source&) = delete;
        Source& operator=(const Source&) = delete;
        ~Source() { state->Abandon(); }
        std::shared_ptr<detail::TaskState<T>> state = std::make_shared<detail::TaskState<T>>(); // shared with every Task handle
    };
    std::shared_ptr<Source> source_; // shared by the copies
};

} // namespace engine
