/*
 * Passes the base layer's reports on to the telemetry classes and holds no state of its own.
 * Events and exceptions go to ZanticAnalytics, while the configuration's facts are written
 * straight into the common block that BeaconSender owns.
 */
#include "framework/analytics/AnalyticsReportSink.h"

#include "framework/analytics/BeaconSender.h"
#include "framework/analytics/ZanticAnalytics.h"

namespace Zantic::Zanlib {

AnalyticsReportSink& AnalyticsReportSink::Instance() {
    // Built on the first call, which C++ makes thread-safe; Install can hand out its address
    // because the object lasts until the process exits.
    static AnalyticsReportSink sink;
    return sink;
}

void AnalyticsReportSink::Install() { ReportSink::Install(&Instance()); }

void AnalyticsReportSink::Info(const std::string& name, Data data, bool urgent) { ZanticAnalytics::Info(name, std::move(data), urgent); }

void AnalyticsReportSink::Warn(const std::string& name, Data data, bool urgent) { ZanticAnalytics::Warn(name, std::move(data), urgent); }

void AnalyticsReportSink::Error(const std::string& name, Data data, bool urgent) { ZanticAnalytics::Error(name, std::move(data), urgent); }

void AnalyticsReportSink::Exception(const std::string& place, const std::exception& failure) {
    ZanticAnalytics::Exception(place, failure);
}

void AnalyticsReportSink::Exception(const std::string& place, const std::exception_ptr& failure) {
    ZanticAnalytics::Exception(place, failure);
}

void AnalyticsReportSink::ConfigLoaded(const std::optional<std::string>& version, Data experiments) {
    // A reference, so the assignments change the shared block itself. Both fields are overwritten,
    // and a missing version clears the earlier one.
    BeaconCommons& commons = BeaconSender::Commons();
    commons.config_ver = version;
    commons.experiments = std::move(experiments);
}

void AnalyticsReportSink::StartSending(int32_t flushIntervalMs) { BeaconSender::Activate(flushIntervalMs); }

} // namespace Zantic::Zanlib
