// ThreadPool.cpp: the worker threads.
#include "engine/async/ThreadPool.h"

#include <algorithm>

namespace engine {

ThreadPool::ThreadPool(size_t threads) {
    threads = std::max<size_t>(1, threads);
    workers_.reserve(threads);
    for (size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

ThreadPool::~ThreadPool() {
    // Takes over the waiting items so they are destroyed when this local dies, after the joins and
    // with mu_ free. Destroying an item can run other code, such as abandoning a task whose last
    // source copy it held, and that code may call Enqueue, which locks mu_.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
        dropped.swap(queue_);
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
}

ThreadPool& ThreadPool::Shared() {
    // An unknown core count is reported as 0 and gives 2 workers; 16 cores give 4.
    static ThreadPool pool(std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 4));
    return pool;
}

void ThreadPool::Enqueue(std::function<void()> fn) {
    {
        std::lock_guard lock(mu_);
        if (stopping_) return;
        queue_.push_back(std::move(fn));
    }
    wake_.notify_one();
}

bool ThreadPool::IsWorkerThread() const {
    auto self = std::this_thread::get_id();
    return std::any_of(workers_.begin(), workers_.end(), [&](const std::thread& t) { return t.get_id() == self; });
}

void ThreadPool::WorkerLoop() {
    for (;;) {
        std::function<void()> fn;
        {
            std::unique_lock lock(mu_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            fn = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs with mu_ released, so an item may call Enqueue itself. An exception leaving a
        // thread's function would end the process, hence the catch.
        try { fn(); } catch (...) { ReportUnobservedException(std::current_exception()); }
    }
}

} // namespace engine
