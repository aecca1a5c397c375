// Combinators.h: waiting for several tasks, for the first of several, and with a time-out.
//
// `WhenAll` skips empty tasks, waits for every other one, and then fails with the first failure in
// array order (a cancellation only when nothing failed). `WhenAny` completes with the first task
// to finish. `WithTimeout` gives up waiting after a delay but never stops the inner task: it runs
// on, and a failure it raises later is reported as unobserved.
#pragma once

#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace engine {

// ---------------------------------------------------------------------------------------------
// WhenAll
// ---------------------------------------------------------------------------------------------

// Waits for every non-empty task; the values in array order (a default value for empty entries).
template <typename T>
    requires(!std::is_void_v<T> && std::is_default_constructible_v<T>)
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    std::exception_ptr firstError;
    bool canceled = false;
    std::vector<T> results(tasks.size());
    for (size_t i = 0; i < tasks.size(); ++i) {
        if (!tasks[i].Valid()) continue;
        try {
            results[i] = co_await tasks[i];
        } catch (const TaskCanceledException&) {
            canceled = true;
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
    }
    if (firstError) std::rethrow_exception(firstError);
    if (canceled) throw TaskCanceledException();
    co_return results;
}

// Waits for every non-empty task.
Task<void> WhenAll(std::vector<Task<void>> tasks);

// Calls every non-empty function in order (starting all its tasks), then waits for all of them.
template <typename T> auto WhenAll(std::vector<std::function<Task<T>()>> funcs) {
    std::vector<Task<T>> tasks;
    tasks.reserve(funcs.size());
    for (auto& f : funcs)
        if (f) tasks.push_back(f());
    return WhenAll(std::move(tasks));
}

// A Task<void> that ends as `task` ends (its value dropped).
template <typename T> Task<void> AsVoidTask(Task<T> task) {
    co_await task;
}

// Waits for every given task, of any result types.
template <typename... Ts>
    requires(sizeof...(Ts) > 0)
Task<void> WhenAll(Task<Ts>... tasks) {
    std::vector<Task<void>> all;
    all.reserve(sizeof...(Ts));
    auto add = [&all]<typename U>(Task<U>& t) {
        if (!t.Valid()) all.emplace_back();
        else if constexpr (std::is_void_v<U>) all.push_back(t);
        else all.push_back(AsVoidTask(t));
    };
    (add(tasks), ...);
    return WhenAll(std::move(all));
}

// ---------------------------------------------------------------------------------------------
// WhenAny
// ---------------------------------------------------------------------------------------------

// Completes with the first non-empty task to finish (already finished ones win in array order).
// Fails with std::invalid_argument when there is none.
template <typename T> Task<Task<T>> WhenAny(std::vector<Task<T>> tasks) {
    TaskCompletionSource<Task<T>> tcs;
    bool any = false;
    for (auto& t : tasks) {
        if (!t.Valid()) continue;
        any = true;
        std::weak_ptr<detail::TaskState<T>> weak = t.SharedState();
        t.OnCompleted([tcs, weak] {
            if (auto s = weak.lock()) (void)tcs.TrySetResult(Task<T>(s));
        });
    }
    if (!any) (void)tcs.TrySetException(std::invalid_argument("WhenAny needs at least one task"));
    return tcs.GetTask();
}

// Completes with the index of the first given task to finish.
template <typename... Ts>
    requires(sizeof...(Ts) > 0)
Task<size_t> WhenAnyIndex(Task<Ts>... tasks) {
    TaskCompletionSource<size_t> tcs;
    size_t index = 0;
    auto add = [&]<typename U>(Task<U>& t) {
        size_t mine = index++;
        if (t.Valid()) t.OnCompleted([tcs, mine] { (void)tcs.TrySetResult(mine); });
    };
    (add(tasks), ...);
    return tcs.GetTask();
}

// ---------------------------------------------------------------------------------------------
// WithTimeout
// ---------------------------------------------------------------------------------------------

namespace detail {
// Copies the outcome of `from` into `to`; a failure counts as observed only if it got through.
template <typename T> void ForwardOutcome(TaskState<T>& from, const TaskCompletionSource<T>& to) {
    switch (from.Status()) {
    case TaskStatus::Succeeded:
        if constexpr (std::is_void_v<T>) (void)to.TrySetResult();
        else (void)to.TrySetResult(from.Take());
        break;
    case TaskStatus::Faulted:
        if (to.TrySetException(from.PeekException())) from.MarkObserved();
        break;
    case TaskStatus::Canceled: (void)to.TrySetCanceled(); break;
    case TaskStatus::Pending: break;
    }
}
} // namespace detail

// Ends as `task` ends, or fails with TimeoutException after `ms` milliseconds on `base`'s clock,
// whichever comes first. The inner task is not stopped. A finished task is returned as it is; a
// negative `ms` starts no timer.
template <typename T>
Task<T> WithTimeout(Task<T> task, int64_t ms, TimeBase base = TimeBase::Realtime) {
    if (!task.Valid()) throw std::invalid_argument("WithTimeout needs a task");
    if (task.IsCompleted()) return task;
    TaskCompletionSource<T> tcs;
    std::weak_ptr<detail::TaskState<T>> weak = task.SharedState();
    task.OnCompleted([tcs, weak] {
        if (auto s = weak.lock()) detail::ForwardOutcome(*s, tcs);
    });
    if (ms >= 0) {
        Task<void> timer = Delay(ms, base);
        timer.OnCompleted([tcs] { (void)tcs.TrySetException(TimeoutException()); });
    }
    return tcs.GetTask();
}

} // namespace engine
