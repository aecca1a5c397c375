// BaseTestSupport.h: frame pumping for tests that wait on real HTTP, and a warning recorder.
#pragma once

#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/DebugX.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace basetest {

// Runs frames until `done` or 15 s of real time (a safety net, never a timing assertion).
inline bool PumpUntil(const std::function<bool()>& done) {
    using Clock = std::chrono::steady_clock;
    static uint64_t frame = 0;
    auto start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > std::chrono::seconds(15)) return false;
        engine::Scheduler::Main().WaitForPosted(std::chrono::milliseconds(20));
        engine::FrameTime t;
        t.frame = ++frame;
        t.realTime = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
        t.scaledTime = t.realTime;
        engine::Scheduler::Main().RunFrame(t);
    }
    return true;
}

template <typename T> bool Pump(const engine::Task<T>& task) {
    return PumpUntil([&] { return task.IsCompleted(); });
}

// Records the debug log's lines with their levels while alive.
class LogRecorder {
public:
    struct Line {
        std::string text;  // the dated line
        std::string level; // "", "warn" or "error"
    };
    LogRecorder() {
        Zantic::Zanlib::DebugX::Reset();
        Zantic::Zanlib::DebugXHooks hooks;
        hooks.addLogRecord = [this](const std::string& line, const std::optional<std::string>& level) {
            lines_.push_back({line, level.value_or("")});
        };
        Zantic::Zanlib::DebugX::SetHooks(hooks);
    }
    ~LogRecorder() { Zantic::Zanlib::DebugX::Reset(); }
    // Lines of one level that contain `part`.
    std::vector<std::string> Find(const std::string& level, const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& l : lines_)
            if (l.level == level && l.text.find(part) != std::string::npos) out.push_back(l.text);
        return out;
    }
    const std::vector<Line>& Lines() const { return lines_; }

private:
    std::vector<Line> lines_; // main thread only in these tests
};

} // namespace basetest
