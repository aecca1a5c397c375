// PrefsSaver.h: keeps the prefs store on disk. Saves when dirty at the first tick, then every few
// seconds of real time, and at once on pause, focus loss and quit; the frame loop (or a
// component) drives it. Values a record must not reuse (run and record numbers) are saved at
// once by their owners (InfraStateLogic::SaveNumbers). A failed save keeps the values dirty for
// the next try and is reported through StorageReport (terminal and telemetry).
// WipeAllData() deletes the data folder's files and every pref, and stops later saves of
// the run so nothing held in memory is written back.
#pragma once

#include "engine/platform/PrefsStore.h"

namespace Zantic::Zanlib {

class PrefsSaver {
public:
    // Seconds between saves while dirty.
    static constexpr double kDefaultIntervalSeconds = 3.0;

    explicit PrefsSaver(engine::PrefsStore& store = engine::PrefsStore::Main(), double intervalSeconds = kDefaultIntervalSeconds)
        : store_(store), interval_(intervalSeconds) {}

    // Call every frame with monotonic real seconds; saves when dirty and the interval passed.
    void Tick(double realtimeSeconds);
    // Engine notices: pausing, losing focus and quitting save at once.
    void OnApplicationPause(bool paused) { if (paused) (void)SaveNow(); }
    void OnApplicationFocus(bool focused) { if (!focused) (void)SaveNow(); }
    void OnApplicationQuit() { (void)SaveNow(); }
    // Saves now if dirty; reports a failure and returns false.
    [[nodiscard]] bool SaveNow();
    // Number of saves that wrote something (for diagnostics).
    int SaveCount() const { return saveCount_; }

private:
    engine::PrefsStore& store_;   // the store kept on disk
    double interval_;             // seconds between saves
    double lastSave_ = -1;        // real time of the last save check, -1 before the first tick
    int saveCount_ = 0;           // saves that wrote
};

// Saves the store now (a no-op when clean), reporting a failure through StorageReport.
engine::PrefsSaveResult SavePrefs(engine::PrefsStore& store = engine::PrefsStore::Main());

// Deletes the data folder's files (the cached settings and sticky values too when delConfig),
// deletes every pref, and stops the store's saves for the rest of the run.
void WipeAllData(bool delConfig, engine::PrefsStore& store = engine::PrefsStore::Main());

} // namespace Zantic::Zanlib
