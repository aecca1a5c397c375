// DebugX.h: the framework's debug log and its start-up marks.
//
// A line goes (dated "[12.345] text") to the console's log store and to the engine console.
// The log is active while the country is unknown or "IL"; for any other country every call does
// nothing. In production only LogError reaches the engine console. A line whose console copy
// must not be forwarded again by the engine-log handler carries DebugX::DummySuffix.
// Marks record that a start-up step has run; AssertSet reports a missing one (never throws).
//
// The country, the log store and the production flag belong to later subsystems; they reach
// DebugX through DebugXHooks, which default to "country unknown", "no log store", "not production".
// Log, LogWarning, LogError, CreateDatedLogMessage and AssertSet are thread-safe; MarkSet is
// main-thread only.
#pragma once

#include "framework/base/ContractMarkers.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Zantic::Zanlib {

// What DebugX reads from the rest of the framework. Unset members take the defaults.
struct DebugXHooks {
    // The known country code; none or "" while it is not determined yet. Any thread.
    std::function<std::optional<std::string>()> countryCode;
    // Adds a line to the log store; level is none for Log, "warn" or "error". Any thread.
    std::function<void(const std::string& line, const std::optional<std::string>& level)> addLogRecord;
    // Whether this is a production build of the app.
    std::function<bool()> isProduction;
};

class DebugX {
public:
    // Appended to console lines that the engine-log handler must ignore.
    static constexpr std::string_view DummySuffix = "<color=dummy></color>";

    // Information line: to the log store (unless dontAddToAdminLog), then the console (not in production).
    ZAN_THREAD_SAFE static void Log(std::string_view message, bool dontAddToAdminLog = false, bool preventConsoleEventInterception = false);
    // Warning line: level "warn" in the log store; not on the console in production.
    ZAN_THREAD_SAFE static void LogWarning(std::string_view message, bool dontAddToAdminLog = false, bool preventConsoleEventInterception = false);
    // Error line: level "error" in the log store; always on the console.
    ZAN_THREAD_SAFE static void LogError(std::string_view message, bool dontAddToAdminLog = false, bool preventConsoleEventInterception = false);
    // Editor-only tracing: its calls exist only in editor builds, and this program has no
    // editor, so it writes nothing.
    static void LogEditor(std::string_view message);
    // Start-up tracing whose calls are left out of every build: writes nothing.
    static void InitLog(std::string_view message);

    // "[seconds since start, 3 decimals] message"; "" while inactive.
    ZAN_THREAD_SAFE ZAN_NO_CONSOLE static std::string CreateDatedLogMessage(std::string_view originalMessage);

    // Records that `name` has been set (only while active). Main thread only.
    static void MarkSet(const std::string& name);
    // Logs "Dependency '<name>' is not set" as an error when active and the mark is missing.
    // Profiling sections on workers check "MainThreadId" through it.
    ZAN_THREAD_SAFE static void AssertSet(const std::string& name);
    // Whether a mark has been set.
    static bool IsMarkSet(const std::string& name);

    // True while the country is unknown or "IL".
    static bool Active();

    // Installs the hooks (unset members fall back to the defaults).
    static void SetHooks(DebugXHooks hooks);
    // Replaces only the log-store hook, keeping the others (the log store installs itself).
    static void SetLogStoreHook(std::function<void(const std::string& line, const std::optional<std::string>& level)> addLogRecord);
    // Back to the defaults, and forgets every mark (for tests and a fresh start-up).
    static void Reset();
};

} // namespace Zantic::Zanlib
