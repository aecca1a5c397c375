// LoggingService.cpp: the length check and the drop of the oldest line happen under one lock, so
// concurrent writers never leave more than 201 lines.
#include "framework/analytics/LoggingService.h"

#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/StringUtils.h"

namespace Zantic::Zanlib {

namespace {
const char* ColorOf(const std::string& level) {
    if (level == "debug") return "#888888";
    if (level == "info") return "green";
    if (level == "warn") return "orange";
    if (level == "error") return "red";
    // Catches every other level, including the "info_error" that AddLogRecord makes up.
    return "purple";
}
} // namespace

LoggingService::LoggingService() {
    // The hook captures nothing and looks the service up for each line.
    DebugX::SetLogStoreHook([](const std::string& line, const std::optional<std::string>& level) {
        LoggingService::Instance().AddLogRecord(line, level);
    });
}

LoggingService& LoggingService::Instance() { return ServiceInstance<LoggingService>(); }

void LoggingService::AddLogRecord(const std::string& styledLogStr, const std::optional<std::string>& level) {
    if (level && *level == "error") errorCount_.fetch_add(1);
    std::optional<std::string> used = level;
    // Changes the colour only: an info line containing "error" does not raise errorCount_. The
    // search is case-sensitive.
    if (level && *level == "info" && styledLogStr.find("error") != std::string::npos) used = "info_error";
    std::string line = WrapInLevelColor(styledLogStr, used);
    std::lock_guard lock(mutex_);
    // Tested before the push, so the store may hold one line more than the limit: at 201 lines,
    // one is dropped and one added.
    if (logStrings_.size() > static_cast<size_t>(MAX_CACHED_LOG_RECORDS)) logStrings_.pop_front();
    logStrings_.push_back(std::move(line));
}

std::vector<std::string> LoggingService::LogRecords() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so callers can read it while others log.
    return {logStrings_.begin(), logStrings_.end()};
}

std::string LoggingService::WrapInLevelColor(const std::string& str, const std::optional<std::string>& level, int32_t maxLength) {
    // Capped before the tags are added, so the closing tag cannot be cut off.
    std::string capped = CapLength(str, maxLength);
    if (!level) return capped;
    return std::string("<color=") + ColorOf(*level) + ">" + capped + "</color>";
}

void LoggingService::OnFrame() {
    ZAN_MAIN_THREAD_ONLY;
    // Several errors between two frames raise one event: a count going from 3 to 5 invokes the
    // listeners once.
    if (errorCount_.load() == errorCountAtLastUpdate_) return;
    OnNewErrorLogRecords.Invoke();
    // Read again after the listeners ran, so errors they log themselves do not raise the event
    // anew in the next frame.
    errorCountAtLastUpdate_ = errorCount_.load();
}

void LoggingService::ResetForTests() {
    std::lock_guard lock(mutex_);
    logStrings_.clear();
    errorCount_.store(0);
    errorCountAtLastUpdate_ = 0;
}

} // namespace Zantic::Zanlib
