// SessionService.h: sessions, screen time and play time.
//
// A session starts with the app and again whenever the app comes back after more than
// 1,800,000 ms inactive (focus lost or paused; the two flags are independent). The service sends
// the run's opening events, raises the session events, and keeps the times every telemetry record
// carries (it supplies them to InfraStateLogic::FillBeaconTimings). Reading GameScreenTimeMs or
// GameTimeMs writes the persisted all-run totals back, so they are as fresh as the last record.
// In a run with several sessions, GameTimeMs counts the earlier sessions of the run too (each up
// to the moment it became inactive), so the persisted total never falls back.
//
// Steps run on the main thread; handlers may be added and removed from any thread.
#pragma once

#include "framework/base/GameClock.h"
#include "framework/base/ServiceBase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Zantic::Zanlib {

// An event without arguments whose handler list is swapped under a lock: subscribe and
// unsubscribe from any thread, raise on the main thread.
class SessionEvent {
public:
    using Handler = std::function<void()>;
    // Adds a handler; returns its id (never 0).
    uint64_t Subscribe(Handler handler);
    // Removes a handler; unknown ids are ignored.
    void Unsubscribe(uint64_t id);
    // Calls the handlers subscribed when the raise began, in order.
    void Invoke() const;

private:
    using List = std::vector<std::pair<uint64_t, std::shared_ptr<Handler>>>;
    mutable std::mutex lock_;                       // guards the two members below
    std::shared_ptr<const List> handlers_ = std::make_shared<List>(); // replaced whole on change
    uint64_t nextId_ = 0;                           // last id handed out
};

class SessionService : public ServiceBase {
public:
    // Inactive gaps longer than this start a new session.
    static constexpr int64_t NewSessionGapMs = 1'800'000;

    static SessionService& Instance();

    SessionEvent OnSessionStarted;     // a session started
    SessionEvent OnSessionActivated;   // the app became active again
    SessionEvent OnSessionDeactivated; // the app became inactive

    // Start of the current session; the app's start until a later session starts.
    int64_t SessionStartUnixTimeMs();
    // Wall time since the session started.
    int64_t SessionTimeMs();
    // Active time of the whole run, seconds (0 before the creation step).
    float SessionScreenTimeSec() const;
    int64_t SessionScreenTimeMS() const;
    // Persisted active time over all runs, brought up to date.
    int64_t GameScreenTimeMs();
    float GameScreenTimeSec();
    // Persisted play time over all runs, brought up to date.
    int64_t GameTimeMs();
    // Whether the app is active (not inactive since the last activation).
    bool IsActive() const { return lastInactiveUnixTimeMs_ == -1; }

    void OnCreate() override;
    void OnFrame() override {}
    void OnFocusChange(bool hasFocus) override;
    void OnPauseChange(bool pauseStatus) override;

    // Back to the state before the creation step, and forgets the run's start readings (tests).
    void ResetForTests();

private:
    friend SessionService& ServiceInstance<SessionService>();
    SessionService();

    // Makes telemetry records read this service's times.
    static void InstallTimesProvider();
    void MarkSessionActive();
    void MarkSessionInactive();
    void StartNewSession();

    int64_t lastInactiveUnixTimeMs_ = -1;    // when the app last became inactive; -1 while active
    int64_t sessionStartUnixTimeMs_ = -1;    // start of the current session; -1 until first read
    int64_t earlierSessionsMs_ = 0;          // time of this run's earlier sessions
    bool isFocused_ = true;                  // focus as last reported
    bool isPaused_ = false;                  // pause as last reported
    std::optional<GameTimer> screenTimer_;   // active time of the run; made at the creation step
    int64_t gameMsAtStartup_ = -1;           // persisted GameMs at its first read in the run
    int64_t gameScreenMsAtStartup_ = -1;     // persisted GameScreenMs at its first read in the run
};

} // namespace Zantic::Zanlib
