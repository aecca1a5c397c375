// Playground.h: the sandbox: a free board on which the player adds pieces from the catalogue,
// moves, colours and trashes them, and from a level goes back to that level.
//
// One per run, on the scene object "PlaygroundRoot" (kept across loads), the parent of every
// sandbox piece. The game controller keeps the flag and the two lists (Game::PlaygroundMode,
// PlaygroundGameElements, LevelGameElements); this component drives them:
//   from the menu   EnterPlaygroundMode(false): the level closes (its move through the
//                   controller's queue is awaited, so the close never takes the sandbox pieces),
//                   then the pieces of the last visit come back;
//   from a level    EditCurrentLevel(): the level's pieces are set aside and copied into the
//                   sandbox (linked portals stay linked to each other's copies);
//   back            BackFromPlaygroundToLevel(): the level pieces tween back from their copies'
//                   places, whatever else is on the board is destroyed;
//   any level load  ExitPlaygroundMode(): the sandbox pieces are hidden, kept for the next visit.
// A new piece is named "<serial>-<name>" (serials grow through the run) and placed by
// ChooseFreePlace (FreePlace.h) with the shared generator; a new orb asks for its colour. The
// board holds at most kMaxPieces pieces: an add beyond it is refused with an alert. The board is
// kept in the data folder (kStoredBoardFile) whenever the sandbox is left and at quit, and the
// first visit of a run from the menu finds it again. Lists hold weak references: pieces destroyed
// elsewhere are skipped. Main thread.
#pragma once

#include "game/board/Colors.h"
#include "game/sandbox/FreePlace.h"

#include "framework/base/Singleton.h"

#include "engine/async/Task.h"
#include "engine/core/Object.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Solvane {

class Game;
struct PlaygroundItem;

class Playground : public Zantic::Zanlib::SingletonDontDestroy<Playground> {
public:
    // Most pieces a sandbox board holds (shared boards are read with the same bound).
    static constexpr size_t kMaxPieces = 200;
    // The way back to the level: seconds, in-out cubic.
    static constexpr float BackToLevelDuration = 1.0f;
    // The stored board's name in the data folder (the file is "<name>.json").
    static constexpr const char* kStoredBoardFile = "sandbox_board";

    // The sandbox of the run: found, or made on "PlaygroundRoot" in the game scene, with the
    // sparkle of new pieces (NewPieceEffect.h) as its PGNewItemEffect.
    static Playground& Ensure();

    // ---- What the screens offer (installed by the screen manager; none headless) ----
    // The colour ring: a colour, or none when closed without one.
    static inline std::function<engine::Task<std::optional<int>>()> PickColor;
    // The HUD's sandbox buttons follow the board (trash, colour, share while it holds a piece).
    static inline std::function<void()> ElementsUpdated;

    // ---- Scene settings ----
    engine::Ref<engine::SceneObject> PGNewItemEffect;  // played where a new piece lands (optional)
    IntDraw draw;                                       // candidate draws; none: the shared generator

    // ---- Entering and leaving ----
    engine::Task<void> EnterPlaygroundMode(bool copyCurrentGameElements);
    void ExitPlaygroundMode();
    void BackFromPlaygroundToLevel();
    engine::Task<void> EditCurrentLevel();

    // ---- Pieces ----
    // Adds a catalogue piece (the chooser's choice); yields it, or null when refused.
    engine::Task<engine::SceneObject*> PGCreatePlaygroundElement(const PlaygroundItem& item);
    // The same by item code (scripts); null for a code outside the catalogue.
    engine::Task<engine::SceneObject*> AddByCode(std::string itemCode);
    void ChoosesPositionForNewPGItem(engine::SceneObject& go);
    // Trashes `go` (none: the selected piece), a portal with its partner.
    engine::Task<void> PGTrash(engine::SceneObject* go);
    // The light colour of `target` (none: the selected piece).
    void ApplyColorChange(ColorID colorId, engine::SceneObject* target);

    // ---- The two lists ----
    void HideLevelGameElements();
    void UnhideLevelGameElements();
    void HidePlaygroundGameElements();
    void UnhidePlaygroundGameElements();
    void DestroyPlaygroundGameElements();
    void DestroyLevelGameElements();
    // Destroys every board piece (static ones included) outside `exceptList`.
    void DestroyAciveGameElements(const std::vector<engine::SceneObject*>& exceptList = {});
    // The live sandbox pieces, in order of creation.
    std::vector<engine::SceneObject*> Pieces() const;
    // The sandbox copy of a set-aside level piece, or null.
    engine::SceneObject* CopyOf(const engine::SceneObject* levelPiece) const;
    int SerialId() const { return serialId_; }

    // ---- The stored board ----
    // Writes the sandbox pieces to the data folder (an empty sandbox removes the file).
    void SaveBoard();
    // Builds the stored board's pieces into an empty sandbox; false when there is none to read.
    bool RestoreBoard();

protected:
    void SingletonAwake() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    Game* Controller() const;
    // A copy of a level piece under the sandbox root: rebuilt from its item code with its pose,
    // scale and colour (what a level file keeps of a piece); a piece without one is cloned.
    engine::SceneObject& CopyPiece(const engine::SceneObject& piece);
    int Draw(int minInclusive, int maxExclusive);
    void Finish(engine::SceneObject& piece);

    std::map<const engine::SceneObject*, engine::Ref<engine::SceneObject>> levelToCopy_;  // level piece -> copy
    int serialId_ = 0;            // serial of the next new piece
    bool restoreTried_ = false;   // the stored board was looked for in this run
};

} // namespace Solvane
