// LevelMapFuzz.cpp: the saved level map. The first byte says which saved file the rest is (the
// map "curr_level_sets" or the older single set "curr_levels") and the second byte the active
// slot; the map manager then loads as at start (saved map, shipped map, first shipped map),
// follows the active level, collapses it and saves.
#include "fuzz/FuzzTarget.h"

#include "engine/core/Log.h"
#include "engine/platform/PrefsStore.h"
#include "framework/state/InfraState.h"
#include "framework/state/LevelMapManager.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/TextResources.h"

#include <exception>
#include <memory>
#include <unistd.h>

using namespace Zantic::Zanlib;

namespace {

struct World {
    std::filesystem::path data;
    std::unique_ptr<InfraState> infra;
    World() {
        engine::Log::SetEchoToStderr(false);
        data = std::filesystem::temp_directory_path() / ("solvane-fuzz-map-" + std::to_string(getpid()));
        std::filesystem::create_directories(data);
        StorageUtils::SetDataPath(data);
        TextResources::SetRoot(FuzzAssets() / "resources");
        TextResources::SetPlatform("android");
        infra = std::make_unique<InfraState>();  // the prefs store stays in memory
    }
    ~World() {
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 2) return 0;
    const std::string text(FuzzText(data + 2, size - 2));
    StorageUtils::DeleteObjectSync("curr_level_sets");
    StorageUtils::DeleteObjectSync("curr_levels");
    StorageUtils::SaveStringSync(text, data[0] % 2 ? "curr_levels" : "curr_level_sets");
    world.infra->ActiveLevelSetNum = 1 + data[1] / 64;
    world.infra->ActiveLevelSetLevelNum = data[1] % 64;
    LevelMapManager map;
    map.AwakeInit(std::string("flat_cool"));
    (void)map.TotalNumLevels();
    (void)map.PeekActiveLevelName();
    (void)map.GetLevelData();
    (void)map.GetLevelMeta().dump();
    (void)map.GetAllLevels();
    (void)map.GetAndCollapseActiveLevelName();
    return 0;
}
