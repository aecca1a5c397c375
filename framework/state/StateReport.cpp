// StateReport.cpp: state and storage problems go to the framework's debug log (log store and
// engine console).
#include "framework/state/StateReport.h"

#include "framework/base/DebugX.h"

namespace Zantic::Zanlib::StateReport {

void Info(std::string_view message) { DebugX::Log(message); }
void Error(std::string_view message) { DebugX::LogError(message); }

} // namespace Zantic::Zanlib::StateReport
