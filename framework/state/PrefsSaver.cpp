// PrefsSaver.cpp: periodic and event-driven saves, and the data wipe.
#include "framework/state/PrefsSaver.h"

#include "framework/state/StateReport.h"
#include "framework/state/StorageReport.h"
#include "framework/state/StorageUtils.h"

namespace Zantic::Zanlib {

void PrefsSaver::Tick(double realtimeSeconds) {
    // The first tick saves what start-up changed rather than waiting a whole interval.
    if (lastSave_ >= 0 && realtimeSeconds - lastSave_ < interval_) return;
    lastSave_ = realtimeSeconds;
    if (store_.IsDirty()) (void)SaveNow();
}

bool PrefsSaver::SaveNow() {
    if (!store_.IsDirty()) return true;
    engine::PrefsSaveResult r = SavePrefs(store_);
    if (r.written) ++saveCount_;
    return r.ok;
}

engine::PrefsSaveResult SavePrefs(engine::PrefsStore& store) {
    engine::PrefsSaveResult r = store.Save();
    if (!r.ok) StorageReport::Failure("prefs", "save", r.error);
    else if (r.written) StorageReport::Success("prefs");
    return r;
}

void WipeAllData(bool delConfig, engine::PrefsStore& store) {
    StorageUtils::DeleteAllPersistentDataPathFiles(delConfig);
    engine::PrefsSaveResult r = store.DeleteAll();
    if (!r.ok) StorageReport::Failure("prefs", "wipe", r.error);
    store.SetSavingStopped(true);
}

} // namespace Zantic::Zanlib
