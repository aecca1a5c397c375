/*
 * Builds the demonstration scene in code and runs it in an engine of its own. Component types are
 * registered first, because the screens come from layout files that name them. Next come the event
 * system, hub and systems, then the screens, and finally the references between screens and the
 * game itself. The run object owns the engine: construction prepares the main-thread helpers, the
 * engine and the scene in that order, and quitting ends the engine before the stored values are
 * saved.
 */
#include "game/casual/ClickMeScene.h"

#include "game/casual/CasualSystems.h"
#include "game/casual/GameSystem.h"
#include "game/casual/SkinsSystem.h"
#include "game/casual/UISystem.h"

#include "game/flow/StarsSystem.h"

#include "framework/base/AsyncUtils.h"
#include "framework/base/TimeUtils.h"
#include "framework/boot/GameCentral.h"
#include "framework/state/ZanticPrefs.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/AssetsFolder.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIComponents.h"

namespace Solvane::Casual {

// One registered field named as its member.
#define FIELD(Type, name) .Field(#name, &Type::name)

void RegisterCasualComponents() {
    // Runs on every call, ahead of the check that covers only the types below.
    engine::ui::RegisterUIComponents();
    auto& r = engine::ComponentRegistry::Instance();
    // One type stands for the whole list: if it is known, the rest is taken as registered too. A
    // new type therefore belongs below this line, in the same run of registrations.
    if (r.Find<ClickMeGame>()) return;
    // FIELD uses the member's own name as the registered name, so renaming a member also changes
    // the name a layout file must use.
    r.Register<ClickMeGame>("ClickMeGame") FIELD(ClickMeGame, CurrCoinsReward);
    r.Register<CurrencySystem>("CurrencySystem");
    r.Register<LivesSystem>("LivesSystem");
    r.Register<ScoreSystem>("ScoreSystem");
    r.Register<SkinsSystem>("SkinsSystem") FIELD(SkinsSystem, Items1);
    r.Register<ClickMeSkins>("ClickMeSkins") FIELD(ClickMeSkins, Items1) FIELD(ClickMeSkins, BackImage);
    r.Register<UIGradient>("UIGradient") FIELD(UIGradient, m_color1) FIELD(UIGradient, m_color2) FIELD(UIGradient, Overlay);
    r.Register<SkinItemUI>("SkinItemUI") FIELD(SkinItemUI, Image) FIELD(SkinItemUI, Name) FIELD(SkinItemUI, PriceText);
    r.Register<UISystem>("UISystem") FIELD(UISystem, WinCanvas) FIELD(UISystem, LoseCanvas);
    r.Register<ClickMeUI>("ClickMeUI") FIELD(ClickMeUI, WinCanvas) FIELD(ClickMeUI, LoseCanvas);
    r.Register<tmp_WinCanvas>("tmp_WinCanvas")
        FIELD(tmp_WinCanvas, CoinsReward) FIELD(tmp_WinCanvas, ContinueButton) FIELD(tmp_WinCanvas, DoubleButton);
    r.Register<tmp_LoseCanvas>("tmp_LoseCanvas") FIELD(tmp_LoseCanvas, RestartButton) FIELD(tmp_LoseCanvas, ReviveButton);
    r.Register<tmp_SkinsCanvas>("tmp_SkinsCanvas")
        FIELD(tmp_SkinsCanvas, Template) FIELD(tmp_SkinsCanvas, ItemsRoot) FIELD(tmp_SkinsCanvas, CloseButton);
    r.Register<tmp_GamehudCanvas>("tmp_GamehudCanvas")
        FIELD(tmp_GamehudCanvas, CoinsCount) FIELD(tmp_GamehudCanvas, LivesCount) FIELD(tmp_GamehudCanvas, StarsText)
        FIELD(tmp_GamehudCanvas, StarsProgressImage);
    r.Register<ClickMeGameCanvas>("ClickMeGameCanvas")
        FIELD(ClickMeGameCanvas, ClickMeButton) FIELD(ClickMeGameCanvas, DontClickMeButton)
        FIELD(ClickMeGameCanvas, BackgroundButton) FIELD(ClickMeGameCanvas, SkinsButton) FIELD(ClickMeGameCanvas, SkinsCanvas);
    r.Register<SimpleRigidbody>("SimpleRigidbody") FIELD(SimpleRigidbody, velocity);
    r.Register<Cube>("Cube");
    r.Register<CollectiblesSystem>("CollectiblesSystem");
    r.Register<DailyGiftsSystem>("DailyGiftsSystem");
    r.Register<DailyQuestsSystem>("DailyQuestsSystem");
    r.Register<PowerupsSystem>("PowerupsSystem");
    r.Register<PrizeBoardSystem>("PrizeBoardSystem");
    r.Register<SpecialEventsSystem>("SpecialEventsSystem");
    r.Register<WheelOfFortuneSystem>("WheelOfFortuneSystem");
}

#undef FIELD

// For "ClickMeSkins" this gives ui/casual/ClickMeSkins.json in the assets folder. It only composes
// the path and does not check that the file exists.
std::filesystem::path CasualLayoutPath(const char* name) {
    return engine::AssetsFolder::Path("ui/casual") / (std::string(name) + ".json");
}

void BuildClickMeScene() {
    // Must come before the screens are instantiated, since their layouts refer to component types
    // by registered name.
    RegisterCasualComponents();
    engine::SceneLoader::BuildScene("ClickMe", [](engine::Scene& scene) {
        engine::World& world = engine::World::Current();
        world.CreateObject("EventSystem", nullptr, &scene).AddComponent<engine::ui::EventSystem>();
        // The hub is created ahead of the game, which reports its ready level to it.
        world.CreateObject("GameCentral", nullptr, &scene).AddComponent<Zantic::Zanlib::GameCentral>();
        engine::SceneObject& systems = world.CreateObject("Systems", nullptr, &scene);
        // Puts each system on its own object under the common "Systems" parent; the scene is
        // passed along so the object belongs to it.
        auto system = [&](const char* name) -> engine::SceneObject& { return world.CreateObject(name, &systems, &scene); };
        system("StarsSystem").AddComponent<StarsSystem>();
        system("CurrencySystem").AddComponent<CurrencySystem>();
        system("LivesSystem").AddComponent<LivesSystem>();
        system("ScoreSystem").AddComponent<ScoreSystem>();
        system("CollectiblesSystem").AddComponent<CollectiblesSystem>();
        system("DailyGiftsSystem").AddComponent<DailyGiftsSystem>();
        system("DailyQuestsSystem").AddComponent<DailyQuestsSystem>();
        system("PowerupsSystem").AddComponent<PowerupsSystem>();
        system("PrizeBoardSystem").AddComponent<PrizeBoardSystem>();
        system("SpecialEventsSystem").AddComponent<SpecialEventsSystem>();
        system("WheelOfFortuneSystem").AddComponent<WheelOfFortuneSystem>();

        engine::SceneObject& screens = world.CreateObject("Screens", nullptr, &scene);
        auto panel = [&](const char* name) -> engine::SceneObject& {
            // The instance is renamed after its layout, so its object name does not depend on what
            // the file calls its root.
            engine::SceneObject& p = engine::SceneLoader::InstantiateTemplate(CasualLayoutPath(name), &screens);
            p.SetName(name);
            return p;
        };
        // The returned objects are kept because they are wired to one another below; the coins and
        // lives display needs no such reference and is dropped.
        engine::SceneObject& board = panel("ClickMeGameCanvas");
        (void)panel("tmp_GamehudCanvas");
        engine::SceneObject& win = panel("tmp_WinCanvas");
        engine::SceneObject& lose = panel("tmp_LoseCanvas");
        engine::SceneObject& skinsWindow = panel("tmp_SkinsCanvas");
        engine::SceneObject& skins = panel("ClickMeSkins");
        // Cross-layout references are the scene's: set here.
        if (auto* s = skins.GetComponent<ClickMeSkins>())
            if (engine::SceneObject* back = board.FindChild("Background"))
                s->BackImage = engine::Ref<UIGradient>(back->GetComponent<UIGradient>());
        // The board and the skins window come from separate files, so neither layout can name the
        // other's object. A board without this component is left unwired.
        if (auto* c = board.GetComponent<ClickMeGameCanvas>()) c->SkinsCanvas = engine::Ref<engine::SceneObject>(&skinsWindow);
        // Created after the panels because it needs the win and lose windows, which exist only
        // once their layouts are instantiated.
        auto& ui = system("ClickMeUI").AddComponent<ClickMeUI>();
        ui.WinCanvas = engine::Ref<engine::SceneObject>(&win);
        ui.LoseCanvas = engine::Ref<engine::SceneObject>(&lose);
        // Added last, when the stars, the hub and the windows it works with are already in the
        // scene.
        system("ClickMeGame").AddComponent<ClickMeGame>();
    });
}

// The thread that constructs the run becomes the main thread for both helpers, so the object has
// to be created on the thread that will step it. The engine must exist before the scene is built,
// because the objects go into the current world.
ClickMeDemo::ClickMeDemo(engine::EngineConfig config) {
    Zantic::Zanlib::TimeUtils::InitOnMainThread();
    Zantic::Zanlib::AsyncUtils::InitOnMainThread();
    engine_ = std::make_unique<engine::Engine>(std::move(config));
    BuildClickMeScene();
}

ClickMeDemo::~ClickMeDemo() {
    // Does nothing if the caller has already quit; otherwise the values are saved while the engine
    // is still there.
    Quit();
    engine_.reset();
}

void ClickMeDemo::Quit() {
    if (quit_) return;
    // Set before the work, so a second call returns at once, even one made during the shutdown
    // below.
    quit_ = true;
    // Has to precede the save: values kept on quit reach the store as the run ends, and saving
    // first would write the file without them.
    engine_->Quit();
    // A failed save only leaves a warning. As the flag is already set, a later call does not try
    // again.
    if (engine::PrefsSaveResult saved = Zantic::Zanlib::ZanticPrefs::Save(); !saved.ok)
        engine::Log::Warning("casual: the prefs store was not saved: " + saved.error);
}

} // namespace Solvane::Casual
