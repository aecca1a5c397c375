/*
 * Runs queued asynchronous operations one after another on a single coroutine. Enqueuing appends
 * an event to gameEvents_; Pump takes the oldest, awaits its Execute and only then looks for the
 * next, while Update drops events that have waited too long. Both change the same deque without a
 * lock, so they have to share one thread. Callers follow an event through its start and end
 * completion sources.
 */
#include "framework/ui/GameEventsLoop.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Time.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/DebugX.h"

namespace Zantic::Zanlib {

float GameEventsLoopNow() { return static_cast<float>(engine::Time::RealtimeSinceStartup()); }

// ---------------------------------------------------------------- GameLoopEvent

GameLoopEvent::GameLoopEvent() : QueueingUnscaledTime(GameEventsLoopNow()) {}

// The coroutine lambda takes the task as a parameter and captures nothing: parameters are copied
// into the coroutine frame, while captures would die with the temporary closure when this call
// returns.
engine::Task<StartResult> GameLoopEvent::WaitForStart() const {
    auto t = start_.GetTask();
    return [](engine::Task<StartResultType> s) -> engine::Task<StartResult> {
        co_return StartResult{co_await s};
    }(t);
}

engine::Task<EndResult> GameLoopEvent::WaitForEnd() const {
    return [](engine::Task<EndResultType> e, const GameLoopEvent* self) -> engine::Task<EndResult> {
        // Exception is read only after the end is known, since Execute stores it just before
        // completing end_ as Failed. The event must still be alive then, as self is a plain
        // pointer.
        const EndResultType r = co_await e;
        co_return EndResult{r, self->Exception};
    }(end_.GetTask(), this);
}

// With a time-out of 5 and queueing at 10 s, the event is still relevant at 15 s and times out
// just past it.
bool GameLoopEvent::IsRelevanceTimedOut() const {
    return RelevanceTimeout > 0 && GameEventsLoopNow() - QueueingUnscaledTime > RelevanceTimeout;
}

void GameLoopEvent::MarkTimeout() {
    (void)start_.TrySetResult(StartResultType::RelevanceTimedOut);
    (void)end_.TrySetResult(EndResultType::RelevanceTimedOut);
}

engine::Task<void> GameLoopEvent::Execute() {
    return engine::Task<void>::FromException(std::make_exception_ptr(std::logic_error("GameLoopEvent.Execute is not implemented")));
}

// ---------------------------------------------------------------- GameEventsLoop

std::shared_ptr<GameLoopEvent> GameEventsLoop::EnqueueOperation(std::string name, std::function<engine::Task<void>()> asyncOp,
                                                                float relevanceTimeout) {
    return EnqueueOperationWithResult<NoResult>(std::move(name),
                                                [op = std::move(asyncOp)]() -> engine::Task<NoResult> {
                                                    return [](std::function<engine::Task<void>()> f) -> engine::Task<NoResult> {
                                                        // The wrapper itself is never empty, so the check in
                                                        // Execute cannot notice a missing operation.
                                                        // Throwing inside the coroutine makes the event end
                                                        // as Failed instead.
                                                        if (!f) throw std::logic_error("no operation");
                                                        co_await f();
                                                        co_return NoResult{};
                                                    }(op);
                                                },
                                                relevanceTimeout);
}

void GameEventsLoop::Start() {
    if (pumpRunning_) return;
    pumpRunning_ = true;
    (void)Pump(engine::Ref<GameEventsLoop>(this));
}

engine::Task<void> GameEventsLoop::Pump(engine::Ref<GameEventsLoop> self) {
    try {
        while (self) {
            if (self->gameEvents_.empty()) {
                co_await engine::Yield();
                continue;
            }
            // The local shared_ptr keeps the event alive while it runs, even if the component goes
            // away meanwhile.
            std::shared_ptr<GameLoopEvent> e = self->gameEvents_.front();
            self->gameEvents_.pop_front();
            self->activeEvent_ = e;
            co_await e->Execute();
        }
    } catch (const std::exception& ex) {
        ZanticAnalytics::Exception("GameEventsLoop.StartAsyncEventPump", ex);
        if (self) self->pumpRunning_ = false;
    }
}

void GameEventsLoop::Update() {
    // From the last to the first; the running event is out of the queue and never times out.
    for (size_t i = gameEvents_.size(); i-- > 0;) {
        const auto& e = gameEvents_[i];
        if (!e->IsRelevanceTimedOut()) continue;
        DebugX::LogWarning("Game Event '" + e->Name + "' timed out", false, true);
        // Erasing comes last because e refers to the queue's own element.
        e->MarkTimeout();
        gameEvents_.erase(gameEvents_.begin() + std::ptrdiff_t(i));
    }
}

} // namespace Zantic::Zanlib
