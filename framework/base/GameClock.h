// GameClock.h: game time, real time that stops while the game is paused.
//
//   GameTimer   a pausable stopwatch in seconds over TimeUtils::RealtimeSinceStartup; Pause hands
//               out a PauseScope, and only the scope of the call that stopped the timer restarts it.
//   GameClock   the run's one clock (a kept scene singleton). It counts nested pause requests: the
//               first stops its timer and pauses its registered tween sequences, the release of the
//               last restarts both. It also stops its timer while the session is inactive (without
//               touching the requests or the sequences). Its waits run in game time.
//   GameCommon  three game-play flags with three transitions; nothing reads them yet.
//
// A Resume without a pause request held is ignored and logged as an error (the count never goes
// below 0). A registered sequence that is killed ends WaitForSequenceCompletion like a completed
// one. Main thread only.
#pragma once

#include "engine/async/Task.h"
#include "engine/tween/Tween.h"
#include "framework/base/Singleton.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Zantic::Zanlib {

class GameTimer;

// ---------------------------------------------------------------------------------------------
// GameTimer and PauseScope
// ---------------------------------------------------------------------------------------------

// Resumes its timer once when disposed; a scope without a timer does nothing. Dropping a scope
// without Dispose leaves the timer paused (the clock relies on that).
class PauseScope {
public:
    explicit PauseScope(GameTimer* timer = nullptr) : timer_(timer) {}
    PauseScope(PauseScope&& other) noexcept : timer_(other.timer_) { other.timer_ = nullptr; }
    PauseScope& operator=(PauseScope&& other) noexcept;
    PauseScope(const PauseScope&) = delete;
    PauseScope& operator=(const PauseScope&) = delete;
    // The first call resumes the timer; later calls do nothing.
    void Dispose();

private:
    GameTimer* timer_; // the timer to resume, or null
};

class GameTimer {
public:
    explicit GameTimer(bool isPaused = false);
    // Game time so far, seconds.
    float GameTime() const;
    // Game time back to 0; the paused state stays.
    void Reset();
    // Stops the timer; the scope resumes it. On a paused timer: a scope that does nothing.
    PauseScope Pause();
    // Restarts a paused timer; nothing otherwise.
    void Resume();
    // Whether the timer is stopped.
    bool IsPaused() const { return isPaused_; }

private:
    float lastUnpausedTime_ = 0;       // RealtimeSinceStartup at the last resume or reset
    float gameTimeUntilLastPause_ = 0; // game time accumulated up to the last pause
    bool isPaused_ = false;            // whether the timer is stopped
};

// ---------------------------------------------------------------------------------------------
// GameClock
// ---------------------------------------------------------------------------------------------

class GameClock : public SingletonDontDestroy<GameClock> {
public:
    // A pause request; Dispose gives it back once. Dropping it keeps the request (callers may
    // pair Pause with Resume instead).
    class PauseSection {
    public:
        explicit PauseSection(bool active = true) : active_(active) {}
        PauseSection(PauseSection&& other) noexcept : active_(other.active_) { other.active_ = false; }
        PauseSection& operator=(PauseSection&& other) noexcept;
        PauseSection(const PauseSection&) = delete;
        PauseSection& operator=(const PauseSection&) = delete;
        // The first call on a section holding a request calls Resume on the clock.
        void Dispose();
        // Whether the section still holds a request.
        bool Active() const { return active_; }

    private:
        bool active_; // holds a pause request
    };

    // Subscribes a handler to session activity (true: activated, false: deactivated) and returns
    // the function that unsubscribes it. The session service installs itself here.
    using SessionActivitySubscriber = std::function<std::function<void()>(std::function<void(bool active)>)>;
    static SessionActivitySubscriber& SessionActivitySource();

    // The game timer's time, seconds.
    float GameTime() const { return gameTimer_.GameTime(); }
    // Whether the game timer is stopped.
    bool IsPaused() const { return gameTimer_.IsPaused(); }
    // Takes a pause request when `activate`; the first one stops time and the sequences.
    PauseSection Pause(bool activate = true);
    // Gives one request back; the last one restarts time and the sequences.
    void Resume();
    // Pause requests held.
    int32_t ActivePauseRequests() const { return activePauseRequests_; }

    // Registers a sequence to pause and play with the clock.
    void AddActiveSequence(const engine::Sequence& sequence);
    // Unregisters it.
    void RemoveActiveSequence(const engine::Sequence& sequence);
    // A new empty sequence, registered (playing even while the clock is paused).
    engine::Sequence CreatePausableSequence();
    // Registered sequences, in order.
    const std::vector<engine::Sequence>& Sequences() const { return sequences_; }

    // Completes when `seq` completes or is killed, then unregisters it.
    engine::Task<void> WaitForSequenceCompletion(engine::Sequence seq);
    // Completes at once while time runs, else at the first frame it runs again.
    engine::Task<void> WaitUntilResumed();
    // Waits `delaySec` of game time (at least one frame unless about 0).
    engine::Task<void> DelayGameTimeSec(float delaySec);

protected:
    void SingletonAwake() override;
    void OnDestroy() override;

private:
    GameTimer gameTimer_;                     // the game's timer
    int32_t activePauseRequests_ = 0;         // pause requests held
    std::vector<engine::Sequence> sequences_; // sequences that pause and play with the clock
    std::function<void()> unsubscribeSession_; // ends the session subscription
};

// ---------------------------------------------------------------------------------------------
// GameCommon
// ---------------------------------------------------------------------------------------------

class GameCommon {
public:
    static GameCommon& Instance();
    bool GameplayActive() const { return gameplayActive_; }
    bool GameplayEnded() const { return gameplayEnded_; }
    bool GameplayPending() const { return gameplayPending_; }
    // Pending, not active, not ended.
    void ResetGameplay();
    // Active only.
    void StartGameplay();
    // Ended only.
    void StopGameplay();

private:
    GameCommon() = default;
    bool gameplayActive_ = false;  // play is running
    bool gameplayEnded_ = false;   // play ended
    bool gameplayPending_ = false; // play about to start
};

} // namespace Zantic::Zanlib
