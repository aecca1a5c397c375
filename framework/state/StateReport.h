// StateReport.h: where state and storage code report problems. One seam, so the framework's
// reporting (admin log, telemetry) can take over without touching callers.
#pragma once

#include <string_view>

namespace Zantic::Zanlib::StateReport {

void Info(std::string_view message);
void Error(std::string_view message);

} // namespace Zantic::Zanlib::StateReport
