// WaitHandle.h: a manual-reset event that can be waited on by blocking or by callback.
//
// `Set()` may be called from any thread; it wakes blocked waiters and runs the registered one-shot
// callbacks on the setting thread (a callback registered while set runs at once). Callbacks must
// be short: they usually post to the main thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

class WaitHandle {
public:
    explicit WaitHandle(bool initiallySet = false) : set_(initiallySet) {}
    WaitHandle(const WaitHandle&) = delete;
    WaitHandle& operator=(const WaitHandle&) = delete;

    // Signals the handle; runs and forgets every registered callback.
    void Set() {
        std::vector<std::pair<uint64_t, std::function<void()>>> run;
        {
            std::lock_guard lock(mu_);
            set_ = true;
            run.swap(callbacks_);
        }
        cv_.notify_all();
        for (auto& [id, fn] : run) fn();
    }
    // Back to unsignalled.
    void Reset() {
        std::lock_guard lock(mu_);
        set_ = false;
    }
    // Whether the handle is signalled.
    bool IsSet() const {
        std::lock_guard lock(mu_);
        return set_;
    }
    // Blocks until signalled or `timeout` passes; whether it was signalled.
    bool WaitFor(std::chrono::milliseconds timeout) const {
        std::unique_lock lock(mu_);
        return cv_.wait_for(lock, timeout, [&] { return set_; });
    }
    // Runs `fn` once at the next Set (at once when already set); returns an id for Unregister (0
    // when it already ran).
    uint64_t RegisterWait(std::function<void()> fn) {
        {
            std::lock_guard lock(mu_);
            if (!set_) {
                uint64_t id = ++nextId_;
                callbacks_.emplace_back(id, std::move(fn));
                return id;
            }
        }
        fn();
        return 0;
    }
    // Drops a callback that has not run; whether one was dropped.
    bool Unregister(uint64_t id) {
        std::lock_guard lock(mu_);
        for (auto it = callbacks_.begin(); it != callbacks_.end(); ++it)
            if (it->first == id) { callbacks_.erase(it); return true; }
        return false;
    }

private:
    mutable std::mutex mu_;                 // guards everything below
    mutable std::condition_variable cv_;    // wakes blocked waiters
    bool set_;                              // signalled
    uint64_t nextId_ = 0;                   // last callback id
    std::vector<std::pair<uint64_t, std::function<void()>>> callbacks_; // waiting callbacks
};

} // namespace engine
