// GameEventsLoop.h: a serial queue of asynchronous game operations and popups.
//
// Operations are queued with a name and a relevance time-out (seconds; 0 or less: none). A pump
// runs them one at a time in queue order; an operation that waited longer than its time-out is
// dropped without running (warning "Game Event '<name>' timed out"). Each queued operation is a
// GameLoopEvent whose start and end callers can await. A failing operation ends as Failed with
// its exception and the loop goes on; a failure outside an operation stops the pump for the run
// after the report "ex.GameEventsLoop.StartAsyncEventPump". A kept singleton. Main thread.
#pragma once

#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "framework/base/Singleton.h"
#include "framework/ui/UIPopupsSystem.h"

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Zantic::Zanlib {

enum class StartResultType { Started = 0, RelevanceTimedOut = 1 };
enum class EndResultType { Ended = 0, RelevanceTimedOut = 1, Failed = 2 };

struct StartResult {
    StartResultType ResultType = StartResultType::Started;
};
struct EndResult {
    EndResultType ResultType = EndResultType::Ended;
    std::exception_ptr Exception;  // the failure, or none
};
template <typename TRes> struct EndResultWith : EndResult {
    std::optional<TRes> ResultValue;  // the operation's value when it ended normally
};

class GameLoopEvent {
public:
    GameLoopEvent();
    virtual ~GameLoopEvent() = default;

    std::string Name;                  // shown in the time-out warning
    float RelevanceTimeout = 0;        // seconds it may wait in the queue; <= 0: no limit
    float QueueingUnscaledTime = 0;    // unscaled seconds when it was built
    float StartedUnscaledTime = -1;    // when it started, -1 until then
    float EndedUnscaledTime = -1;      // when it ended, -1 until then
    std::exception_ptr Exception;      // the operation's failure

    engine::Task<StartResult> WaitForStart() const;
    engine::Task<EndResult> WaitForEnd() const;
    bool IsRelevanceTimedOut() const;
    // Both waits end as RelevanceTimedOut (unless they already ended).
    void MarkTimeout();
    // Runs the operation; the base fails (nothing to run).
    virtual engine::Task<void> Execute();

protected:
    engine::TaskCompletionSource<StartResultType> start_;  // first result only
    engine::TaskCompletionSource<EndResultType> end_;      // first result only
};

template <typename TRes> class GameEvent : public GameLoopEvent {
public:
    std::function<engine::Task<TRes>()> AsyncOp;  // starts the operation
    std::optional<TRes> Result;                  // its value once it ended normally

    engine::Task<EndResultWith<TRes>> WaitForEndWithResult() const { return WithResult(WaitForEnd(), this); }
    engine::Task<void> Execute() override;

private:
    static engine::Task<EndResultWith<TRes>> WithResult(engine::Task<EndResult> end, const GameEvent* self) {
        EndResult r = co_await end;
        EndResultWith<TRes> out;
        out.ResultType = r.ResultType;
        out.Exception = r.Exception;
        out.ResultValue = self->Result;
        co_return out;
    }
};

// An operation without a result is queued as a GameEvent whose value is this placeholder.
struct NoResult {};

class GameEventsLoop : public SingletonDontDestroy<GameEventsLoop> {
public:
    template <typename TRes>
    std::shared_ptr<GameEvent<TRes>> EnqueueOperationWithResult(std::string name, std::function<engine::Task<TRes>()> asyncOp,
                                                                float relevanceTimeout = 0) {
        auto e = std::make_shared<GameEvent<TRes>>();
        e->Name = std::move(name);
        e->AsyncOp = std::move(asyncOp);
        e->RelevanceTimeout = relevanceTimeout;
        gameEvents_.push_back(e);
        return e;
    }
    std::shared_ptr<GameLoopEvent> EnqueueOperation(std::string name, std::function<engine::Task<void>()> asyncOp,
                                                    float relevanceTimeout = 0);
    // Opens popup T (its backdrop included) when its turn comes; ends when it has closed.
    template <typename T>
    std::shared_ptr<GameLoopEvent> EnqueuePopup(std::function<void(T&)> init = {}, float relevanceTimeout = 0) {
        return EnqueueOperation(engine::ComponentTypeName(typeid(T)), [init]() { return OpenAndWait<T>(init); },
                                relevanceTimeout);
    }
    template <typename T, typename R>
    std::shared_ptr<GameEvent<R>> EnqueuePopupWithResult(std::function<R(T&)> getter, std::function<void(T&)> init = {},
                                                         float relevanceTimeout = 0) {
        return EnqueueOperationWithResult<R>(engine::ComponentTypeName(typeid(T)),
                                             [getter, init]() { return OpenAndRead<T, R>(init, getter); }, relevanceTimeout);
    }

    // Events waiting in the queue (the running one excluded).
    size_t QueuedCount() const { return gameEvents_.size(); }
    // The event the pump took last.
    std::shared_ptr<GameLoopEvent> ActiveEvent() const { return activeEvent_; }
    // Whether the pump still runs (false after a failure outside an operation).
    bool PumpRunning() const { return pumpRunning_; }

protected:
    void Start() override;
    void Update() override;

private:
    template <typename T> static engine::Task<void> OpenAndWait(std::function<void(T&)> init) {
        UIPopupsSystem* popups = UIPopupsSystem::instance.Get();
        if (!popups) throw std::logic_error("no popup system");
        auto handle = popups->OpenPopup<T>({}, init);
        co_await handle->WaitForClose();
    }
    template <typename T, typename R> static engine::Task<R> OpenAndRead(std::function<void(T&)> init, std::function<R(T&)> getter) {
        UIPopupsSystem* popups = UIPopupsSystem::instance.Get();
        if (!popups) throw std::logic_error("no popup system");
        auto handle = popups->OpenPopup<T>({}, init);
        co_return co_await handle->template WaitForClose<R>(getter);
    }
    static engine::Task<void> Pump(engine::Ref<GameEventsLoop> self);

    std::deque<std::shared_ptr<GameLoopEvent>> gameEvents_;  // the queue, oldest first
    std::shared_ptr<GameLoopEvent> activeEvent_;             // taken last by the pump
    bool pumpRunning_ = false;                               // the pump has started and not stopped
};

// The loop's clock: unscaled seconds since start-up.
float GameEventsLoopNow();

template <typename TRes> engine::Task<void> GameEvent<TRes>::Execute() {
    StartedUnscaledTime = GameEventsLoopNow();
    (void)start_.TrySetResult(StartResultType::Started);
    try {
        if (!AsyncOp) throw std::logic_error("game event '" + Name + "' has no operation");
        Result = co_await AsyncOp();
        EndedUnscaledTime = GameEventsLoopNow();
        (void)end_.TrySetResult(EndResultType::Ended);
    } catch (...) {
        Exception = std::current_exception();
        EndedUnscaledTime = GameEventsLoopNow();
        (void)end_.TrySetResult(EndResultType::Failed);
    }
}

} // namespace Zantic::Zanlib
