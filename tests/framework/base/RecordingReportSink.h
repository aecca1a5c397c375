// RecordingReportSink.h: a report sink that keeps every report, installed while it lives.
#pragma once

#include "framework/base/ReportSink.h"

#include <mutex>
#include <string>
#include <vector>

namespace basetest {

class RecordingReportSink : public Zantic::Zanlib::IReportSink {
public:
    // One report: its kind ("info", "warn", "error", "ex"), name (place for "ex") and data.
    struct Report {
        std::string kind;
        std::string name;
        Data data;
    };

    RecordingReportSink() { Zantic::Zanlib::ReportSink::Install(this); }
    ~RecordingReportSink() override { Zantic::Zanlib::ReportSink::Install(nullptr); }
    RecordingReportSink(const RecordingReportSink&) = delete;
    RecordingReportSink& operator=(const RecordingReportSink&) = delete;

    void Info(const std::string& name, Data data, bool) override { Add("info", name, std::move(data)); }
    void Warn(const std::string& name, Data data, bool) override { Add("warn", name, std::move(data)); }
    void Error(const std::string& name, Data data, bool) override { Add("error", name, std::move(data)); }
    void Exception(const std::string& place, const std::exception& failure) override {
        Add("ex", place, Data{{"message", failure.what()}});
    }
    void Exception(const std::string& place, const std::exception_ptr&) override { Add("ex", place, nullptr); }
    void ConfigLoaded(const std::optional<std::string>& version, Data experiments) override {
        Add("config", version.value_or(""), std::move(experiments));
    }
    void StartSending(int32_t flushIntervalMs) override { Add("start", std::to_string(flushIntervalMs), nullptr); }

    // Every report so far, in arrival order.
    std::vector<Report> Reports() const {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    // Forgets the reports so far.
    void Clear() {
        std::lock_guard lock(mutex_);
        reports_.clear();
    }
    // Reports with this name.
    size_t Count(const std::string& name) const {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const Report& r : reports_) n += r.name == name ? 1 : 0;
        return n;
    }

private:
    void Add(const char* kind, const std::string& name, Data data) {
        std::lock_guard lock(mutex_);
        reports_.push_back({kind, name, std::move(data)});
    }

    mutable std::mutex mutex_;     // reports may come from workers
    std::vector<Report> reports_;  // arrival order
};

} // namespace basetest
