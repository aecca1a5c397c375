// LoggingService.h: the log store, the latest lines of the run for the developers' console.
//
// Each line is kept wrapped in the console's colour markup by level:
//   "debug" #888888, "info" green (purple when the text contains "error"), "warn" orange,
//   "error" red, any other level purple, no level: no tags.
// At most 201 lines are kept, oldest first; error lines are counted for the run, and the per-frame
// step raises OnNewErrorLogRecords (at most once a frame) when error lines arrived since the last.
// Creating the store plugs it into DebugX, so every debug line lands here.
// AddLogRecord, ErrorCount and LogRecords: any thread. OnFrame and the event: main thread.
#pragma once

#include "engine/core/Event.h"
#include "framework/base/ServiceBase.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

class LoggingService : public ServiceBase {
public:
    // Lines kept beyond the newest one (201 in all).
    static constexpr int32_t MAX_CACHED_LOG_RECORDS = 200;

    // The store, created on first use (which installs the DebugX log-store hook).
    static LoggingService& Instance();

    // Stores one line; an "error" line adds to the error count. Any thread.
    void AddLogRecord(const std::string& styledLogStr, const std::optional<std::string>& level = std::nullopt);
    // Error lines stored in the run; never decreases.
    int32_t ErrorCount() const { return errorCount_.load(); }
    // The stored lines, oldest first.
    std::vector<std::string> LogRecords() const;
    // Raised in OnFrame when error lines arrived since the previous frame.
    engine::Event<> OnNewErrorLogRecords;

    // "<color=C>" + str cut to maxLength (with " ...") + "</color>"; no tags without a level.
    static std::string WrapInLevelColor(const std::string& str, const std::optional<std::string>& level = std::nullopt,
                                        int32_t maxLength = std::numeric_limits<int32_t>::max());

    // Per-frame step (service manager).
    void OnFrame() override;

    // Empties the store and the counts (tests).
    void ResetForTests();

    LoggingService();

private:
    mutable std::mutex mutex_;              // guards logStrings_
    std::deque<std::string> logStrings_;    // stored lines, oldest first
    std::atomic<int32_t> errorCount_{0};    // error lines stored in the run
    int32_t errorCountAtLastUpdate_ = 0;    // errorCount_ as OnFrame last saw it
};

} // namespace Zantic::Zanlib
