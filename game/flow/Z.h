// Z.h: the game's bootstrap, on the framework's TypedZBase with the game's Config and State.
//
// Z::Register binds EssentialInit to the engine's earliest start-up hook and
// DisableEngineAnalytics to the hook just before the first scene, and registers the start-up
// components (their script orders are on the types: Z at -9999, the service manager at -500,
// the hub at -10, the frame markers first and last). BuildFirstScene builds the first scene
// ("Start") the way a scene file loads (engine::SceneLoader::BuildScene): the first-scene hook
// runs before any of its objects exists, then every creation step in script order before any
// start step; then the level map is made.
#pragma once

#include "framework/boot/ZBase.h"
#include "game/board/Config.h"
#include "game/board/GameState.h"

namespace engine { class World; }

namespace Solvane {

class Z : public Zantic::Zanlib::TypedZBase<Config, State> {
public:
    // The first scene's name.
    static constexpr const char* kFirstSceneName = "Start";

    // Essential start, identity, essential end.
    static void EssentialInit();
    // Fills AppInfo from the identity settings, then AppInfo.Init("solvane").
    static void InitAppInfo();
    // The engine's own analytics off (here: there is none to switch; one console line says so).
    static void DisableEngineAnalytics();

    // Hooks and component types; once per process (later calls do nothing).
    static void Register();
    // The first scene and its start-up objects: bootstrap, privacy system, service manager, hub,
    // ad system, game clock, frame markers, and the game's objects. `world` is the running engine's.
    static void BuildFirstScene(engine::World& world);
};

} // namespace Solvane
