// OlderLevelLists.h: the two older level lists (no level sets), reached from the older menus.
//
// Both number levels 1..N over the whole level map and show the stars stored for that number
// in the ACTIVE set (-1 locked, 0..3 won).
//   LevelsCanvas / UILevel       the second generation: a 2-column grid of tiles with the level's
//                                screenshot ("screenshot_<n>.png" in the data folder) fitted to
//                                its aspect; a tile marked dirty refills at its next activation.
//                                A tap on an unlocked tile loads the level and closes the grid
//                                without going back to the menu that opened it; Back returns
//                                to that menu (OpenAnother tells the grid which one it was).
//   LevelsMenu / LevelWithStars  the oldest: a scroll list of numbered tiles with stars.
// Main thread.
#pragma once

#include "game/screens/PanelInterfaces.h"
#include "game/screens/older/MenuBaseCanvas.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <string>
#include <vector>

namespace engine::ui {
class Button;
class Image;
class Text;
}

namespace Solvane {

class UILevel;
class LevelWithStars;

// ---------------------------------------------------------------------------------------------
// Second generation
// ---------------------------------------------------------------------------------------------

class LevelsCanvas : public engine::Component, public ILevelsGridScreen, public IMenuPanel {
public:
    engine::Ref<engine::SceneObject> LevelTemplate;   // copied for levels beyond the tiles
    engine::Ref<engine::SceneObject> Content;         // the grid's parent
    engine::Ref<engine::ui::Button> BackButton;       // back to the menu that opened it
    std::vector<engine::Ref<UILevel>> uiLevels;       // filled once
    engine::Ref<engine::SceneObject> SourceCanvas;    // the menu that opened it (one step back)

    // Builds the tiles once.
    void FirstInit() override;
    void UpdateLevelStars(int levelNum, int stars);
    // The level about to be played needs a refill; a level outside the grid is reported.
    void SetDirty(int level) override;
    // The menu that opened it, where Back returns.
    void OpenedFrom(engine::SceneObject& source) override;
    // Back to the menu that opened it.
    void BackToGame();
    // Hides the grid; unless `closeAll`, shows the menu that opened it again.
    void Close(bool closeAll = false);

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;

private:
    bool built_ = false;  // FirstInit ran
};

class UILevel : public engine::Component {
public:
    engine::Color StarGoodColor{1.0f, 0.84f, 0.30f, 1}, StarBadColor{0.35f, 0.37f, 0.45f, 1};
    engine::Ref<engine::ui::Image> Star1, Star2, Star3;
    engine::Color LevelCurrColor{0.30f, 0.78f, 0.95f, 1}, LevelLockedColor{0.25f, 0.26f, 0.32f, 1},
        LevelColor{0.85f, 0.88f, 0.95f, 1};
    engine::Ref<engine::ui::Image> LevelImage, ScrenshotImage, LockImage;
    int leveLNum = 0;
    int stars = -1;
    bool unlocked = false;
    engine::Ref<engine::ui::Text> Text_image, Text_noimage;
    engine::Ref<engine::ui::Text> Text;  // the one in use
    bool dirty = false;                   // refill at the next activation

    void SetData(int levelNum, int starsWon);
    void UpdateLevelState();
    void UpdateActive();
    void LoadLevel();

protected:
    void Awake() override;
    void OnEnable() override;
};

// The size `frame` takes for a picture of `picture` pixels: a picture wider than tall keeps the
// frame's width, any other keeps its height (no size for an empty picture).
engine::Vec2 FitToAspect(engine::Vec2 frame, engine::Vec2 picture);

// ---------------------------------------------------------------------------------------------
// Oldest generation
// ---------------------------------------------------------------------------------------------

class LevelsMenu : public engine::Component, public ILevelsListScreen {
public:
    engine::Ref<engine::ui::Text> TitleText;
    engine::Ref<engine::SceneObject> LevelWithStarsTemplate;  // copied per level
    engine::Ref<engine::SceneObject> LevelsRoot;              // the list's parent
    engine::Ref<engine::ui::Button> CloseButton;

    void PopulateLevels();
    void UpdateLevels() override;
    void Close();

protected:
    void Awake() override;
};

class LevelWithStars : public engine::Component {
public:
    engine::Color StarColor{1.0f, 0.84f, 0.30f, 1}, LockColor{0.25f, 0.26f, 0.32f, 1},
        CurrLevelColor{0.30f, 0.78f, 0.95f, 1}, RegularColor{0.85f, 0.88f, 0.95f, 1};
    engine::Ref<engine::ui::Image> ButtonImage, LockImage;
    engine::Ref<engine::ui::Image> StarRoot1, StarRoot2, StarRoot3, Star1, Star2, Star3;
    engine::Ref<engine::ui::Text> Text;
    int level = 0;             // the number it loads
    bool unlocked = false;

    void UpdateState(int stars, bool isUnlocked, int levelNum, bool currLevel);
    void LoadLevel();

protected:
    void Awake() override;
};

} // namespace Solvane
