/*
 * Brings the program up in two phases. Register makes the component types known and queues the
 * start-up hooks, so it has to be called before the engine reaches those stages; the earliest hook
 * then fills the app identity and installs the framework's hooks and service catalog.
 * BuildFirstScene afterwards creates the framework objects and the game's own objects under two
 * separate roots, and registers the deep links last.
 */
#include "game/flow/Z.h"

#include "engine/async/Assert.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "framework/base/GameClock.h"
#include "framework/base/IdentitySettings.h"
#include "framework/ads/AdsSystem.h"
#include "framework/boot/GameCentral.h"
#include "framework/boot/StandardServices.h"
#include "framework/boot/StartupComponents.h"
#include "framework/admin/AdminCanvas.h"
#include "framework/boot/ZanlibInfraServiceManager.h"
#include "framework/device/AppInfo.h"
#include "framework/device/PrivacySystem.h"
#include "framework/ui/FPSDisplay.h"
#include "framework/ui/FrameworkUIComponents.h"
#include "framework/ui/StoreReviewSystem.h"
#include "game/flow/DeepLinkHandlers.h"
#include "game/flow/FrameMarkers.h"
#include "game/flow/GameScene.h"


namespace Solvane {

using namespace Zantic::Zanlib;

namespace {

// The privacy system's scene object: its creation step is the system's.
class PrivacySystemHost : public engine::Component {
protected:
    // The creation step is a static function, so this component only gives it a place among the
    // scene's other creation steps.
    void Awake() override { PrivacySystem::RunCreationStep(); }
};

} // namespace

void Z::InitAppInfo() {
    IdentityLoadResult loaded = IdentitySettings::Load();
    // A failed load is logged and start-up goes on; the identity is applied either way.
    if (!loaded.ok) engine::Log::Warning("Identity settings not loaded (" + loaded.file.string() + "): " + loaded.error);
    // Has to come before the assignments below, which copy from, replace or clear values that the
    // identity may have set.
    AppInfo::ApplyIdentity();
    AppInfo::game_name = "Solvane";
    // The single interstitial shares the ad unit of the regular one on each platform, so these
    // copies must follow any change to the source ids.
    AppInfo::admob_adunit_ios_interstitial_single = AppInfo::admob_adunit_ios_interstitial;
    AppInfo::admob_adunit_android_interstitial_single = AppInfo::admob_adunit_android_interstitial;
    AppInfo::fban_adunit_interstitial_single_ios = AppInfo::fban_adunit_interstitial_ios;
    AppInfo::fban_adunit_interstitial_single_android = AppInfo::fban_adunit_interstitial_android;
    AppInfo::ironsource_adunit_android_interstitial_single = "single";
    AppInfo::ironsource_adunit_ios_interstitial_single = "single";
    // Emptied after the identity is applied, so ids given there for these formats do not survive.
    // The Android banner id is not touched.
    AppInfo::admob_adunit_ios_banner.clear();
    AppInfo::admob_adunit_ios_native.clear();
    AppInfo::admob_adunit_android_native.clear();
    AppInfo::first_app_ver_with_guid_as_hostname = "14.52";
    // Comes last so that the fields above already hold their final values when Init runs.
    AppInfo::Init("solvane");
}

// The identity and the hooks are set up between the framework's start and end steps; keep new
// set-up inside that pair.
void Z::EssentialInit() {
    EssentialInitStart();
    InitAppInfo();
    // Telemetry, the debug log and the hub read the rest of the framework through these.
    InstallStandardHooks();
    // Set statically, before BuildFirstScene adds the service manager component, so the catalog is
    // in place when that object is created.
    ZanlibInfraServiceManager::SetCatalog(StandardServiceCatalog());
    EssentialInitEnd();
}

void Z::DisableEngineAnalytics() { engine::Log::Info("Engine analytics disabled"); }

void Z::Register() {
    // Guards the hooks as well as the types: the Find tests below cover only component types, and
    // a second pass would queue EssentialInit again.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterStartupComponents();
    RegisterFrameMarkers();
    RegisterFrameworkUIComponents();
    auto& registry = engine::ComponentRegistry::Instance();
    // Each Find skips a type that is already registered, for instance by one of the calls above.
    // LogsDisplayTemplate is bound by name as a field of the component.
    if (!registry.Find<Z>()) registry.Register<Z>("Z").Field("LogsDisplayTemplate", &Z::LogsDisplayTemplate);
    if (!registry.Find<PrivacySystemHost>()) registry.Register<PrivacySystemHost>("PrivacySystem");
    if (!registry.Find<GameClock>()) registry.Register<GameClock>("GameClock");
    if (!registry.Find<AdminCanvas>()) registry.Register<AdminCanvas>("AdminCanvas");
    // These calls only queue the functions; nothing of the essential start has run when Register
    // returns.
    engine::Engine::AddStartupHook(engine::StartupStage::Earliest, &Z::EssentialInit);
    engine::Engine::AddStartupHook(engine::StartupStage::BeforeFirstScene, &Z::DisableEngineAnalytics);
}

void Z::BuildFirstScene(engine::World& world) {
    // BuildScene is not given a world, while the objects below are created through this one, so
    // the two have to be the same.
    ENGINE_ASSERT_MSG(&world == &engine::World::Current(), "the first scene is built in the running engine's world");
    // Built as a scene file loads: the engine's first-scene hook runs before any of these objects
    // exists, then every creation step in script order, then the start steps.
    engine::SceneLoader::BuildScene(kFirstSceneName, [&](engine::Scene& scene) {
        // The roots are tied to the scene directly; the objects below name only their parent.
        engine::SceneObject& root = world.CreateObject("Zanlib", nullptr, &scene);
        world.CreateObject("Z", &root).AddComponent<Z>();
        world.CreateObject("PrivacySystem", &root).AddComponent<PrivacySystemHost>();
        world.CreateObject("ZanlibInfraServiceManager", &root).AddComponent<ZanlibInfraServiceManager>();
        world.CreateObject("GameCentral", &root).AddComponent<GameCentral>();
        world.CreateObject("AdsSystem", &root).AddComponent<AdsSystem>();
        world.CreateObject("GameClock", &root).AddComponent<GameClock>();
        world.CreateObject("AdminCanvas", &root).AddComponent<AdminCanvas>();
        world.CreateObject("StoreReviewSystem", &root).AddComponent<StoreReviewSystem>();
        world.CreateObject("FPSCounter", &root).AddComponent<FPSCounter>();
        engine::SceneObject& game = world.CreateObject("Game", nullptr, &scene);
        world.CreateObject("FrameStart", &game).AddComponent<FrameStart>();
        // Fills the same root that holds the two frame markers. Their place in the frame comes
        // from their script orders, not from their position in this list.
        BuildGameObjects(world, game);
        world.CreateObject("FrameEnd", &game).AddComponent<FrameEnd>();
    });
    // Runs after BuildScene has returned, when the scene's objects exist.
    GameDeepLinks::Register();
}

} // namespace Solvane
