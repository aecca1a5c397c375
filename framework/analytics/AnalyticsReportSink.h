// AnalyticsReportSink.h: the lower layers' reports as telemetry.
//
// Implements the base layer's report sink: each event goes through ZanticAnalytics (so an error
// before activation also sends one debug beacon), the configuration's facts go into
// BeaconSender's common block, and StartSending activates the sender. The bootstrap installs it
// at the very start of a run; tests that watch telemetry install it themselves.
#pragma once

#include "framework/base/ReportSink.h"

namespace Zantic::Zanlib {

class AnalyticsReportSink : public IReportSink {
public:
    // The process-wide sink (lives for the process).
    static AnalyticsReportSink& Instance();
    // Installs Instance() as the report sink.
    static void Install();

    void Info(const std::string& name, Data data, bool urgent) override;
    void Warn(const std::string& name, Data data, bool urgent) override;
    void Error(const std::string& name, Data data, bool urgent) override;
    void Exception(const std::string& place, const std::exception& failure) override;
    void Exception(const std::string& place, const std::exception_ptr& failure) override;
    void ConfigLoaded(const std::optional<std::string>& version, Data experiments) override;
    void StartSending(int32_t flushIntervalMs) override;
};

} // namespace Zantic::Zanlib
