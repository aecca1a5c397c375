#include "app/HeadlessCommand.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PrefsStore.h"
#include "framework/core/AsyncUtils.h"
#include "framework/core/TimeUtils.h"
#include "framework/state/PrefsSaver.h"
#include "framework/state/StorageUtils.h"

#include <cstdio>

namespace app {

int RunHeadless(const CommandLine& cmd) {
    std::string error;
    auto frames = cmd.IntValue("--frames", 1, error);
    if (!frames) return BadInput(error);
    if (auto dir = cmd.Value("--data-dir"); dir && dir->empty()) return BadInput("--data-dir needs a folder");

    engine::DataFolder::InitFromArgs(cmd.Argc(), cmd.Argv());
    engine::Engine eng(engine::EngineConfig{.fixedDelta = 1.0 / 60.0});
    Zantic::Zanlib::TimeUtils::InitOnMainThread();
    Zantic::Zanlib::AsyncUtils::InitOnMainThread();
    Zantic::Zanlib::StorageUtils::InitOnMainThread();
    engine::PrefsStore::Main().Open(engine::DataFolder::PrefsFolder());

    Zantic::Zanlib::PrefsSaver saver;
    for (int i = 0; i < *frames && !eng.HasQuit(); ++i) {
        eng.Step();
        saver.Tick(engine::Time::RealtimeSinceStartup());
    }
    eng.Quit();
    saver.OnApplicationQuit();
    std::printf("{\"frames\":%lld}\n", static_cast<long long>(engine::Time::FrameCount()));
    return kExitOk;
}

} // namespace app
