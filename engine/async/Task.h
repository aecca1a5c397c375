// Task.h: hot-started C++20 coroutine tasks with shared state.
//
// A function returning `Task<T>` that contains `co_await`/`co_return` is a coroutine. It starts at
// once and runs synchronously up to its first real suspension; awaiting a task that is already
// complete continues inline. The result (a value, an exception or a cancellation) lives in a
// reference-counted state shared by every `Task` copy and by the running coroutine, so a task that
// nobody holds keeps running and finishes on its own ("fire and forget").
//
// Failures are carried as `std::exception_ptr` and rethrown as the same object. Throwing
// `TaskCanceledException` out of a coroutine ends it as cancelled instead of faulted. A faulted
// task whose failure was never read (awaited, `Result()` or `Exception()`) is reported to the
// unobserved-exception handler when its last reference goes away; it never terminates the program.
//
// Continuations run on the thread that completes the task, synchronously inside the completing
// call, in the order they were added. Frame-loop code keeps everything on the main thread (see
// Scheduler.h and ThreadPool.h).
//
// A suspended coroutine is owned by whatever will resume it (a posted callback, a timer, the
// continuation list of the task it awaits). When that owner is dropped unrun (a scheduler reset,
// a pool that stops, a task that can no longer complete because its coroutine was destroyed or
// every source of it is gone), the coroutine is destroyed with it, and so is every coroutine that
// awaited it: nothing stays suspended for ever holding memory. Their tasks stay pending.
//
// Pitfall: a lambda that is itself a coroutine keeps its captures in the lambda object, not in the
// coroutine frame. When the lambda object dies (a temporary, a dropped std::function) while the
// coroutine is suspended, the captures dangle. Prefer free or member functions that take their
// inputs as by-value parameters: parameters are copied into the frame.
#pragma once

#include <atomic>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Status and exceptions
// ---------------------------------------------------------------------------------------------

// Where a task stands. Every state other than Pending is final.
enum class TaskStatus { Pending, Succeeded, Faulted, Canceled };

// Thrown when a cancelled task is awaited or read; thrown out of a coroutine it cancels the task.
class TaskCanceledException : public std::runtime_error {
public:
    TaskCanceledException() : std::runtime_error("A task was canceled.") {}
};

// Thrown by time-outs (see Combinators.h).
class TimeoutException : public std::runtime_error {
public:
    TimeoutException() : std::runtime_error("The operation has timed out.") {}
    explicit TimeoutException(const std::string& message) : std::runtime_error(message) {}
};

// Receives the failure of a task that faulted and was never observed.
using UnobservedExceptionHandler = std::function<void(std::exception_ptr)>;
// Replaces the handler (thread-safe); an empty function restores the default, which writes to stderr.
void SetUnobservedExceptionHandler(UnobservedExceptionHandler handler);
// Sends a failure to the current handler; never throws. Also used for failing posted callbacks.
void ReportUnobservedException(std::exception_ptr error) noexcept;
// Text of an exception_ptr's what(), or a placeholder for non-std exceptions.
std::string DescribeException(const std::exception_ptr& error);

template <typename T = void> class Task;

namespace detail {

// ---------------------------------------------------------------------------------------------
// Resuming a suspended coroutine
// ---------------------------------------------------------------------------------------------

// The callback that resumes a suspended coroutine, owning its frame until then: when the last
// copy is dropped without having run, the frame is destroyed. Copies share one frame.
class OwnedResume {
public:
    explicit OwnedResume(std::coroutine_handle<> h) : holder_(std::make_shared<Holder>(h)) {}
    // Resumes the coroutine; later calls do nothing.
    void operator()() const {
        if (auto h = std::exchange(holder_->handle, {})) h.resume();
    }
    // Gives up the frame without resuming it: the coroutine goes on by other means.
    void Release() const { holder_->handle = {}; }

private:
    struct Holder {
        explicit Holder(std::coroutine_handle<> h) : handle(h) {}
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
        ~Holder() {
            if (handle) handle.destroy();
        }
        std::coroutine_handle<> handle; // null once resumed or released
    };
    std::shared_ptr<Holder> holder_; // shared by the copies
};

// ---------------------------------------------------------------------------------------------
// Shared state
// ---------------------------------------------------------------------------------------------

// Storage type of a result: void becomes an empty placeholder.
template <typename T> using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// The part of a task's state that does not depend on the result type.
class TaskStateBase {
public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    // Reports an unobserved failure.
    ~TaskStateBase() {
        if (status_.load(std::memory_order_acquire) == TaskStatus::Faulted &&
            !observed_.load(std::memory_order_acquire))
            ReportUnobservedException(error_);
    }

    // Current status (acquire: a final status makes the result visible).
    TaskStatus Status() const { return status_.load(std::memory_order_acquire); }
    // Whether the task reached a final state.
    bool IsDone() const { return Status() != TaskStatus::Pending; }
    // Marks the failure as seen, so it is not reported as unobserved.
    void MarkObserved() { observed_.store(true, std::memory_order_release); }
    // The failure, if faulted (does not mark it observed).
    std::exception_ptr PeekException() const { return IsDone() ? error_ : nullptr; }

