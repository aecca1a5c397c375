// ZanticPrefs.cpp: the stored encodings over the prefs store.
#include "framework/state/ZanticPrefs.h"

#include "framework/base/ContractMarkers.h"

#include <charconv>

namespace Zantic::Zanlib {

// The functions below fetch the store through this accessor on each call and keep no reference to
// it.
engine::PrefsStore& ZanticPrefs::Store() { return engine::PrefsStore::Main(); }

std::optional<int64_t> ParseInt64(const std::string& text) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    // from_chars takes no leading space or "+", and p != end rejects trailing text, so "12x" gives
    // nullopt. A number beyond 64 bits, such as 9223372036854775808, sets ec and gives nullopt
    // rather than a clamped value.
    if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
    return v;
}

// ---- Plain kinds --------------------------------------------------------------------------

bool ZanticPrefs::GetBool(const std::string& name, bool default_value) {
    ZAN_MAIN_THREAD_ONLY;
    // The default passes through the same comparison as 1 or 0. A stored 2 therefore reads false
    // even when default_value is true.
    return Store().GetInt(name, default_value ? 1 : 0) == 1;
}
void ZanticPrefs::SetBool(const std::string& name, bool value) {
    ZAN_MAIN_THREAD_ONLY;
    Store().SetInt(name, value ? 1 : 0);
}

int32_t ZanticPrefs::GetInt(const std::string& name, int32_t defaultValue) {
    ZAN_MAIN_THREAD_ONLY;
    return Store().GetInt(name, defaultValue);
}
void ZanticPrefs::SetInt(const std::string& name, int32_t value) {
    ZAN_MAIN_THREAD_ONLY;
    Store().SetInt(name, value);
}

float ZanticPrefs::GetFloat(const std::string& name, float defaultValue) {
    ZAN_MAIN_THREAD_ONLY;
    return Store().GetFloat(name, defaultValue);
}
void ZanticPrefs::SetFloat(const std::string& name, float value) {
    ZAN_MAIN_THREAD_ONLY;
    Store().SetFloat(name, value);
}

std::optional<std::string> ZanticPrefs::GetString(const std::string& name, const std::optional<std::string>& defaultValue) {
    ZAN_MAIN_THREAD_ONLY;
    std::optional<std::string> v = Store().GetString(name);
    if (!v) return defaultValue;
    // A stored null overrides the default: the caller gets nullopt even when defaultValue holds
    // text. Only an absent key yields defaultValue.
    if (*v == NULL_MARKER) return std::nullopt;
    return v;
}
void ZanticPrefs::SetString(const std::string& name, const std::optional<std::string>& value) {
    ZAN_MAIN_THREAD_ONLY;
    // Null is written as the marker and the key is not removed, so a later read can tell "set to
    // null" from "never set".
    Store().SetString(name, value ? *value : std::string(NULL_MARKER));
}

// ---- Encoded kinds ------------------------------------------------------------------------

int64_t ZanticPrefs::GetLong(const std::string& name, int64_t defaultValue) {
    ZAN_MAIN_THREAD_ONLY;
    // The empty fallback stands for a missing key, as to_string never writes empty text. Stored
    // text that does not parse gives the default as well.
    std::string text = Store().GetString(std::string(LONG_PREFIX) + name, std::string());
    if (text.empty()) return defaultValue;
    return ParseInt64(text).value_or(defaultValue);
}
void ZanticPrefs::SetLong(const std::string& name, int64_t value) {
    ZAN_MAIN_THREAD_ONLY;
    Store().SetString(std::string(LONG_PREFIX) + name, std::to_string(value));
}

DateTime ZanticPrefs::GetDateTime(const std::string& name, DateTime defVal) {
    ZAN_MAIN_THREAD_ONLY;
    // GetLong adds its own prefix in front, so a change to LONG_PREFIX moves the stored dates too.
    // Unparsable text also comes back as -1 and so ends as defVal.
    int64_t packed = GetLong(std::string(DATETIME_PREFIX) + name, -1);
    return packed == -1 ? defVal : DateTime::FromBinary(packed);
}
void ZanticPrefs::SetDateTime(const std::string& name, DateTime value) {
    // SetLong must receive the same prefixed name that GetDateTime passes to GetLong, or the value
    // is not found again.
    ZAN_MAIN_THREAD_ONLY;
    SetLong(std::string(DATETIME_PREFIX) + name, value.ToBinary());
}

// ---- Store --------------------------------------------------------------------------------

bool ZanticPrefs::HasKey(const std::string& storeKey) {
    ZAN_MAIN_THREAD_ONLY;
    // The caller supplies the encoded key: a long saved under "coins" is found as
    // "zantic_long_coins", not as "coins".
    return Store().HasKey(storeKey);
}

engine::PrefsSaveResult ZanticPrefs::Save() {
    // None of the setters above calls this, so a caller that needs its changes on disk calls it
    // after its last set.
    ZAN_MAIN_THREAD_ONLY;
    return Store().Save();
}

} // namespace Zantic::Zanlib
