#include "game/screens/GameScreens.h"

#include "game/flow/GameScene.h"
#include "game/screens/PGItemChooser.h"
#include "game/screens/PrivacyNoticeCanvas.h"
#include "game/screens/ScreenSprites.h"
#include "game/screens/UIManager.h"
#include "game/screens/older/OlderScreenTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/AssetsFolder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace Solvane {

namespace {

// An empty panel standing for a screen whose layout is not shipped: it says so when shown.
class PlaceholderPanel : public engine::Component {
protected:
    void OnEnable() override { engine::Log::Info("screens: " + Owner().Name() + " is not built yet"); }
};

engine::SceneObject& Placeholder(engine::World& world, engine::SceneObject& root, const std::string& name) {
    engine::SceneObject& o = world.CreateObject(name, &root);
    engine::ui::EnsureRect(o).Stretch();
    o.AddComponent<engine::ui::Canvas>();
    o.AddComponent<PlaceholderPanel>();
    o.SetActive(false);
    return o;
}

// The panel from its file under `root`, else a placeholder. A file that does not load is a
// fault of the shipped layouts: it is reported and the panel stays a placeholder, so the rest
// of the game still starts.
engine::SceneObject& LoadPanel(engine::World& world, engine::SceneObject& root, const std::string& name) {
    const std::filesystem::path file = ScreenLayoutPath(name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return Placeholder(world, root, name);
    try {
        engine::SceneObject& panel = engine::SceneLoader::InstantiateTemplate(file, &root);
        panel.SetName(name);
        return panel;
    } catch (const std::exception& e) {
        engine::Log::Error("screens: the layout of " + name + " does not load: " + e.what());
        return Placeholder(world, root, name);
    }
}

} // namespace

std::filesystem::path ScreenLayoutPath(const std::string& panel) {
    return engine::AssetsFolder::Path("ui/screens") / (panel + ".json");
}

namespace {
// The registrations added from above (AddScreenTypes), in the order they were added.
std::vector<void (*)()>& AddedTypes() {
    static std::vector<void (*)()> added;
    return added;
}
} // namespace

void AddScreenTypes(void (*registerTypes)()) {
    auto& added = AddedTypes();
    if (std::find(added.begin(), added.end(), registerTypes) == added.end()) added.push_back(registerTypes);
}

void RegisterGameScreens() {
    RegisterScreenComponents();
    for (void (*registerTypes)() : AddedTypes()) registerTypes();
    auto& r = engine::ComponentRegistry::Instance();
    if (r.Find<UIManager>()) return;
    r.Register<PlaceholderPanel>("PlaceholderPanel");
    r.Register<UIManager>("UIManager")
        .Field("IntroInEditor", &UIManager::IntroInEditor)
        .Field("LogoTransitionInEditor", &UIManager::LogoTransitionInEditor)
        .Field("autoplay", &UIManager::autoplay);
    RegisterScreenTypes();
    RegisterOlderScreens();
    RegisterSandboxScreenTypes();
}

UIManager& BuildGameScreens(engine::World& world, engine::Scene& scene) {
    RegisterGameScreens();
    AddScreenSprites();
    engine::SceneObject& root = world.CreateObject("Screens", nullptr, &scene);
    engine::SceneObject& managerObject = world.CreateObject("UIManager", nullptr, &scene);
    UIManager& manager = managerObject.AddComponent<UIManager>();
    for (std::string_view name : UIManager::PanelNames()) {
        engine::SceneObject& panel = LoadPanel(world, root, std::string(name));
        const bool known = manager.SetPanel(name, &panel);
        (void)known;  // every name comes from the manager's own list
    }
    manager.gameHudCanvas = manager.GameHudCanvas;
    return manager;
}

void UseGameScreens() {
    SetScreensBuilder([](engine::World& world, engine::Scene& scene) { (void)BuildGameScreens(world, scene); });
}

void AddScreenSprites() { AddGeneratedScreenSprites(); }

} // namespace Solvane
