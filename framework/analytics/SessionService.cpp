// SessionService.cpp: session starts, activity marks and the time properties.
#include "framework/analytics/SessionService.h"

#include "engine/math/Saturating.h"

#include "framework/analytics/AnalyticsHooks.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/TimeUtils.h"
#include "framework/state/InfraState.h"
#include "framework/state/InfraStateLogic.h"

#include <cmath>

namespace Zantic::Zanlib {

// ---------------------------------------------------------------------------------------------
// SessionEvent
// ---------------------------------------------------------------------------------------------

uint64_t SessionEvent::Subscribe(Handler handler) {
    // Changes are made on a copy that then replaces the shared list, so an Invoke already walking
    // the old list is not disturbed. The lock also covers nextId_, which keeps ids unique across
    // threads.
    std::lock_guard lock(lock_);
    auto next = std::make_shared<List>(*handlers_);
    // The id is raised before use, so the first one is 1. Handlers sit behind shared pointers, so
    // copying the list copies pointers and a handler's own state stays shared between copies.
    next->emplace_back(++nextId_, std::make_shared<Handler>(std::move(handler)));
    handlers_ = std::move(next);
    return nextId_;
}

void SessionEvent::Unsubscribe(uint64_t id) {
    std::lock_guard lock(lock_);
    // The remaining handlers keep their order. An id that is not found just yields an equal list.
    auto next = std::make_shared<List>();
    for (const auto& e : *handlers_)
        if (e.first != id) next->push_back(e);
    handlers_ = std::move(next);
}

void SessionEvent::Invoke() const {
    std::shared_ptr<const List> snapshot;
    {
        std::lock_guard lock(lock_);
        // Only the pointer is copied under the lock. Handlers run after it is released, because
        // one that subscribes or unsubscribes would otherwise block on a mutex its own thread
        // holds. A handler removed during the raise is still called in that raise.
        snapshot = handlers_;
    }
    for (const auto& e : *snapshot) (*e.second)();
}

// ---------------------------------------------------------------------------------------------
// Wiring: the game clock follows session activity; records read the session times
// ---------------------------------------------------------------------------------------------

namespace {
// Runs during static initialization and only stores a function. The service is first touched when
// that function is called with a handler, which is then subscribed to both events with true or
// false and can be detached through the returned function.
const bool gClockSourceInstalled = [] {
    GameClock::SessionActivitySource() = [](std::function<void(bool)> handler) -> std::function<void()> {
        auto& s = SessionService::Instance();
        uint64_t on = s.OnSessionActivated.Subscribe([handler] { handler(true); });
        uint64_t off = s.OnSessionDeactivated.Subscribe([handler] { handler(false); });
        // Both ids are needed, since each event numbers its handlers on its own.
        return [on, off] {
            SessionService::Instance().OnSessionActivated.Unsubscribe(on);
            SessionService::Instance().OnSessionDeactivated.Unsubscribe(off);
        };
    };
    return true;
}();
} // namespace

SessionService& SessionService::Instance() { return ServiceInstance<SessionService>(); }

SessionService::SessionService() {
    (void)gClockSourceInstalled;
    // Done at construction so that a record filled before OnCreate can already read the times;
    // screen time is 0 until then.
    InstallTimesProvider();
}

void SessionService::InstallTimesProvider() {
    InfraStateLogic::SessionTimesProvider = [] {
        auto& s = SessionService::Instance();
        SessionTimes t;
        t.sessionStartUnixTimeMs = s.SessionStartUnixTimeMs();
        t.gameTimeMs = s.GameTimeMs();
        t.sessionScreenTimeMs = s.SessionScreenTimeMS();
        t.gameScreenTimeMs = s.GameScreenTimeMs();
        return t;
    };
}

// ---------------------------------------------------------------------------------------------
// Steps
// ---------------------------------------------------------------------------------------------

void SessionService::OnCreate() {
    InstallTimesProvider();
    screenTimer_.emplace(false);
    // MarkSessionActive returns at once when this is -1, so a mark is set first. The gap is then
    // close to 0 and starts no session; OnCreate does that itself at the end, after the opening
    // events.
    lastInactiveUnixTimeMs_ = TimeUtils::UnixTimeMs();
    MarkSessionActive();
    if (InfraStateLogic::CurrentRunNumber() == 0) ZanticAnalytics::App_FirstOpen();
    ZanticAnalytics::App_Open();
    auto hooks = AnalyticsHooks::Current();
    // Without this hook no device data is requested here; with it, the hook decides when the
    // callback runs.
    if (hooks->doOnceWhenAllowedToCollectPII) hooks->doOnceWhenAllowedToCollectPII([] { ZanticAnalytics::DeviceData(); });
    StartNewSession();
}

void SessionService::OnFocusChange(bool hasFocus) {
    // Only a change of the flag acts, so a repeated report is ignored. Focus and pause share one
    // inactive mark: whichever returns first reactivates the app, and the other then finds -1 and
    // does nothing.
    if (hasFocus && !isFocused_) MarkSessionActive();
    else if (!hasFocus && isFocused_) MarkSessionInactive();
    isFocused_ = hasFocus;
}

void SessionService::OnPauseChange(bool pauseStatus) {
    if (pauseStatus && !isPaused_) MarkSessionInactive();
    else if (!pauseStatus && isPaused_) MarkSessionActive();
    isPaused_ = pauseStatus;
}

void SessionService::StartNewSession() {
    ZanticAnalytics::Session_Start();
    OnSessionStarted.Invoke();
}

void SessionService::MarkSessionActive() {
    if (lastInactiveUnixTimeMs_ == -1) return;
    if (screenTimer_) screenTimer_->Resume();
    int64_t now = TimeUtils::UnixTimeMs();
    int64_t inactiveSince = lastInactiveUnixTimeMs_;
    int64_t gap = engine::SaturatingSub(now, inactiveSince);
    // Cleared before the session and activation events, so their handlers already see IsActive()
    // as true.
    lastInactiveUnixTimeMs_ = -1;
    // A gap of exactly 1,800,000 ms still continues the session.
    if (gap > NewSessionGapMs) {
        // Must run before the start time is replaced, as it needs the old one. With a start at
        // 1,000,000, inactivity from 1,600,000 and a return at 4,000,000, the gap is 2,400,000, so
        // 600,000 is added and the idle gap is not counted. The lower bound of 0 covers a wall
        // clock that was set back.
        earlierSessionsMs_ =
            engine::SaturatingAdd(earlierSessionsMs_, std::max<int64_t>(0, engine::SaturatingSub(inactiveSince, SessionStartUnixTimeMs())));
        sessionStartUnixTimeMs_ = now;
        InfraStateLogic::AdvanceSessionNumber();
        StartNewSession();
    }
    OnSessionActivated.Invoke();
}

void SessionService::MarkSessionInactive() {
    if (screenTimer_) (void)screenTimer_->Pause();
    int64_t old = lastInactiveUnixTimeMs_;
    // A second loss, such as a pause after losing focus, moves the mark forward, so the gap runs
    // from the latest report. The event is raised only on the first.
    lastInactiveUnixTimeMs_ = TimeUtils::UnixTimeMs();
    if (old == -1) OnSessionDeactivated.Invoke();
}

// ---------------------------------------------------------------------------------------------
// Times
// ---------------------------------------------------------------------------------------------

int64_t SessionService::SessionStartUnixTimeMs() {
    if (sessionStartUnixTimeMs_ == -1) sessionStartUnixTimeMs_ = TimeUtils::StartUnixTimeMs();
    return sessionStartUnixTimeMs_;
}

int64_t SessionService::SessionTimeMs() { return engine::SaturatingSub(TimeUtils::UnixTimeMs(), SessionStartUnixTimeMs()); }

float SessionService::SessionScreenTimeSec() const { return screenTimer_ ? screenTimer_->GameTime() : 0.0f; }

int64_t SessionService::SessionScreenTimeMS() const {
    // Widened to double before multiplying, so the product is not rounded to float again: 1.5 s
    // gives 1500.
    return engine::SaturatingCast<int64_t>(static_cast<double>(SessionScreenTimeSec()) * 1000.0);
}

int64_t SessionService::GameScreenTimeMs() {
    if (!InfraState::Instance) return SessionScreenTimeMS();
    auto& total = InfraState::Instance->GameScreenMs;
    // The stored total is read once and kept as a base, so repeated calls do not add the same time
    // twice. From a base of 50,000, calls at 2,000 and 3,000 ms write 52,000 and 53,000.
    if (gameScreenMsAtStartup_ == -1) gameScreenMsAtStartup_ = total.Value();
    // The stored total may sit at the edge of its type (a damaged or hostile store): saturate.
    total.SetValue(engine::SaturatingAdd(gameScreenMsAtStartup_, SessionScreenTimeMS()));
    return total.Value();
}

float SessionService::GameScreenTimeSec() { return static_cast<float>(GameScreenTimeMs()) / 1000.0f; }

int64_t SessionService::GameTimeMs() {
    if (!InfraState::Instance) return engine::SaturatingAdd(earlierSessionsMs_, SessionTimeMs());
    auto& total = InfraState::Instance->GameMs;
    if (gameMsAtStartup_ == -1) gameMsAtStartup_ = total.Value();
    // Idle gaps too short to start a session stay in SessionTimeMs and count here, while the
    // screen timer is paused for them.
    total.SetValue(engine::SaturatingAdd(gameMsAtStartup_, engine::SaturatingAdd(earlierSessionsMs_, SessionTimeMs())));
    return total.Value();
}

// Event subscriptions and the persisted totals are left as they are.
void SessionService::ResetForTests() {
    lastInactiveUnixTimeMs_ = -1;
    sessionStartUnixTimeMs_ = -1;
    earlierSessionsMs_ = 0;
    isFocused_ = true;
    isPaused_ = false;
    screenTimer_.reset();
    gameMsAtStartup_ = -1;
    gameScreenMsAtStartup_ = -1;
}

} // namespace Zantic::Zanlib
