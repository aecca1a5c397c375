// ClickMeScene.h: the template systems' demonstration scene, and a run of it.
//
// The scene holds the life-cycle hub, the star system, the currency, lives, score and skins
// systems, the UI system, the demonstration game, the systems without behaviour, and the
// screens from their layout files under assets/ui/casual/ (ClickMeGameCanvas: the board with
// its buttons; tmp_GamehudCanvas: coins, lives, stars; tmp_WinCanvas, tmp_LoseCanvas,
// tmp_SkinsCanvas: the windows; ClickMeSkins: the skins on offer). The values persist through
// the prefs store (PrefsStore::Main, opened by the caller) and are saved when the run quits.
// Main thread.
#pragma once

#include "engine/core/Engine.h"

#include <filesystem>
#include <memory>

namespace engine {
class SceneObject;
}

namespace Solvane::Casual {

// Registers the template systems' component types (names as the layout files write them).
// Idempotent.
void RegisterCasualComponents();
// Where a layout of the demonstration is looked for.
std::filesystem::path CasualLayoutPath(const char* name);
// Builds the demonstration scene as the active scene of the current engine. Throws SceneError
// for a layout that does not load.
void BuildClickMeScene();

// One run of the demonstration: its own engine with the scene built.
class ClickMeDemo {
public:
    explicit ClickMeDemo(engine::EngineConfig config = {});
    ~ClickMeDemo();

    // One frame.
    void Step() { engine_->Step(); }
    engine::Engine& GetEngine() { return *engine_; }
    // Ends the run and saves the prefs store (once).
    void Quit();

private:
    std::unique_ptr<engine::Engine> engine_;
    bool quit_ = false;
};

} // namespace Solvane::Casual
