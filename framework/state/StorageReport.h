// StorageReport.h: how failures of the data folder, the object files and the prefs store are
// reported. Losing a player's data silently is worse than a noisy line, so a failure reaches the
// terminal (the engine console, stderr) and telemetry (the report sink, as the error event
// "storage.failed" {name, op, err}) whatever the debug log's switch says.
//
// A failure is reported once per name until an operation on that name succeeds again, so a full
// disk does not flood either channel with the same line every save. Any thread.
#pragma once

#include <string>

namespace Zantic::Zanlib::StorageReport {

// The event every failure is sent as.
inline constexpr const char* kFailureEvent = "storage.failed";

// A failed operation `op` ("save", "open", "folder", ...) on `name` (an object name, "prefs", the
// data folder); reported unless the same name failed already and has not succeeded since.
void Failure(const std::string& name, const std::string& op, const std::string& error);
// An operation on `name` succeeded: its next failure is reported again.
void Success(const std::string& name);
// Forgets which names failed (tests).
void ResetForTests();

} // namespace Zantic::Zanlib::StorageReport
