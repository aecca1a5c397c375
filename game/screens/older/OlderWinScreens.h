// OlderWinScreens.h: the older generations' end-of-level screens, used when `ui3` is neither
// "new" nor "new_big" (the lose screen is the current one for every value).
//
//   ScoreMenu    the oldest score panel the manager shows on a win: its stars in the good or the
//                bad colour and the title "Level <n>" ("Level Clear" on a custom level). It is
//                given the stars lit in the level each time it shows.
//   WinMenu      the plain panel's buttons: next (the menus close, the next level, back to play),
//                retry (the level again, back to play) and menu (the main menu).
//   WinCanvas    the second generation's win window, a MenuBaseCanvas: "LEVEL <n> COMPLETE!"
//                with each star's on and off object; continue (the next level as the older menus
//                do, then closed), stay (stays on the won board, closed) and levels (the older
//                level grid in its place). It too is given the lit stars each time it shows.
//   RestartMenu  the confirmation that wipes the saved game and starts over; cancel hides it.
// A handler that loads a level takes no second tap while it runs; a load that fails is logged
// and the screen still hands the board back, so the player is never left without a screen.
// Main thread.
#pragma once

#include "game/screens/older/MenuBaseCanvas.h"

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace engine::ui {
class Image;
class Text;
}

namespace Solvane {

class ScoreMenu : public engine::Component {
public:
    engine::Ref<engine::ui::Text> Title;                      // "Level <n>" / "Level Clear"
    engine::Color GoodColor{1.0f, 0.82f, 0.2f, 1};            // a lit star
    engine::Color BadColor{0.35f, 0.35f, 0.42f, 1};           // an unlit one
    engine::Ref<engine::ui::Image> Star1, Star2, Star3;        // the three stars

    void UpdateScore(int stars);

protected:
    // The game fills the oldest score panel as it shows: the stars lit in the level.
    void OnEnable() override;
};

class WinMenu : public engine::Component {
public:
    engine::Ref<engine::ui::Button> NextButton;   // NextLevel()
    engine::Ref<engine::ui::Button> RetryButton;  // RetryLevel()
    engine::Ref<engine::ui::Button> MenuButton;   // GoToMenu()

    engine::Task<void> NextLevel();
    engine::Task<void> RetryLevel();
    void GoToMenu();
    // Hides the panel and goes back to play.
    void Close();

protected:
    void Awake() override;
    void OnEnable() override { busy_ = false; }

private:
    bool busy_ = false;  // a level load runs
};

class WinCanvas : public MenuBaseCanvas {
public:
    engine::Ref<engine::ui::Text> Title;                                     // "LEVEL <n> COMPLETE!"
    engine::Ref<engine::SceneObject> Star1On, Star1Off, Star2On, Star2Off, Star3On, Star3Off;
    engine::Ref<engine::ui::Button> ContinueButton;  // Continue()
    engine::Ref<engine::ui::Button> StayButton;      // StayOnLevel()
    engine::Ref<engine::ui::Button> LevelsButton;    // ShowLevels()

    void UpdateScore(int stars);
    void Continue();
    void StayOnLevel();
    void ShowLevels();

protected:
    void Awake() override;
    void OnEnable() override;
};

class RestartMenu : public engine::Component {
public:
    engine::Ref<engine::ui::Button> OkButton;      // OK()
    engine::Ref<engine::ui::Button> CancelButton;  // hides the confirmation

    // Wipes the saved game and starts the game over.
    void OK();

protected:
    void Awake() override;
};

// The older menus' next level: the menus close, the next level loads, back to play. A failed load
// is logged and still ends in play.
engine::Task<void> OlderNextLevel();

} // namespace Solvane
