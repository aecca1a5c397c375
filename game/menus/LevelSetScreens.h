// LevelSetScreens.h: the level-set list and the level grid of one set (the current menus).
//
//   NewLevelSetsCanvas  one NewLevelSetUI tile per level set of the map, in map order (tiles
//                       under Content reused, more copied from TileTemplate, surplus hidden),
//                       and the sandbox tile (shown while the `playground` key is on; locked,
//                       with "{stars}/{needed}", until the sandbox unlocks). Every activation
//                       refills both. Its settings button opens the settings window, its close
//                       button plays the window's exit and goes back to play.
//   NewLevelSetUI       a set's tile: layout V1 without a subtitle, V2 with one; "{U}/{L}"
//                       unlocked levels with a fill of U / L (0 for a set without levels, never
//                       NaN), "{collected}/{total}" stars, the name ("Levels" when empty), the
//                       lock while the set is locked, else its Roman numeral and the circle on
//                       the active set.
//   NewLevelsCanvas     the grid of one set: a header like the tile's and one LevelWithStarsNew
//                       tile per level (reused, copied from LevelTemplate, surplus hidden).
//   LevelWithStarsNew   a level tile: the lock while locked (stars -1), else the number and three
//                       stars, full up to the stars won; the circle on the active level. The
//                       tile keeps its level number: a tap on a locked tile does nothing, any
//                       other loads its level (the label is never parsed back).
// Main thread.
#pragma once

#include "game/screens/PanelInterfaces.h"

#include "framework/base/Singleton.h"
#include "framework/state/LevelMapManager.h"

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>
#include <vector>

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Button;
class Image;
class Text;
}

namespace Solvane {

class NewLevelSetUI;
class LevelWithStarsNew;

// "{a}/{b}".
std::string ProgressText(int a, int b);
// a / b as a fill amount: 0 when b is 0, clamped to 0..1.
float ProgressFill(int a, int b);

// ---------------------------------------------------------------------------------------------
// The level-set list
// ---------------------------------------------------------------------------------------------

class NewLevelSetsCanvas : public Zantic::Zanlib::Singleton<NewLevelSetsCanvas>, public IRefreshableScreen {
public:
    engine::Ref<engine::SceneObject> SandboxRoot;            // the sandbox tile
    engine::Ref<engine::SceneObject> SandboxLockedImage;     // shown while locked
    engine::Ref<engine::SceneObject> SandboxUnlockedImage;   // shown once unlocked
    engine::Ref<engine::SceneObject> SandboxStarsProgress;   // the star count, while locked
    engine::Ref<engine::SceneObject> SandboxStarsImage;      // the star icon
    engine::Ref<engine::SceneObject> SandboxStarsImageUnlockedPlaceholder;  // where the icon goes once unlocked
    engine::Ref<engine::ui::Text> SandboxSubtitleText;       // the sandbox_subtitle text
    engine::Ref<engine::ui::Text> SandboxStarsText;          // "{stars}/{needed}"
    engine::Ref<engine::SceneObject> Content;                // the tiles' parent
    engine::Ref<engine::SceneObject> TileTemplate;           // copied for sets beyond the tiles
    engine::Ref<engine::ui::Button> SandboxButton;           // the sandbox tile's button
    engine::Ref<engine::ui::Button> SettingsButton;          // opens the settings window
    engine::Ref<engine::ui::Button> CloseButton;             // back to play
    std::vector<engine::Ref<NewLevelSetUI>> uiItems;         // the tiles, collected on first use

    // Refills every tile from the level map.
    void SetData() override;
    void UpdateSandbox();
    // A tile's tap: the manager opens the set (or its unlock window).
    void LevelSetClicked(NewLevelSetUI& tile);
    // The sandbox tile: the list closes once the sandbox was entered.
    engine::Task<void> SandboxClicked();
    void SettingsClick();
    // Plays the exit, then back to play.
    engine::Task<void> Close();

protected:
    void SingletonAwake() override;
    void Start() override;
    void OnEnable() override;

private:
    bool collected_ = false;  // uiItems holds the tiles found under Content
};

class NewLevelSetUI : public engine::Component {
public:
    engine::Ref<engine::SceneObject> V1, V2;                 // layouts without and with a subtitle
    engine::Ref<engine::ui::Text> LevelSetNameA, LevelSetNameB;
    engine::Ref<engine::ui::Text> LevelSetSubtitle;
    engine::Ref<engine::SceneObject> Circle;                 // marks the active set
    engine::Ref<engine::ui::Text> LevelSetNumText;           // Roman numeral
    engine::Ref<engine::SceneObject> LockImage;
    engine::Ref<engine::ui::Text> StarsProgressText;
    engine::Ref<engine::ui::Text> LevelProgressTextA, LevelProgressTextB;
    engine::Ref<engine::ui::Image> LevelProgressImage;       // fill of unlocked levels
    Zantic::Zanlib::LevelSetID levelSet;                     // the set shown

    void SetData(const Zantic::Zanlib::LevelSetID& set);
    void OnClick();

protected:
    void Awake() override;
};

// ---------------------------------------------------------------------------------------------
// The level grid
// ---------------------------------------------------------------------------------------------

class NewLevelsCanvas : public engine::Component, public ILevelSetScreen {
public:
    engine::Ref<engine::SceneObject> LevelTemplate;          // copied for levels beyond the tiles
    engine::Ref<engine::SceneObject> Content;                // the tiles' parent
    engine::Ref<engine::ui::Text> LevelSetText, LevelSetNumText, StarsProgressText, LevelProgressText;
    engine::Ref<engine::ui::Image> LevelProgressImage;
    engine::Ref<engine::ui::Button> CloseButton;             // back to the list
    std::vector<engine::Ref<LevelWithStarsNew>> uiLevels;    // the tiles, collected on first use
    Zantic::Zanlib::LevelSetID levelSet;                     // the set shown

    // Levels of `levelSet`.
    int nLevels() const;
    void SetData(const Zantic::Zanlib::LevelSetID& set) override;
    void PopulateLevels();
    // Plays the exit; the list below stays.
    engine::Task<void> Close();

protected:
    void Awake() override;

private:
    bool collected_ = false;
};

class LevelWithStarsNew : public engine::Component {
public:
    std::string FullStar = "star_full";    // sprites
    std::string EmptyStar = "star_empty";
    engine::Ref<engine::SceneObject> LockImage;
    engine::Ref<engine::ui::Image> Star1, Star2, Star3;
    engine::Ref<engine::ui::Text> Text;                      // the level number
    engine::Ref<engine::SceneObject> circleEffect;           // marks the active level
    Zantic::Zanlib::LevelSetID levelSet;
    int level = 0;                                           // the number it loads
    int stars = -1;                                          // as shown; -1 locked

    void SetData(int levelNum, int starsWon, bool active, const Zantic::Zanlib::LevelSetID& set);
    // Loads its level unless it is locked.
    void LoadLevel();

protected:
    void Awake() override;
};

} // namespace Solvane
