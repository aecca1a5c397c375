// AdvertisingId.cpp
#include "engine/platform/AdvertisingId.h"

#include "engine/async/Scheduler.h"
#include "engine/platform/PrefsStore.h"

#include <atomic>
#include <cstdio>
#include <random>

namespace engine {

namespace {
// Atomic because the flag is read and written without a lock. It is held only in memory, so each
// run starts with tracking on.
std::atomic<bool> g_tracking{true};
} // namespace

std::string NewGuid() {
    // Each thread seeds its own generator once, so concurrent calls share no state.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    uint64_t hi = rng(), lo = rng();
    hi = (hi & 0xffffffffffff0fffull) | 0x0000000000004000ull; // version 4
    lo = (lo & 0x3fffffffffffffffull) | 0x8000000000000000ull; // RFC 4122 variant
    char buf[37];
    // hi fills the first three groups and lo the last two: 8+4+4+4+12 digits plus 4 hyphens make
    // 36 characters, and the 37th byte of buf holds the terminator.
    std::snprintf(buf, sizeof buf, "%08llx-%04llx-%04llx-%04llx-%012llx",
                  static_cast<unsigned long long>(hi >> 32), static_cast<unsigned long long>((hi >> 16) & 0xffff),
                  static_cast<unsigned long long>(hi & 0xffff), static_cast<unsigned long long>(lo >> 48),
                  static_cast<unsigned long long>(lo & 0xffffffffffffull));
    return buf;
}

std::string AdvertisingId::StoredId() {
    PrefsStore& store = PrefsStore::Main();
    std::string id = store.GetString(kPrefsKey, "");
    if (id.empty()) {
        id = NewGuid();
        store.SetString(kPrefsKey, id);
    }
    return id;
}

bool AdvertisingId::Request(Callback callback) {
    // Read once, so the id, the flag and the error text agree even if the setting changes before
    // the callback runs. With tracking off, StoredId is not called and no id gets created.
    bool tracking = TrackingEnabled();
    std::string id = tracking ? StoredId() : std::string();
    MainThread::Post([callback = std::move(callback), id, tracking] {
        if (callback) callback(id, tracking, tracking ? "" : "tracking disabled");
    });
    return true;
}

void AdvertisingId::SetTrackingEnabled(bool enabled) { g_tracking = enabled; }
bool AdvertisingId::TrackingEnabled() { return g_tracking; }

} // namespace engine
