// StorageReport.cpp: once-per-outage reports of storage failures.
#include "framework/state/StorageReport.h"

#include "engine/core/Log.h"
#include "framework/base/DebugX.h"
#include "framework/base/ReportSink.h"

#include <mutex>
#include <set>

namespace Zantic::Zanlib::StorageReport {

namespace {
std::mutex gMutex;             // guards gFailing
std::set<std::string> gFailing; // names whose last operation failed and was reported
} // namespace

void Failure(const std::string& name, const std::string& op, const std::string& error) {
    {
        std::lock_guard lock(gMutex);
        if (!gFailing.insert(name).second) return;
    }
    // The console line carries the suffix that keeps the engine-log forwarder from sending it a
    // second time; the event below is the telemetry copy.
    engine::Log::Error("Storage: " + op + " of " + name + " failed: " + error + std::string(DebugX::DummySuffix));
    ReportSink::Error(kFailureEvent, {{"name", name}, {"op", op}, {"err", error}}, true);
}

void Success(const std::string& name) {
    std::lock_guard lock(gMutex);
    gFailing.erase(name);
}

void ResetForTests() {
    std::lock_guard lock(gMutex);
    gFailing.clear();
}

} // namespace Zantic::Zanlib::StorageReport
