// GameClock.cpp: the timer, the clock's pause requests and its game-time waits.
#include "framework/base/GameClock.h"

#include "engine/async/Scheduler.h"
#include "engine/tween/Tweens.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/TimeUtils.h"

#include <algorithm>

namespace Zantic::Zanlib {

// ---------------------------------------------------------------------------------------------
// GameTimer and PauseScope
// ---------------------------------------------------------------------------------------------

PauseScope& PauseScope::operator=(PauseScope&& other) noexcept {
    // Moving a scope onto itself must change nothing; without this test the timer pointer would be
    // cleared and the pause never lifted.
    if (this != &other) {
        timer_ = other.timer_;
        other.timer_ = nullptr;
    }
    return *this;
}

void PauseScope::Dispose() {
    ZAN_MAIN_THREAD_ONLY;
    if (!timer_) return;
    GameTimer* t = timer_;
    // Cleared before resuming, so a second Dispose does nothing.
    timer_ = nullptr;
    t->Resume();
}

GameTimer::GameTimer(bool isPaused) {
    ZAN_MAIN_THREAD_ONLY;
    Reset();
    // A timer created paused reads 0 until Resume, which sets the start of its first running
    // stretch.
    isPaused_ = isPaused;
}

float GameTimer::GameTime() const {
    ZAN_MAIN_THREAD_ONLY;
    if (isPaused_) return gameTimeUntilLastPause_;
    // Time banked at the last pause plus the current stretch. Started at 10, paused at 14, resumed
    // at 20 and read at 23, it gives 4 + 3 = 7.
    return gameTimeUntilLastPause_ + (TimeUtils::RealtimeSinceStartup() - lastUnpausedTime_);
}

// Leaves the paused flag alone: a paused timer stays paused at 0, a running one counts on from 0.
void GameTimer::Reset() {
    ZAN_MAIN_THREAD_ONLY;
    lastUnpausedTime_ = TimeUtils::RealtimeSinceStartup();
    gameTimeUntilLastPause_ = 0;
}

PauseScope GameTimer::Pause() {
    ZAN_MAIN_THREAD_ONLY;
    // An already paused timer hands out an empty scope, so disposing of a nested scope can't end
    // the outer pause.
    if (isPaused_) return PauseScope(nullptr);
    isPaused_ = true;
    gameTimeUntilLastPause_ += TimeUtils::RealtimeSinceStartup() - lastUnpausedTime_;
    return PauseScope(this);
}

void GameTimer::Resume() {
    ZAN_MAIN_THREAD_ONLY;
    // Resuming a running timer must not move the start of the stretch, or the time since then
    // would be lost.
    if (!isPaused_) return;
    isPaused_ = false;
    lastUnpausedTime_ = TimeUtils::RealtimeSinceStartup();
}

// ---------------------------------------------------------------------------------------------
// GameClock: pause requests
// ---------------------------------------------------------------------------------------------

GameClock::PauseSection& GameClock::PauseSection::operator=(PauseSection&& other) noexcept {
    if (this != &other) {
        active_ = other.active_;
        other.active_ = false;
    }
    return *this;
}

void GameClock::PauseSection::Dispose() {
    if (!active_) return;
    active_ = false;
    // Looks the clock up at this moment instead of keeping a pointer, so a section disposed of
    // when there is no clock has no effect.
    if (GameClock* clock = GameClock::instance.Get()) clock->Resume();
}

GameClock::SessionActivitySubscriber& GameClock::SessionActivitySource() {
    ZAN_MAIN_THREAD_ONLY;
    static SessionActivitySubscriber source;
    return source;
}

void GameClock::SingletonAwake() {
    ZAN_MAIN_THREAD_ONLY;
    gameTimer_ = GameTimer(false);
    // The source is read once here, so it has to be set before the clock awakes; with none set,
    // session activity does not touch the timer.
    if (auto& source = SessionActivitySource()) {
        unsubscribeSession_ = source([this](bool active) {
            if (active) gameTimer_.Resume();
            else (void)gameTimer_.Pause(); // the scope is dropped: activation resumes directly
        });
    }
}

void GameClock::OnDestroy() {
    ZAN_MAIN_THREAD_ONLY;
    // The subscribed callback captures this clock, so it must be detached before the object goes
    // away.
    if (unsubscribeSession_) unsubscribeSession_();
    unsubscribeSession_ = nullptr;
}

GameClock::PauseSection GameClock::Pause(bool activate) {
    ZAN_MAIN_THREAD_ONLY;
    if (!activate) return PauseSection(false);
    // Only the first request stops the timer and the sequences; later ones just raise the count.
    // With two sections held, disposing of one leaves the count at 1 and the game paused, and the
    // second brings it to 0 and resumes.
    if (activePauseRequests_ == 0) {
        DebugX::Log("Game Paused");
        (void)gameTimer_.Pause(); // the scope is dropped: the clock resumes the timer itself
        for (auto& s : sequences_) s.Pause();
    }
    ++activePauseRequests_;
    return PauseSection(true);
}

void GameClock::Resume() {
    ZAN_MAIN_THREAD_ONLY;
    // Keeps the count from going negative: at -1, the next Pause would not see 0 and would stop
    // nothing.
    if (activePauseRequests_ <= 0) {
        DebugX::LogError("GameClock.Resume called without a pause request held; ignored");
        return;
    }
    if (--activePauseRequests_ == 0) {
        DebugX::Log("Game Resumed");
        gameTimer_.Resume();
        for (auto& s : sequences_) s.Play();
    }
}

// ---------------------------------------------------------------------------------------------
// GameClock: sequences and waits
// ---------------------------------------------------------------------------------------------

void GameClock::AddActiveSequence(const engine::Sequence& sequence) { sequences_.push_back(sequence); }

void GameClock::RemoveActiveSequence(const engine::Sequence& sequence) {
    ZAN_MAIN_THREAD_ONLY;
    auto it = std::find(sequences_.begin(), sequences_.end(), sequence);
    if (it != sequences_.end()) sequences_.erase(it);
}

// The sequence stays registered until RemoveActiveSequence is called, either directly or by
// WaitForSequenceCompletion; until then pausing and resuming the clock act on it.
engine::Sequence GameClock::CreatePausableSequence() {
    ZAN_MAIN_THREAD_ONLY;
    engine::Sequence seq = engine::Tweens::NewSequence();
    AddActiveSequence(seq);
    return seq;
}

engine::Task<void> GameClock::WaitForSequenceCompletion(engine::Sequence seq) {
    ZAN_MAIN_THREAD_ONLY;
    co_await seq.AwaitCompletion();
    RemoveActiveSequence(seq);
}

engine::Task<void> GameClock::WaitUntilResumed() {
    ZAN_MAIN_THREAD_ONLY;
    // Watches the timer and not the request count, so a pause caused by an inactive session is
    // waited out too.
    return AsyncUtils::YieldingLoopWhile([this](YieldingLoopContext&) { return gameTimer_.IsPaused(); });
}

engine::Task<void> GameClock::DelayGameTimeSec(float delaySec) {
    ZAN_MAIN_THREAD_ONLY;
    // A delay of practically zero finishes without yielding, while any other delay, even a
    // negative one, yields at least once.
    if (delaySec > -1e-7f && delaySec < 1e-7f) co_return;
    float start = GameTime();
    do {
        co_await engine::Yield();
    } while (GameTime() < start + delaySec);
}

// ---------------------------------------------------------------------------------------------
// GameCommon
// ---------------------------------------------------------------------------------------------

GameCommon& GameCommon::Instance() {
    // Allocated once and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static GameCommon* instance = new GameCommon();
    return *instance;
}

// Each of these three calls writes all the flags, so after any of them exactly one is true.
void GameCommon::ResetGameplay() { gameplayPending_ = true; gameplayActive_ = false; gameplayEnded_ = false; }
void GameCommon::StartGameplay() { gameplayPending_ = false; gameplayActive_ = true; gameplayEnded_ = false; }
void GameCommon::StopGameplay() { gameplayPending_ = false; gameplayActive_ = false; gameplayEnded_ = true; }

} // namespace Zantic::Zanlib
