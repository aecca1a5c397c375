// DebugBeacon.cpp: the debug beacon's query, its sending, and the engine-log forwarder.
#include "framework/analytics/DebugBeacon.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Application.h"
#include "framework/analytics/AnalyticsHooks.h"
#include "framework/analytics/LoggingService.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/DebugX.h"
#include "framework/base/HttpUtils.h"
#include "framework/base/TimeUtils.h"

#include <fmt/format.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace Zantic::Zanlib {

// ---------------------------------------------------------------------------------------------
// Debug beacon
// ---------------------------------------------------------------------------------------------

namespace {

// Generous limit: the request is fire-and-forget and must not hold a connection for ever.
constexpr int32_t DebugBeaconTimeoutMs = 60000;

using Getter = std::function<std::optional<std::string>()>;

// The text of a getter: "-" when it throws, "" when it gives none.
std::string ValueOf(const Getter& get) {
    // Catching per value means one failing getter costs its own text and not the whole beacon.
    try {
        auto v = get();
        return v ? *v : std::string();
    } catch (...) {
        return "-";
    }
}

// Takes the address by value because the callers drop the task and return while the request may
// still be running. Nobody awaits the result, so exceptions have to end here.
engine::Task<void> SendAsync(std::string url) {
    try {
        co_await HttpUtils::HttpReq(url, "GET", {}, DebugBeaconTimeoutMs, "debug_beacon", false);
    } catch (...) {
        // Lost by design; HttpUtils has already logged the failure.
    }
}

} // namespace

std::string DebugBeacon::EscapeValue(const std::string& value) {
    // The replace handler swaps ill-formed UTF-8 for the replacement character, where the default
    // would throw. Other non-ASCII text stays as UTF-8 for the URL escaping.
    std::string dumped = nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // A dumped string starts and ends with a quote, so its size is at least 2 and the subtraction
    // cannot wrap. For a"b the dump has 6 characters, and the 4 in the middle, a\"b, are then
    // URL-escaped.
    return HttpUtils::UrlEscape(std::string_view(dumped).substr(1, dumped.size() - 2));
}

// The pairs sit in a vector because their order is kept and "module" occurs twice, which a map
// could not hold.
std::string DebugBeacon::BuildQuery(const std::string& evt, const std::string& level) {
    auto identity = [](std::string AppIdentity::*member) -> Getter {
        // Only the member pointer is captured; the identity is read when ValueOf calls the getter,
        // so a failure there falls inside its try.
        return [member] { return std::optional<std::string>(AnalyticsHooks::Identity().*member); };
    };
    auto fixed = [](std::string v) -> Getter { return [v] { return std::optional<std::string>(v); }; };
    const std::vector<std::pair<const char*, Getter>> pairs = {
        {"env", fixed("debug")},
        {"module", fixed("default")},
        {"level", fixed(level)},
        {"event", fixed(evt)},
        {"system", identity(&AppIdentity::systemName)},
        {"component", fixed("game")},
        {"module", fixed("default")},
        {"ua_name", identity(&AppIdentity::uaName)},
        {"ver", identity(&AppIdentity::ver)},
        {"hostname", identity(&AppIdentity::hostname)},
        {"os_name", identity(&AppIdentity::osName)},
        {"os_major", identity(&AppIdentity::osMajor)},
        {"run_id", identity(&AppIdentity::runId)},
    };
    // The JSON punctuation is written already URL-escaped: %7b and %7d are the braces, %22 a
    // quote, %3a a colon and %2c a comma. The first pair thus reads %22env%22%3a%22debug%22.
    std::string out = "__req=%7b";
    bool first = true;
    for (const auto& [key, get] : pairs) {
        if (!first) out += "%2c";
        first = false;
        out += fmt::format("%22{}%22%3a%22{}%22", key, EscapeValue(ValueOf(get)));
    }
    try {
        // The clock is read before anything is appended, so a failure leaves the text complete and
        // still valid JSON. The leading comma relies on the pairs above.
        out += fmt::format("%2c%22{}%22%3a%22{}%22", "time_ms", TimeUtils::UnixTimeMs());
    } catch (...) {
        // the pair is left out
    }
    return out + "%7d";
}

