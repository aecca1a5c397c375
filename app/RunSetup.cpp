#include "app/RunSetup.h"

#include "engine/core/Application.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DeepLink.h"
#include "engine/platform/PrefsStore.h"

#include <cstdio>

namespace app {

std::optional<std::string> PrepareRun(const CommandLine& cmd) {
    engine::DataFolder::InitFromArgs(cmd.Argc(), cmd.Argv());
    // A data folder that cannot be written leaves the run in memory, with every failed save reported.
    if (engine::FolderResult folder = engine::DataFolder::Ensure(engine::DataFolder::Root()); !folder.exists)
        return "cannot make the data folder: " + folder.error;
    if (!engine::PrefsStore::Main().Open(engine::DataFolder::PrefsFolder()).persistent)
        std::fprintf(stderr, "solvane: the prefs store is not on disk; this run's data will not be kept\n");
    // A link hands the app over as the platform's activation would, before anything starts.
    engine::DeepLinkActivation::ActivateFromArgs(cmd.Argc(), cmd.Argv());
    engine::Application::SetVersion(SOLVANE_VERSION);
    return std::nullopt;
}

} // namespace app
