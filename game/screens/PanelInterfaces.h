// PanelInterfaces.h: what the screen manager asks of the screens it does not own the code of.
//
// The manager takes a screen's component from its panel on every call (nothing is cached), as
// the first component that implements the interface. A panel whose component is missing is a
// configuration error of the layout: the call that needs it throws ScreenError naming the panel.
#pragma once

#include "framework/state/LevelMapManager.h"

#include "engine/async/Task.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace engine {
class SceneObject;
}

namespace Solvane {

// A screen that is missing from the layout, or lacks the component an operation needs.
class ScreenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A screen filled for one level set (the level grid, the unlock window of a set).
class ILevelSetScreen {
public:
    virtual ~ILevelSetScreen() = default;
    virtual void SetData(const Zantic::Zanlib::LevelSetID& levelSet) = 0;
};

// A screen that refills itself from the game's state (the level-set list).
class IRefreshableScreen {
public:
    virtual ~IRefreshableScreen() = default;
    virtual void SetData() = 0;
};

// The oldest scrolling level list.
class ILevelsListScreen {
public:
    virtual ~ILevelsListScreen() = default;
    virtual void UpdateLevels() = 0;
};

// The second-generation level grid: built once at start-up, a tile redrawn when its level changes.
class ILevelsGridScreen {
public:
    virtual ~ILevelsGridScreen() = default;
    virtual void FirstInit() = 0;
    virtual void SetDirty(int levelNum) = 0;
};

// The win screen of the current generation, filled just before it shows.
class IWinScreen {
public:
    virtual ~IWinScreen() = default;
    virtual void SetData(int stars, int newStars, const Zantic::Zanlib::LevelID& levelId) = 0;
};

// The lose screen, filled just before it shows.
class ILoseScreen {
public:
    virtual ~ILoseScreen() = default;
    virtual void SetData(const Zantic::Zanlib::LevelID& levelId) = 0;
};

// The in-level HUD: its activation step again (a refresh of every button), its skip button and
// the nudge towards the button back to the level.
class IHudScreen {
public:
    virtual ~IHudScreen() = default;
    virtual void Refresh() = 0;
    virtual void ShowSkipLevel(bool active, bool animate) = 0;
    virtual engine::SceneObject* ExitSandboxButton() const = 0;
};

// The colour picker: one pick, none when dismissed.
class IColorPickerScreen {
public:
    virtual ~IColorPickerScreen() = default;
    virtual engine::Task<std::optional<int>> PickColorAsync() = 0;
};

} // namespace Solvane
