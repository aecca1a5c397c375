// BoardHost.h: what the draggable pieces and the tutorials ask of the game controller, which sits
// above the board: the first-interaction report, the level's name, its snap switch, whether it
// is a level with rotation, the sandbox flag, the "GameOver" scene, interactivity, the board's
// piece list, the win flag, and the reports of bombs and balloons. The controller installs its answers (BoardHost::Install) when the game scene is
// built; until then (level tools, the trace, tests of the board) a stand-in answers as a board
// without a controller: nothing reported, no level name, snapping allowed, rotation allowed,
// interactivity in GameView, the pieces found in the world, never won, reports dropped. Main thread.
#pragma once

#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Solvane {

class IBoardHost {
public:
    virtual ~IBoardHost() = default;
    // The player touched a piece (the first touch of a level starts it).
    virtual void UserInteraction() = 0;
    // The loaded level's name ("GameOver" when its number is 0 or less), without collapse.
    virtual std::string LevelNameNoCollapse() const = 0;
    // The level turns rotation snapping off (its LevelScript's DisableSnap).
    virtual bool LevelDisablesSnap() const = 0;
    // The named level lets the player rotate (a "_move" level does not).
    virtual bool IsLevelWithRotate(const std::string& levelName) const = 0;
    // The sandbox is open.
    virtual bool PlaygroundMode() const = 0;
    // The "GameOver" scene is the loaded one.
    virtual bool IsGameOverScene() const = 0;
    // Makes the board take touches or not (the controller's SetInteractive).
    virtual void SetInteractive(bool interactive) = 0;
    // The board's pieces: objects of enabled DragableWithRuler on active objects, interactive
    // now unless `staticElements`.
    virtual std::vector<engine::SceneObject*> GetAllGameElements(bool staticElements) const = 0;
    // The level is won (until an orb empties again).
    virtual bool LevelWon() const = 0;
    // A bomb exploded: the level is lost.
    virtual void BombExploded(engine::SceneObject& bomb) = 0;
    // A balloon popped (the controller only takes note).
    virtual void BalloonPopped(engine::SceneObject& balloon) = 0;
};

class BoardHost {
public:
    // Installs the controller's answers (null: back to the stand-in). The host must outlive its
    // installation.
    static void Install(IBoardHost* host);
    // The installed host, else the stand-in.
    static IBoardHost& Current();
    static bool IsInstalled();
};

} // namespace Solvane
