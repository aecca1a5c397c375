// MenuBaseCanvas.h: the second screen generation's menus, each a panel that remembers the one
// that opened it (one step back, the only navigation memory of these menus).
//
//   MenuBaseCanvas       ShowEffect / HideEffect activate and deactivate the panel (no
//                        animation). OpenAnother(target) hides this menu, shows the target's and
//                        makes this panel its source; Close(closeAll) shows the source again
//                        unless closeAll, forgets it in both cases, and hides this menu.
//                        OpenSettings opens SettingsCanvas when one is set. A target that is not
//                        a MenuBaseCanvas is shown, and told its source when it is an IMenuPanel.
//   HomeCanvas           StartGame: the game's start, then Close. Its restart button opens the
//                        reset confirmation (RestartMenu) held in the panel.
//   InGameCanvas         BackToGame: Close, then back to play; ShowLevels opens the manager's
//                        second-generation level grid.
//   SettingsCanvasUnused a menu with no behaviour of its own.
//   StupidButton         on deactivation its object's world rotation is reset.
// Buttons are bound by the panel's fields below (the scene's bindings). Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {
class Canvas;
}

namespace Solvane {

// A panel opened from a menu that keeps its own one step back (such as the older level grid):
// OpenAnother tells it which menu opened it.
class IMenuPanel {
public:
    virtual ~IMenuPanel() = default;
    virtual void OpenedFrom(engine::SceneObject& source) = 0;
};

class MenuBaseCanvas : public engine::Component {
public:
    engine::Ref<engine::SceneObject> SettingsCanvas;  // opened by OpenSettings; may be unset
    engine::Ref<engine::SceneObject> SourceCanvas;    // the panel that opened this one
    engine::ui::Canvas* canvas = nullptr;             // the panel's canvas, taken at creation
    engine::Ref<engine::ui::Button> CloseButton;      // Close()
    engine::Ref<engine::ui::Button> SettingsButton;   // OpenSettings()

    void ShowEffect();
    void HideEffect();
    // Hides this menu and shows `target`'s, with this panel as its source.
    void OpenAnother(engine::SceneObject* target);
    // Back to the source (unless closeAll), which is forgotten; this menu hides.
    void Close(bool closeAll = false);
    void OpenSettings();

    // Subscribes `action` to a click of `button` while `self` lives (the older screens' bindings).
    template <typename M, typename F> static void Bind(const engine::Ref<engine::ui::Button>& button, M* self, F action) {
        engine::Ref<M> me(self);
        if (auto* b = button.Get())
            b->onClick.Subscribe([me, action] {
                if (M* m = me.Get()) action(*m);
            });
    }

protected:
    void Awake() override;
};

class HomeCanvas : public MenuBaseCanvas {
public:
    engine::Ref<engine::SceneObject> LevelsCanvas;   // no code reads it
    engine::Ref<engine::ui::Button> StartButton;     // StartGame()
    engine::Ref<engine::ui::Button> ResetButton;     // shows RestartMenu
    engine::Ref<engine::SceneObject> RestartMenu;    // the reset confirmation

    // The game's start, then Close().
    void StartGame();

protected:
    void Awake() override;
};

class InGameCanvas : public MenuBaseCanvas {
public:
    engine::Ref<engine::ui::Button> BackButton;     // BackToGame()
    engine::Ref<engine::ui::Button> LevelsButton;   // ShowLevels()

    // Close(), then back to play.
    void BackToGame();
    // Opens the manager's second-generation level grid in this menu's place.
    void ShowLevels();

protected:
    void Awake() override;
};

class SettingsCanvasUnused : public MenuBaseCanvas {};

class StupidButton : public engine::Component {
protected:
    void OnDisable() override;
};

} // namespace Solvane
