/*
 * Puts together the game's part of the first scene. Component types are registered under their
 * names first, then one object per system is created under the game root, and the screens come
 * last. The screens builder waits in a function-local static until BuildGameObjects reads it, so
 * installing one after that call has no effect on the scene already built.
 */
#include "game/flow/GameScene.h"

#include "game/board/BoardComponents.h"
#include "game/flow/Game.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/LevelScript.h"
#include "game/flow/RankUpSystem.h"
#include "game/flow/StandInScreens.h"
#include "game/flow/StarsSystem.h"
#include "game/input/InputComponents.h"
#include "game/input/IntroLevelGeneric.h"
#include "game/input/PlaneScript.h"
#include "game/input/TouchFingers.h"
#include "game/look/Background.h"
#include "game/look/GravLensing.h"
#include "game/look/Lines2Renderer.h"
#include "game/look/LookComponents.h"
#include "game/look/SolvaneShakeEffects.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Solvane {

namespace {
// The static is constructed on first use, so a builder can be installed at any point of start-up.
// An empty function means that none is installed.
ScreensBuilder& Screens() {
    static ScreensBuilder builder;
    return builder;
}
} // namespace

void SetScreensBuilder(ScreensBuilder builder) { Screens() = std::move(builder); }

// Each type registered directly here is looked up first, so a second call does not register it
// again. The field names are the keys that tie stored values to the members.
void RegisterGameComponents() {
    RegisterBoardComponents();
    RegisterLookComponents();
    RegisterInputComponents();
    auto& reg = engine::ComponentRegistry::Instance();
    if (!reg.Find<LevelScript>())
        reg.Register<LevelScript>("LevelScript")
            .Field("RotateCW", &LevelScript::RotateCW)
            .Field("RotateCCW", &LevelScript::RotateCCW)
            .Field("DisableSnap", &LevelScript::DisableSnap)
            .Field("AlwaysDirty", &LevelScript::AlwaysDirty);
    if (!reg.Find<LevelLoader>())
        reg.Register<LevelLoader>("LevelLoader").Field("AutoLoadFirst", &LevelLoader::AutoLoadFirst);
    if (!reg.Find<Game>()) reg.Register<Game>("Game").Field("LTA_radiusMult", &Game::LTA_radiusMult);
    if (!reg.Find<SolvaneStarsSystem>()) reg.Register<SolvaneStarsSystem>("SolvaneStarsSystem");
    if (!reg.Find<SolvaneRankUpSystem>()) reg.Register<SolvaneRankUpSystem>("SolvaneRankUpSystem");
    if (!reg.Find<StandInScreens>()) reg.Register<StandInScreens>("StandInScreens").Field("autoplay", &StandInScreens::autoplay);
}

// The loader is created ahead of the stars, ranks and controller because its Awake publishes
// LevelMapManager::Instance, which the controller's progress methods read.
void BuildGameObjects(engine::World& world, engine::SceneObject& gameRoot) {
    RegisterGameComponents();
    world.CreateObject("LevelLoader", &gameRoot).AddComponent<LevelLoader>();
    world.CreateObject("Stars", &gameRoot).AddComponent<SolvaneStarsSystem>();
    world.CreateObject("Ranks", &gameRoot).AddComponent<SolvaneRankUpSystem>();
    world.CreateObject("Controller", &gameRoot).AddComponent<Game>();
    PlaneScript::Create(&gameRoot);  // touches on no piece act on the selected one
    world.CreateObject("Tutorials", &gameRoot).AddComponent<IntroLevelGeneric>();  // the gesture demonstrations
    world.CreateObject("TouchFingers", &gameRoot).AddComponent<TouchFingers>();    // hands where fingers act (when shown)
    engine::SceneObject& beams = world.CreateObject("Beams", &gameRoot);
    beams.AddComponent<Lines2Renderer>();
    beams.AddComponent<SolvaneShakeEffects>();
    beams.AddComponent<GravLensing>();
    AddBackground(gameRoot);
    if (Screens())
        Screens()(world, *gameRoot.GetScene());
    else
        world.CreateObject("UIManager", nullptr, gameRoot.GetScene()).AddComponent<StandInScreens>();
}

} // namespace Solvane
