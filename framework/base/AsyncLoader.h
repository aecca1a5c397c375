// AsyncLoader.h: a lazy loader that runs an asynchronous getter at most once.
//
// The first caller runs the getter behind a one-slot gate; everyone else waits at the gate and
// then finds the outcome. The value or the failure is kept for good (no retry): every later caller
// gets the same value, or the same exception object, at once. Main thread only; the loader must
// outlive the calls it serves.
#pragma once

#include "engine/async/Task.h"
#include "framework/base/AsyncSemaphore.h"
#include "framework/base/ContractMarkers.h"

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace Zantic::Zanlib {

// Where RequestValue reports a failure thrown at once by starting the load (analytics plugs in
// here; the default does nothing). `place` is "async_loader".
struct AsyncLoaderReporting {
    static inline std::function<void(std::exception_ptr, const std::string& place)> reportException;
};

template <typename T> class AsyncLoader {
public:
    // The outcome of one call, as a record.
    struct Result {
        T Value{};                        // the value, when the load succeeded
        std::exception_ptr ThrownException; // the failure, when the load failed
        bool IsFirstRead = false;         // true only for the call that ran the getter
    };

    // Stores the getter; runs nothing.
    explicit AsyncLoader(std::function<engine::Task<T>()> asyncGetterTask)
        : asyncGetterTask_(std::move(asyncGetterTask)) {}
    AsyncLoader(const AsyncLoader&) = delete;
    AsyncLoader& operator=(const AsyncLoader&) = delete;

    // The getter has run to its end, with a value or a failure.
    bool IsLoadComplete() const { return isLoadComplete_; }

    // The value, loading it first if needed; fails with the load's failure.
    engine::Task<T> WaitForValue() {
        ZAN_MAIN_THREAD_ONLY;
        if (isLoadComplete_) co_return Stored();
        Result r = co_await WaitForResult();
        if (r.ThrownException) std::rethrow_exception(r.ThrownException);
        co_return std::move(r.Value);
    }

    // The same outcome as a record; never fails for a failed load.
    engine::Task<Result> WaitForResult() {
        ZAN_MAIN_THREAD_ONLY;
        if (isLoadComplete_) co_return StoredResult();
        co_await gate_.WaitAsync();
        if (isLoadComplete_) {
            gate_.Release();
            co_return StoredResult();
        }
        Result r;
        r.IsFirstRead = true;
        try {
            if (!asyncGetterTask_) throw std::invalid_argument("AsyncLoader has no getter");
            r.Value = co_await asyncGetterTask_();
            value_ = r.Value;
        } catch (...) {
            exception_ = std::current_exception();
            r.ThrownException = exception_;
        }
        isLoadComplete_ = true;
        gate_.Release(); // resumes the next caller at the gate, which finds the outcome
        co_return r;
    }

    // Starts WaitForValue without awaiting it. A load failure stays in the loader for later callers.
    void RequestValue() {
        ZAN_MAIN_THREAD_ONLY;
        try {
            engine::Task<T> t = WaitForValue();
            // The failure is kept for later callers; the dropped task is not an unobserved one.
            std::weak_ptr<typename engine::Task<T>::State> weak = t.SharedState();
            t.OnCompleted([weak] {
                if (auto s = weak.lock()) s->MarkObserved();
            });
        } catch (...) {
            if (AsyncLoaderReporting::reportException)
                AsyncLoaderReporting::reportException(std::current_exception(), "async_loader");
        }
    }

private:
    // The kept outcome: the value, or the kept failure thrown.
    T Stored() const {
        if (exception_) std::rethrow_exception(exception_);
        return value_;
    }
    Result StoredResult() const {
        Result r;
        if (exception_) r.ThrownException = exception_;
        else r.Value = value_;
        return r;
    }

    std::function<engine::Task<T>()> asyncGetterTask_; // run at most once
    AsyncSemaphore gate_{0, 1};                        // one caller at a time in the loading step
    bool isLoadComplete_ = false;                      // the getter has ended
    T value_{};                                        // the loaded value
    std::exception_ptr exception_;                     // the getter's failure, kept for good
};

} // namespace Zantic::Zanlib