void DebugBeacon::SendDebugBeacon(const std::string& evt, const std::string& level) {
    try {
        auto hooks = AnalyticsHooks::Current();
        std::string host = hooks->loggingHost ? hooks->loggingHost() : std::string();
        // Built on the calling thread, so time_ms is the time of the call even when the request is
        // posted to the main thread.
        std::string url = host + "/p1?" + BuildQuery(evt, level);
        // Requests complete on the main thread; start them there too.
        if (engine::MainThread::IsMainThread()) SendAsync(std::move(url));
        else engine::MainThread::Post([url] { SendAsync(url); });
    } catch (const std::exception& e) {
        DebugX::LogWarning(std::string("Failed to send debug beacon: ") + e.what(), true, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Engine-log forwarding
// ---------------------------------------------------------------------------------------------

namespace {
// Atomic, so lines handled on several threads each get their own number.
std::atomic<int32_t> gTrackedErrors{0}; // engine errors and exceptions seen this run
std::mutex gListenerLock;               // guards gListenerId
int gListenerId = -1;                   // the log-stream subscription, or -1
} // namespace

void EngineLogForwarder::Register() {
    // Held across both the test and the subscription, so two simultaneous calls cannot subscribe
    // twice.
    std::lock_guard lock(gListenerLock);
    if (gListenerId != -1) return;
    gListenerId = engine::Log::AddListener(
        [](const std::string& message, const std::string& stack, engine::LogType type) { HandleLog(message, stack, type); });
}

void EngineLogForwarder::HandleLog(const std::string& message, const std::string& stack, engine::LogType type) {
    if (!engine::Application::IsPlaying()) return;
    // The length test comes first because the subtraction would wrap for a message shorter than
    // the suffix. Messages ending in it are neither tracked nor stored.
    if (message.size() >= DebugX::DummySuffix.size() &&
        message.compare(message.size() - DebugX::DummySuffix.size(), DebugX::DummySuffix.size(), DebugX::DummySuffix) == 0)
        return;
    const std::string product = EngineProductName;
    auto store = [&](const std::string& prefix, const std::string& level) {
        // Looked up for each line, so a changed hook takes effect at the next one; without a hook
        // the line goes to the logging service.
        auto hooks = AnalyticsHooks::Current();
        std::string line = DebugX::CreateDatedLogMessage(prefix + message);
        if (hooks->addLogRecord) hooks->addLogRecord(line, level);
        else LoggingService::Instance().AddLogRecord(line, level);
    };
    auto tracked = [&](const std::string& eventName) {
        // Errors and exceptions share this count: after 7 errors and 3 exceptions, the next of
        // either kind gets 11 and only causes the warning.
        int32_t count = ++gTrackedErrors;
        if (count <= MaxErrorsToTrack) {
            ZanticAnalytics::Error(eventName, {{"condition", message}, {"trace", stack}}, true);
        } else {
            DebugX::LogWarning(fmt::format("Stopped logging error log records after the {}'th...", MaxErrorsToTrack), false, true);
        }
    };
    // Errors and exceptions become events such as "Engine error" and are not stored here; warnings
    // and log lines are stored and do not use up the limit. Asserts are ignored.
    switch (type) {
    case engine::LogType::Error: tracked(product + " error"); break;
    case engine::LogType::Exception: tracked(product + " exception"); break;
    case engine::LogType::Warning: store(product + " warning: ", "warn"); break;
    case engine::LogType::Log: store(product + " log: ", "debug"); break;
    case engine::LogType::Assert: break;
    }
}

// Keeps rising past MaxErrorsToTrack, so it can exceed the number of events sent.
int32_t EngineLogForwarder::TrackedErrorCount() { return gTrackedErrors.load(); }

void EngineLogForwarder::ResetForTests() {
    std::lock_guard lock(gListenerLock);
    // The listener is removed while its id is still known; the -1 afterwards lets Register
    // subscribe again.
    if (gListenerId != -1) engine::Log::RemoveListener(gListenerId);
    gListenerId = -1;
    gTrackedErrors = 0;
}

} // namespace Zantic::Zanlib
