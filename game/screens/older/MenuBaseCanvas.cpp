/*
 * Moves between menus by switching their objects on and off, with a single link back to the
 * opener. Opening a target hides the current menu and records it in the target, and closing
 * follows that link and drops it. The derived menus call the base Awake first, then bind their own
 * buttons on top of the shared ones. Handlers look up the game or the screen manager at the moment
 * of the click, so neither has to exist when the menu wakes.
 */
#include "game/screens/older/MenuBaseCanvas.h"

#include "game/flow/Game.h"
#include "game/screens/UIManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace Solvane {

// ---------------------------------------------------------------------------------------------
// MenuBaseCanvas
// ---------------------------------------------------------------------------------------------

void MenuBaseCanvas::Awake() {
    canvas = Owner().GetComponent<engine::ui::Canvas>();
    // Bind passes over an unset reference, so a panel without one of these buttons needs no
    // special case.
    Bind(CloseButton, this, [](MenuBaseCanvas& m) { m.Close(); });
    Bind(SettingsButton, this, [](MenuBaseCanvas& m) { m.OpenSettings(); });
}

void MenuBaseCanvas::ShowEffect() { Owner().SetActive(true); }

void MenuBaseCanvas::HideEffect() { Owner().SetActive(false); }

void MenuBaseCanvas::OpenAnother(engine::SceneObject* target) {
    HideEffect();
    if (!target) {
        engine::Log::Warning("screens: " + Owner().Name() + " was asked to open a panel that is not in the scene");
        return;
    }
    // The return at the end of this branch means an object that carries both a menu and an
    // IMenuPanel is told its opener only through SourceCanvas.
    if (auto* menu = target->GetComponent<MenuBaseCanvas>()) {
        menu->ShowEffect();
        // Links chain one per panel: if A opens B and B opens C, closing C shows B, whose own
        // source is still A.
        menu->SourceCanvas = engine::Ref<engine::SceneObject>(&Owner());
        return;
    }
    target->SetActive(true);
    if (auto* panel = target->GetComponent<IMenuPanel>()) panel->OpenedFrom(Owner());
}

void MenuBaseCanvas::Close(bool closeAll) {
    if (engine::SceneObject* source = SourceCanvas.Get()) {
        if (!closeAll) {
            // OpenAnother records only objects that carry a MenuBaseCanvas. The plain activation
            // serves a source set in another way, such as through the registered field.
            if (auto* menu = source->GetComponent<MenuBaseCanvas>()) menu->ShowEffect();
            else source->SetActive(true);
        }
    }
    // Without this, a second Close would bring the old source up again.
    SourceCanvas = {};
    HideEffect();
}

void MenuBaseCanvas::OpenSettings() {
    if (engine::SceneObject* settings = SettingsCanvas.Get()) OpenAnother(settings);
}

// ---------------------------------------------------------------------------------------------
// The small menus
// ---------------------------------------------------------------------------------------------

void HomeCanvas::Awake() {
    MenuBaseCanvas::Awake();
    Bind(StartButton, this, [](HomeCanvas& h) { h.StartGame(); });
    // The confirmation is activated directly, not through OpenAnother, so this menu stays active
    // beneath it and cancelling only has to hide the confirmation.
    Bind(ResetButton, this, [](HomeCanvas& h) {
        if (auto* confirm = h.RestartMenu.Get()) confirm->SetActive(true);
    });
}

void HomeCanvas::StartGame() {
    if (Game* g = Game::instance.Get()) g->DoStart();
    Close();
}

void InGameCanvas::Awake() {
    MenuBaseCanvas::Awake();
    Bind(BackButton, this, [](InGameCanvas& m) { m.BackToGame(); });
    Bind(LevelsButton, this, [](InGameCanvas& m) { m.ShowLevels(); });
}

void InGameCanvas::BackToGame() {
    // Close can reactivate the menu that opened this one, so the switch to the game's HUD comes
    // after it.
    Close();
    if (UIManager* ui = UIManager::Find()) ui->DoGameHudFromMenu(true);
}

void InGameCanvas::ShowLevels() {
    UIManager* ui = UIManager::Find();
    OpenAnother(ui ? ui->NewUI_LevelsCanvas.Get() : nullptr);
}

void StupidButton::OnDisable() { Owner().GetTransform().SetRotation(engine::Quat::Identity()); }

} // namespace Solvane
