// ReportSink.h: where the lower layers send their reports and telemetry facts.
//
// State, device and the game's rules report events (an info, a warning, an error, a caught
// failure) and hand the configuration's facts to the telemetry common block through this one
// seam, so they never call the analytics layer, which sits above them. The analytics layer
// implements IReportSink and the bootstrap installs it first thing at start-up; while no sink is
// installed every report is dropped. Reports may come from any thread; install the sink once on
// the main thread before any other thread reports.
//
//   ReportSink::Info("sharing.text");
//   ReportSink::Exception("persisted_object." + name + ".save", std::current_exception());
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace Zantic::Zanlib {

// What a sink does with a report; the analytics layer turns each into one telemetry record.
class IReportSink {
public:
    // Event data: an ordered JSON object, or null for none.
    using Data = nlohmann::ordered_json;

    virtual ~IReportSink() = default;
    // An "info", "warn" or "error" event; `urgent` flushes it at once.
    virtual void Info(const std::string& name, Data data, bool urgent) = 0;
    virtual void Warn(const std::string& name, Data data, bool urgent) = 0;
    virtual void Error(const std::string& name, Data data, bool urgent) = 0;
    // The error event "ex." + place carrying the failure's type and message.
    virtual void Exception(const std::string& place, const std::exception& failure) = 0;
    virtual void Exception(const std::string& place, const std::exception_ptr& failure) = 0;
    // The loaded settings' version and the chosen experiment values (an object), for every later
    // telemetry record.
    virtual void ConfigLoaded(const std::optional<std::string>& version, Data experiments) = 0;
    // Starts sending telemetry now, flushing every `flushIntervalMs` (0: each record at once).
    virtual void StartSending(int32_t flushIntervalMs) = 0;
};

// The installed sink and the calls that reach it.
class ReportSink {
public:
    using Data = IReportSink::Data;

    // Installs the sink (null: reports are dropped). The sink must outlive every report.
    static void Install(IReportSink* sink);
    // The installed sink, or null.
    static IReportSink* Installed();

    static void Info(const std::string& name, Data data = nullptr, bool urgent = true);
    static void Warn(const std::string& name, Data data = nullptr, bool urgent = true);
    static void Error(const std::string& name, Data data = nullptr, bool urgent = true);
    static void Exception(const std::string& place, const std::exception& failure);
    static void Exception(const std::string& place, const std::exception_ptr& failure);
    static void ConfigLoaded(const std::optional<std::string>& version, Data experiments);
    static void StartSending(int32_t flushIntervalMs);
};

} // namespace Zantic::Zanlib
