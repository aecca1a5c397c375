// InfraStateLogic.h: run, session, record and transmit numbers derived from InfraState, and
// the numbering and timing fields of every telemetry record. Main thread only.
// Numbers start at 0 for an install and continue across runs.
#pragma once

#include "framework/state/InfraState.h"
#include "engine/math/Saturating.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace Zantic::Zanlib {

// What the run start puts into the telemetry common block.
struct RunStartInfo {
    std::string installId;   // install_id
    std::string installVer;  // install_ver
    int32_t runNum = -1;     // run_num
};

// Session and game times that the session service keeps; a provider fills them.
struct SessionTimes {
    int64_t sessionStartUnixTimeMs = 0;  // start of the current session
    int64_t gameTimeMs = 0;              // game time over all runs
    int64_t sessionScreenTimeMs = 0;     // screen time of the session
    int64_t gameScreenTimeMs = 0;        // screen time over all runs
};

class InfraStateLogic {
public:
    // Once per run after the root state exists: earliest version, first-run time, run number.
    static RunStartInfo MarkRunStart(const std::string& appVersion, int64_t startUnixTimeMs);
    // -1 before MarkRunStart.
    static int32_t CurrentRunNumber();
    // Decimal text of FirstRunUnixTimeMs.
    static std::string InstallId();
    // The run's start time given to MarkRunStart.
    static int64_t StartUnixTimeMs();
    // Raised by MarkRunStart with the common-block values (telemetry subscribes).
    static engine::Event<const RunStartInfo&> OnRunStartMarked;

    static int32_t SessionNumber();
    static void AdvanceSessionNumber();
    static int32_t GetRecordNumAndAdvance();
    static int32_t GetTransmitNumAndAdvance();
    // Saves the prefs store now when dirty, so that the install id, the run number and every
    // record and transmit number handed out reach disk before a record carrying them is sent
    // (MarkRunStart calls it; so does the sender before each transmit). A failure is reported
    // (StorageReport), not thrown; false then.
    static bool SaveNumbers();

    // Supplies session times to FillBeaconTimings; zeros until the session service sets one.
    static std::function<SessionTimes()> SessionTimesProvider;

    // Sets time_ms, local_time, local_date, record_num, session_num, session_ms, game_ms,
    // run_ms, record_age_ms, session_screen_ms, game_screen_ms of a record, in that order.
    template <typename Record> static void FillBeaconTimings(Record& different, int64_t nowUnixTimeMs, const std::tm& nowLocal) {
        SessionTimes st = SessionTimesProvider ? SessionTimesProvider() : SessionTimes{};
        different.time_ms = nowUnixTimeMs;
        different.local_time = FormatLocal(nowLocal, "%H:%M:%S");
        different.local_date = FormatLocal(nowLocal, "%Y-%m-%d");
        different.record_num = GetRecordNumAndAdvance();
        different.session_num = SessionNumber();
        // Stored times may sit at the edge of their type: differences saturate, never wrap.
        different.session_ms = engine::SaturatingSub(nowUnixTimeMs, st.sessionStartUnixTimeMs);
        different.game_ms = st.gameTimeMs;
        different.run_ms = engine::SaturatingSub(nowUnixTimeMs, StartUnixTimeMs());
        different.record_age_ms = engine::SaturatingSub(nowUnixTimeMs, InfraState::Instance->FirstRunUnixTimeMs.Value());
        different.session_screen_ms = st.sessionScreenTimeMs;
        different.game_screen_ms = st.gameScreenTimeMs;
    }

    // Forgets the run's numbers (a new run in the same process: tests).
    static void ResetForNewRun();

private:
    static std::string FormatLocal(const std::tm& t, const char* format);
};

} // namespace Zantic::Zanlib
