/*
 * Passes each report on to the one installed sink, held in a process-wide atomic pointer, and
 * drops the report when that pointer is null. The calls run on the reporting thread, with no queue
 * or lock here, so a sink must cope with concurrent calls itself.
 */
#include "framework/base/ReportSink.h"

#include <atomic>

namespace Zantic::Zanlib {

namespace {
// Read from any thread; written once at start-up (and by tests between cases).
std::atomic<IReportSink*> gSink{nullptr};
} // namespace

// Stores only the pointer: ownership stays with the caller, and a sink replaced here is not
// deleted.
void ReportSink::Install(IReportSink* sink) { gSink.store(sink); }

IReportSink* ReportSink::Installed() { return gSink.load(); }

void ReportSink::Info(const std::string& name, Data data, bool urgent) {
    // One load into a local serves both the null test and the call, so an Install in between
    // cannot turn the pointer null.
    if (IReportSink* s = gSink.load()) s->Info(name, std::move(data), urgent);
}

void ReportSink::Warn(const std::string& name, Data data, bool urgent) {
    if (IReportSink* s = gSink.load()) s->Warn(name, std::move(data), urgent);
}

void ReportSink::Error(const std::string& name, Data data, bool urgent) {
    if (IReportSink* s = gSink.load()) s->Error(name, std::move(data), urgent);
}

void ReportSink::Exception(const std::string& place, const std::exception& failure) {
    if (IReportSink* s = gSink.load()) s->Exception(place, failure);
}

void ReportSink::Exception(const std::string& place, const std::exception_ptr& failure) {
    if (IReportSink* s = gSink.load()) s->Exception(place, failure);
}

void ReportSink::ConfigLoaded(const std::optional<std::string>& version, Data experiments) {
    if (IReportSink* s = gSink.load()) s->ConfigLoaded(version, std::move(experiments));
}

void ReportSink::StartSending(int32_t flushIntervalMs) {
    if (IReportSink* s = gSink.load()) s->StartSending(flushIntervalMs);
}

} // namespace Zantic::Zanlib