    // Adds a continuation unless already complete. Returns false (and keeps nothing) when complete,
    // so the caller continues inline.
    [[nodiscard]] bool AddContinuation(std::function<void()> fn) {
        std::lock_guard lock(mu_);
        if (status_.load(std::memory_order_relaxed) != TaskStatus::Pending) return false;
        continuations_.push_back(std::move(fn));
        return true;
    }
    // Runs `fn` once complete: inline when already complete, else inside the completing call.
    void OnCompleted(std::function<void()> fn) {
        if (!AddContinuation(fn)) fn();
    }
    // Ends the task as faulted; false when already complete.
    [[nodiscard]] bool TrySetException(std::exception_ptr error) {
        if (!error) error = std::make_exception_ptr(std::invalid_argument("null exception"));
        return Finish(TaskStatus::Faulted, [&] { error_ = std::move(error); });
    }
    // Ends the task as cancelled; false when already complete.
    [[nodiscard]] bool TrySetCanceled() {
        return Finish(TaskStatus::Canceled, [] {});
    }
    // Nothing can complete the task any more (its coroutine was destroyed, or every source of it
    // is gone): the waiting code is dropped unrun, which destroys the coroutines awaiting it. The
    // task stays pending. Does nothing once complete.
    void Abandon() {
        std::vector<std::function<void()>> dropped;
        {
            std::lock_guard lock(mu_);
            if (status_.load(std::memory_order_relaxed) != TaskStatus::Pending) return;
            dropped.swap(continuations_);
        }
        // Destroyed here, outside the lock: a dropped coroutine may hold this state.
    }

protected:
    // Under the lock: if pending, writes the result, publishes `status`, then (unlocked) resumes
    // every continuation in order.
    template <typename Write> bool Finish(TaskStatus status, Write&& write) {
        std::vector<std::function<void()>> run;
        {
            std::lock_guard lock(mu_);
            if (status_.load(std::memory_order_relaxed) != TaskStatus::Pending) return false;
            write();
            status_.store(status, std::memory_order_release);
            run.swap(continuations_);
        }
        for (auto& fn : run) {
            try { fn(); } catch (...) { ReportUnobservedException(std::current_exception()); }
        }
        return true;
    }
    // Throws the failure or the cancellation, marking it observed.
    void ThrowIfNotSucceeded() {
        switch (Status()) {
        case TaskStatus::Pending: throw std::logic_error("the task has not completed yet");
        case TaskStatus::Faulted: MarkObserved(); std::rethrow_exception(error_);
        case TaskStatus::Canceled: throw TaskCanceledException();
        case TaskStatus::Succeeded: return;
        }
    }

    std::mutex mu_;                                   // guards the continuations and the result write
    std::atomic<TaskStatus> status_{TaskStatus::Pending}; // published last
    std::atomic<bool> observed_{false};               // the failure has been read
    std::exception_ptr error_;                        // set when faulted
    std::vector<std::function<void()>> continuations_; // waiting code, in arrival order
};

// The state shared by a task's handles, its coroutine or its completion source.
template <typename T> class TaskState : public TaskStateBase {
public:
    // Ends the task with a value; false when already complete.
    [[nodiscard]] bool TrySetResult(Stored<T> value) {
        return Finish(TaskStatus::Succeeded, [&] { value_.emplace(std::move(value)); });
    }
    // The value; throws the failure or the cancellation.
    const Stored<T>& Get() {
        ThrowIfNotSucceeded();
        return *value_;
    }
    // The value for an awaiter: a copy, or a move for move-only types (which may be awaited once).
    Stored<T> Take() {
        ThrowIfNotSucceeded();
        if constexpr (std::is_copy_constructible_v<Stored<T>>) return *value_;
        else return std::move(*value_);
    }

private:
    std::optional<Stored<T>> value_; // set when succeeded
};

// ---------------------------------------------------------------------------------------------
// Coroutine promise
// ---------------------------------------------------------------------------------------------

// Task coroutine frames alive in the process (made and not yet destroyed).
inline std::atomic<size_t> gLiveTaskFrames{0};

template <typename T> class TaskPromiseBase {
public:
    TaskPromiseBase() { gLiveTaskFrames.fetch_add(1, std::memory_order_relaxed); }
    TaskPromiseBase(const TaskPromiseBase&) = delete;
    TaskPromiseBase& operator=(const TaskPromiseBase&) = delete;
    // A frame destroyed while suspended never completes its task: its awaiters go with it.
    ~TaskPromiseBase() {
        if (state_) state_->Abandon();
        gLiveTaskFrames.fetch_sub(1, std::memory_order_relaxed);
    }

    // Hot start: the body runs inside the call.
    std::suspend_never initial_suspend() noexcept { return {}; }

    // Publishes the outcome (resuming awaiters inline), then frees the frame.
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename P> void await_suspend(std::coroutine_handle<P> h) noexcept {
            P& p = h.promise();
            auto state = std::move(p.state_);
            if (p.canceled_) (void)state->TrySetCanceled();
            else if (p.error_) (void)state->TrySetException(std::move(p.error_));
            else (void)state->TrySetResult(std::move(*p.value_));
            h.destroy();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    // A cancellation ends the task as cancelled; anything else faults it.
    void unhandled_exception() noexcept {
        try { throw; }
        catch (const TaskCanceledException&) { canceled_ = true; }
        catch (...) { error_ = std::current_exception(); }
    }

protected:
    std::shared_ptr<TaskState<T>> state_ = std::make_shared<TaskState<T>>(); // shared with the Task
    std::optional<Stored<T>> value_;   // the co_return value
    std::exception_ptr error_;         // the escaping failure
    bool canceled_ = false;            // a cancellation escaped
};

template <typename T> class TaskPromise : public TaskPromiseBase<T> {
public:
    Task<T> get_return_object();
    template <typename U> void return_value(U&& v) { this->value_.emplace(std::forward<U>(v)); }
};

template <> class TaskPromise<void> : public TaskPromiseBase<void> {
public:
    Task<void> get_return_object();
    void return_void() { this->value_.emplace(); }
};

} // namespace detail

// ---------------------------------------------------------------------------------------------
// Task
// ---------------------------------------------------------------------------------------------

// A handle to a running or finished piece of work. Cheap to copy; default-constructed is empty.
template <typename T> class Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using State = detail::TaskState<T>;
    using ValueType = T;

