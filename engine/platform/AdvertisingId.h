// AdvertisingId.h: the advertising-id request.
//
// A desktop has no advertising identifier, so the stand-in keeps a random one: a version-4 UUID
// made on the first request and stored in the prefs store, so it stays the same for the install.
// The answer comes like the phone's, later: at the next frame on the main thread. Tests can turn
// tracking off (the answer then carries an empty id and "tracking disabled").
#pragma once

#include <functional>
#include <string>

namespace engine {

class AdvertisingId {
public:
    // Receives (advertising id, tracking enabled, error text).
    using Callback = std::function<void(const std::string& id, bool trackingEnabled, const std::string& error)>;

    // The prefs key of the stored id.
    static constexpr const char* kPrefsKey = "engine.advertising_id";

    // Asks for the id; `callback` runs once at the next frame. Whether requests are supported (true).
    static bool Request(Callback callback);
    // The stored id, made and stored now when there is none.
    static std::string StoredId();
    // Whether the user allows ad tracking (default true).
    static void SetTrackingEnabled(bool enabled);
    static bool TrackingEnabled();
};

// A new random version-4 UUID in its 36-character lower-case form.
std::string NewGuid();

} // namespace engine
