// DebugX.cpp: hooks are swapped as a whole under a lock, so a worker thread logging while the
// main thread installs them sees either the old or the new set.
#include "framework/base/DebugX.h"

#include "framework/base/ContractMarkers.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <unordered_set>

namespace Zantic::Zanlib {

namespace {

// Sends a log line first to the log store hook and then to the engine console, dropping it on the
// way when the country, the caller's flag or the production flag rules it out. The public log
// calls differ only in the level they pass to Write, which works on one snapshot of the hooks from
// start to end. Hooks and start-up marks are shared state, each behind its own mutex, and both are
// built on first use.
enum class Level { Info, Warning, Error };

std::mutex& HooksMutex() { static std::mutex m; return m; }
// The slot starts with a default set and its setters store only newly made ones, so readers can
// dereference it without a null check.
std::shared_ptr<const DebugXHooks>& HooksSlot() {
    static std::shared_ptr<const DebugXHooks> hooks = std::make_shared<DebugXHooks>();
    return hooks;
}
// Returns a counted copy of the pointer: the set stays alive if another thread swaps it meanwhile,
// and the hooks run with the mutex released, so a hook may itself log or install hooks without
// deadlock.
std::shared_ptr<const DebugXHooks> CurrentHooks() {
    std::lock_guard lock(HooksMutex());
    return HooksSlot();
}

std::mutex& MarksMutex() { static std::mutex m; return m; }
std::unordered_set<std::string>& Marks() { static std::unordered_set<std::string> marks; return marks; }

bool IsActive(const DebugXHooks& hooks) {
    if (!hooks.countryCode) return true;
    std::optional<std::string> country = hooks.countryCode();
    return !country || country->empty() || *country == "IL";
}

std::string Dated(std::string_view message) {
    return fmt::format("[{:.3f}] {}", engine::Time::RealtimeSinceStartup(), message);
}

void Write(Level level, std::string_view message, bool dontAddToAdminLog, bool preventConsoleEventInterception) {
    auto hooks = CurrentHooks();
    if (!IsActive(*hooks)) return;
    if (!dontAddToAdminLog && hooks->addLogRecord) {
        std::optional<std::string> tag;
        if (level == Level::Warning) tag = "warn";
        if (level == Level::Error) tag = "error";
        hooks->addLogRecord(Dated(message), tag);
    }
    // Tested after the log store has its record, so production still keeps information and warning
    // lines there.
    if (level != Level::Error && hooks->isProduction && hooks->isProduction()) return;
    std::string line(message);
    if (preventConsoleEventInterception) line += DebugX::DummySuffix;
    switch (level) {
        case Level::Info: engine::Log::Info(line); break;
        case Level::Warning: engine::Log::Warning(line); break;
        case Level::Error: engine::Log::Error(line); break;
    }
}

} // namespace

// --- Lines ---

void DebugX::Log(std::string_view message, bool dontAddToAdminLog, bool preventConsoleEventInterception) {
    Write(Level::Info, message, dontAddToAdminLog, preventConsoleEventInterception);
}

void DebugX::LogWarning(std::string_view message, bool dontAddToAdminLog, bool preventConsoleEventInterception) {
    Write(Level::Warning, message, dontAddToAdminLog, preventConsoleEventInterception);
}

void DebugX::LogError(std::string_view message, bool dontAddToAdminLog, bool preventConsoleEventInterception) {
    Write(Level::Error, message, dontAddToAdminLog, preventConsoleEventInterception);
}

void DebugX::LogEditor(std::string_view /*message*/) {}

void DebugX::InitLog(std::string_view /*message*/) {}

std::string DebugX::CreateDatedLogMessage(std::string_view originalMessage) {
    if (!Active()) return {};
    return Dated(originalMessage);
}

// --- Marks ---

void DebugX::MarkSet(const std::string& name) {
    ZAN_MAIN_THREAD_ONLY;
    if (!Active()) return;
    std::lock_guard lock(MarksMutex());
    Marks().insert(name);
}

void DebugX::AssertSet(const std::string& name) {
    if (!Active()) return;
    // IsMarkSet has released the marks mutex by the time the error is logged, so a hook may query
    // marks.
    if (IsMarkSet(name)) return;
    LogError("Dependency '" + name + "' is not set", false, false);
}

bool DebugX::IsMarkSet(const std::string& name) {
    std::lock_guard lock(MarksMutex());
    return Marks().contains(name);
}

// --- Activity and hooks ---

bool DebugX::Active() { return IsActive(*CurrentHooks()); }

void DebugX::SetHooks(DebugXHooks hooks) {
    auto next = std::make_shared<const DebugXHooks>(std::move(hooks));
    std::lock_guard lock(HooksMutex());
    HooksSlot() = std::move(next);
}

void DebugX::SetLogStoreHook(std::function<void(const std::string&, const std::optional<std::string>&)> addLogRecord) {
    std::lock_guard lock(HooksMutex());
    // Copying and storing happen under one lock; otherwise a SetHooks call between the two would
    // be overwritten by the stale copy.
    auto next = std::make_shared<DebugXHooks>(*HooksSlot());
    next->addLogRecord = std::move(addLogRecord);
    HooksSlot() = std::move(next);
}

void DebugX::Reset() {
    // SetHooks takes and releases the hooks mutex before the marks mutex is locked, so the two are
    // not held together.
    SetHooks({});
    std::lock_guard lock(MarksMutex());
    Marks().clear();
}

} // namespace Zantic::Zanlib