    Task() = default;
    explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

    // A task that already succeeded with `value` (for void: no argument).
    template <typename... A> static Task FromResult(A&&... value) {
        auto s = std::make_shared<State>();
        (void)s->TrySetResult(detail::Stored<T>(std::forward<A>(value)...));
        return Task(std::move(s));
    }
    // A task that already failed with `error`.
    static Task FromException(std::exception_ptr error) {
        auto s = std::make_shared<State>();
        (void)s->TrySetException(std::move(error));
        return Task(std::move(s));
    }
    // A task that is already cancelled.
    static Task Canceled() {
        auto s = std::make_shared<State>();
        (void)s->TrySetCanceled();
        return Task(std::move(s));
    }

    // Whether this handle refers to a task.
    bool Valid() const { return state_ != nullptr; }
    explicit operator bool() const { return Valid(); }
    // Status; an empty handle reads as Pending.
    TaskStatus Status() const { return state_ ? state_->Status() : TaskStatus::Pending; }
    // Finished in any way (succeeded, faulted or cancelled).
    bool IsCompleted() const { return state_ && state_->IsDone(); }
    // Finished with a value.
    bool IsSucceeded() const { return Status() == TaskStatus::Succeeded; }
    // Finished with a failure.
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    // Finished as cancelled.
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }

    // The value (void: nothing); rethrows the failure, throws TaskCanceledException when cancelled
    // and std::logic_error when still pending or empty.
    decltype(auto) Result() const {
        if (!state_) throw std::logic_error("empty task");
        if constexpr (std::is_void_v<T>) state_->Get();
        else return static_cast<const T&>(state_->Get());
    }
    // The failure of a faulted task (marks it observed), else null.
    std::exception_ptr Exception() const {
        if (!state_ || !IsFaulted()) return nullptr;
        state_->MarkObserved();
        return state_->PeekException();
    }
    // Runs `fn` when the task finishes: inline when already finished.
    void OnCompleted(std::function<void()> fn) const {
        if (!state_) throw std::logic_error("empty task");
        state_->OnCompleted(std::move(fn));
    }
    // The shared state (for adapters).
    const std::shared_ptr<State>& SharedState() const { return state_; }

    // co_await support: continues inline when complete, else inside the completing call.
    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const {
            if (!state) throw std::logic_error("awaited an empty task");
            return state->IsDone();
        }
        bool await_suspend(std::coroutine_handle<> h) const {
            detail::OwnedResume resume(h);
            if (state->AddContinuation(resume)) return true;
            resume.Release();  // already complete: the coroutine continues at once
            return false;
        }
        T await_resume() const {
            if constexpr (std::is_void_v<T>) state->Get();
            else return state->Take();
        }
    };
    Awaiter operator co_await() const { return Awaiter{state_}; }

private:
    std::shared_ptr<State> state_; // null for an empty handle
};

// An already succeeded Task<void>.
inline Task<void> CompletedTask() { return Task<void>::FromResult(); }

// Task coroutine frames alive now: running, suspended, or not yet freed (tests, diagnostics; a
// count that only grows shows frames left suspended with nothing to resume them).
inline size_t LiveTaskFrames() { return detail::gLiveTaskFrames.load(std::memory_order_relaxed); }

namespace detail {
template <typename T> Task<T> TaskPromise<T>::get_return_object() { return Task<T>(this->state_); }
inline Task<void> TaskPromise<void>::get_return_object() { return Task<void>(this->state_); }
} // namespace detail

} // namespace engine
