// RunSetup.h: what every game run does before the engine starts: the data folder, the prefs
// store on disk, an opening link handed over as the platform's activation, and the app version.
#pragma once

#include "app/CommandLine.h"

#include <optional>
#include <string>

namespace app {

// Reads --data-dir and --link; warns on stderr when the prefs store cannot be kept on disk.
// Only a data folder that cannot even be made stops the run: the message is returned.
std::optional<std::string> PrepareRun(const CommandLine& cmd);

} // namespace app
