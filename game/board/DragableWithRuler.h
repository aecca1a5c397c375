// DragableWithRuler.h: a piece of the board as the level flow and level files know it: its item
// code, whether the player may touch it and which gestures it allows, and the one selected piece.
//
// Every catalogue template carries exactly one, whose `item_code` names the piece in level files
// (the writer reads it). Movability is the template's: fixed and movable variants of a piece are
// separate item codes. The touch handling (fingers, drag, twist, snapping, the ruler) is the input
// module's: it drives these members and listens to `Selected`; the flow only preselects a piece
// when a level becomes ready and clears the selection when a level closes.
//
// `OnSelect` acts only while the board is interactive (GameView::IsInteractive), the piece is
// interactive now and its object is active. At most one piece is selected in the whole game; a
// deselect keeps `lastSelected` until another piece is selected or `Clear` runs. Main thread.
#pragma once

#include "game/board/Colors.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class Transform;
}

namespace Solvane {

class DragableWithRuler : public engine::Component {
public:
    // ---- Template settings (serialised) ----
    std::string item_code;       // catalogue code: the piece's `id` in level files
    bool IsInteractive = true;   // the player may touch the piece at all
    bool AllowMoves = true;      // it may be dragged
    bool AllowRotates = true;    // it may be turned

    // ---- Run state ----
    // Interactive at this moment: IsInteractive from the piece's start, cleared by a level that
    // fixes the piece (FixPiece) or by the sandbox.
    bool IsInteractiveNow = true;

    // The selected piece, or none; SelectionsCount counts selections for the recorder.
    static inline engine::Ref<DragableWithRuler> lastSelected;
    static inline int SelectionsCount = 0;
    // Pieces make their rulers only while this holds (the intro switches it off).
    static inline bool CreateRulers = true;
    // Raised by a selection that took effect (the input module shows the ruler).
    static inline engine::Event<DragableWithRuler*> Selected;
    // Raised when the selection is cleared, with the piece that was selected (or null).
    static inline engine::Event<DragableWithRuler*> Cleared;

    // Drops the selection (level close, intro, sandbox changes). Nothing when none is selected.
    static void Clear();
    // Selects this piece when the board and the piece are interactive and its object is active.
    void OnSelect();
    // Nothing beyond the gesture end the input module handles: the selection stays.
    void OnDeselect() {}
    // Short form: the object's name (stored solutions); long: "PLAY_t_" + level + "_" + name.
    std::string GetSaveKey(bool isShort, const std::string& levelName = {}) const;
    // The transform that moves and turns: the piece's own.
    engine::Transform& GetTargetTransform() const;
    // The one-time start (also called by a level that enables the piece late); later calls do
    // nothing. Takes IsInteractiveNow from IsInteractive.
    void StartOnce();
    bool Started() const { return startedOnce_; }
    // A colour change of the piece (ApplyColorChange tells the piece; nothing to redo here).
    void ApplyColorId(ColorID colorId) { (void)colorId; }

protected:
    void Start() override { StartOnce(); }
    void OnDestroy() override;

private:
    bool startedOnce_ = false;  // StartOnce has run
};

// Makes a piece part of the level that the player cannot touch (IsInteractive and
// IsInteractiveNow false), whether or not it started yet.
void FixPiece(DragableWithRuler& piece);

} // namespace Solvane
