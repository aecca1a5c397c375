// StateReport.cpp: reports go to the engine console until the framework's logger exists.
#include "framework/state/StateReport.h"

#include "engine/core/Log.h"

namespace Zantic::Zanlib::StateReport {

void Info(std::string_view message) { engine::Log::Info(message); }
void Error(std::string_view message) { engine::Log::Error(message); }

} // namespace Zantic::Zanlib::StateReport
