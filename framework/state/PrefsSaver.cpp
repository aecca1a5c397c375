// PrefsSaver.cpp: periodic and event-driven saves, and the data wipe.
#include "framework/state/PrefsSaver.h"

#include "framework/state/StateReport.h"
#include "framework/state/StorageUtils.h"

namespace Zantic::Zanlib {

void PrefsSaver::Tick(double realtimeSeconds) {
    if (lastSave_ < 0) { lastSave_ = realtimeSeconds; return; }
    if (realtimeSeconds - lastSave_ < interval_) return;
    lastSave_ = realtimeSeconds;
    if (store_.IsDirty()) (void)SaveNow();
}

bool PrefsSaver::SaveNow() {
    if (!store_.IsDirty()) return true;
    engine::PrefsSaveResult r = store_.Save();
    if (!r.ok) {
        StateReport::Error("Prefs save failed: " + r.error);
        return false;
    }
    if (r.written) ++saveCount_;
    return true;
}

void WipeAllData(bool delConfig, engine::PrefsStore& store) {
    StorageUtils::DeleteAllPersistentDataPathFiles(delConfig);
    engine::PrefsSaveResult r = store.DeleteAll();
    if (!r.ok) StateReport::Error("Prefs wipe failed: " + r.error);
    store.SetSavingStopped(true);
}

} // namespace Zantic::Zanlib
