// ZanticPrefs.h: typed access to the prefs store, with the stored encodings every persisted
// value of the game relies on:
//   bool      -> int 1/0 under the key; reads true only for exactly 1
//   string    -> string under the key; null is the marker "__NULL_VAL__"; "" stays ""
//   int64     -> decimal text under "zantic_long_" + key
//   date-time -> int64 encoding of the packed number under "zantic_datetime_" + key
//                (so the store key is "zantic_long_zantic_datetime_" + key); -1 is absent
//   enum      -> int under "zantic_enum_" + key; -1 is absent
// Sets reach the store's memory at once and disk on Save(). Main thread.
#pragma once

#include "engine/platform/PrefsStore.h"
#include "framework/state/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

namespace Zantic::Zanlib {

class ZanticPrefs {
public:
    static constexpr const char* LONG_PREFIX = "zantic_long_";
    static constexpr const char* DATETIME_PREFIX = "zantic_datetime_";
    static constexpr const char* ENUM_PREFIX = "zantic_enum_";
    // Stored in place of a null string.
    static constexpr const char* NULL_MARKER = "__NULL_VAL__";

    static bool GetBool(const std::string& name, bool default_value);
    static void SetBool(const std::string& name, bool value);
    static int32_t GetInt(const std::string& name, int32_t defaultValue);
    static void SetInt(const std::string& name, int32_t value);
    static float GetFloat(const std::string& name, float defaultValue);
    static void SetFloat(const std::string& name, float value);
    static std::optional<std::string> GetString(const std::string& name, const std::optional<std::string>& defaultValue);
    static void SetString(const std::string& name, const std::optional<std::string>& value);
    static int64_t GetLong(const std::string& name, int64_t defaultValue);
    static void SetLong(const std::string& name, int64_t value);
    static DateTime GetDateTime(const std::string& name, DateTime defVal);
    static void SetDateTime(const std::string& name, DateTime value);

    // Enumerations with a 32-bit underlying type; any stored number but -1 is returned unchecked.
    template <typename T> static T GetEnum(const std::string& name, T defaultValue) {
        static_assert(std::is_enum_v<T> && sizeof(std::underlying_type_t<T>) == 4, "enum must have a 32-bit underlying type");
        int32_t v = GetInt(std::string(ENUM_PREFIX) + name, -1);
        return v == -1 ? defaultValue : static_cast<T>(v);
    }
    template <typename T> static void SetEnum(const std::string& name, T value) {
        static_assert(std::is_enum_v<T> && sizeof(std::underlying_type_t<T>) == 4, "enum must have a 32-bit underlying type");
        SetInt(std::string(ENUM_PREFIX) + name, static_cast<int32_t>(value));
    }

    // Whether the store holds the exact store key (no prefix added).
    static bool HasKey(const std::string& storeKey);
    // Writes every change to disk; the store's failure is returned, not thrown.
    static engine::PrefsSaveResult Save();

    // The store used (the process-wide one).
    static engine::PrefsStore& Store();
};

// Parses a whole text as a decimal 64-bit integer (optional leading '-'); nullopt otherwise.
std::optional<int64_t> ParseInt64(const std::string& text);

} // namespace Zantic::Zanlib
