// ThreadPool.h: a small fixed pool of worker threads, and the ways to use it from tasks.
//
// Workers run only self-contained work (parsing, file writes, request bodies). Results come back
// to the main thread: `RunOnPool` completes its task from the main thread's next frame, so the
// awaiting code never runs on a worker. `SwitchToThreadPool()` always queues, never continues
// inline; pair it with `SwitchToMainThread()` before touching shared state.
#pragma once

#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"

#include <condition_variable>
#include <coroutine>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Pool
// ---------------------------------------------------------------------------------------------

class ThreadPool {
public:
    // Starts `threads` workers (at least one).
    explicit ThreadPool(size_t threads);
    // Stops the workers after their current item; items not yet started are dropped.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // The process-wide pool (2 to 4 workers, by hardware).
    static ThreadPool& Shared();

    // Queues `fn` for a worker (thread-safe). A throwing item is reported, not propagated.
    void Enqueue(std::function<void()> fn);
    // Number of workers.
    size_t ThreadCount() const { return workers_.size(); }
    // Whether the calling thread is one of this pool's workers.
    bool IsWorkerThread() const;

private:
    void WorkerLoop();

    mutable std::mutex mu_;                 // guards the queue and the stop flag
    std::condition_variable wake_;          // signalled on Enqueue and stop
    std::deque<std::function<void()>> queue_; // waiting items, first in first out
    bool stopping_ = false;                 // set by the destructor
    std::vector<std::thread> workers_;      // the threads
};

// ---------------------------------------------------------------------------------------------
// Task helpers
// ---------------------------------------------------------------------------------------------

// `co_await SwitchToThreadPool()` continues on a worker of the shared pool; always queues.
struct ThreadPoolAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { ThreadPool::Shared().Enqueue(detail::OwnedResume(h)); }
    void await_resume() const noexcept {}
};
inline ThreadPoolAwaiter SwitchToThreadPool() { return {}; }

// Runs `fn` on a worker of `pool`; the task completes with its value or its failure (the same
// exception object) on the main thread, at the frame after `fn` returns.
template <typename F> auto RunOnPool(F fn, ThreadPool& pool = ThreadPool::Shared())
    -> Task<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    TaskCompletionSource<R> tcs;
    auto job = std::make_shared<F>(std::move(fn));
    pool.Enqueue([tcs, job] {
        try {
            if constexpr (std::is_void_v<R>) {
                (*job)();
                MainThread::Post([tcs] { (void)tcs.TrySetResult(); });
            } else {
                auto value = std::make_shared<std::optional<R>>((*job)());
                MainThread::Post([tcs, value] { (void)tcs.TrySetResult(std::move(**value)); });
            }
        } catch (...) {
            auto error = std::current_exception();
            MainThread::Post([tcs, error] { (void)tcs.TrySetException(error); });
        }
    });
    return tcs.GetTask();
}

} // namespace engine
