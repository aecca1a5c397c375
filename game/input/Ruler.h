// Ruler.h: the on-screen handle of one draggable piece.
//
// Each piece makes its own ruler from the game's ruler template (RulerTemplate.h); the ruler
// follows the piece, takes touches of its own (its selectable: dragging the ruler drags the
// piece), shows a move gizmo and an aim gizmo with hint pictures that fade with the state of the
// interaction (RulerHints.h), and tints its frame by the mode: regular, snapped, precision.
// Only the selected piece's ruler stays shown: a shown ruler whose piece is not the selected one
// hides itself in the late pass. `currSelectedRuler` is the one ruler a finger selected, held
// from its accepted select notice to its deselect notice.
//
// Script order after the pieces (their frame step resets the move flag the ruler's step sets)
// and before the light sources. Main thread.
#pragma once

#include "game/board/DragableWithRuler.h"
#include "game/input/RulerHints.h"
#include "game/input/SpriteWrapper.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

#include <optional>
#include <string>

namespace engine::input {
class Selectable;
struct Finger;
}

namespace Solvane {

class MeshRenderer;

class Ruler : public engine::Component, public IPieceRuler {
public:
    static constexpr int kScriptOrder = -90;
    static constexpr float FadeDuration = 0.2f;         // seconds of a gizmo's fade
    static constexpr float FadeVisibilityAlpha = 0.02f; // alpha of a shown gizmo or hint (a fiftieth)
    static constexpr const char* BaseColorPropId = "_BaseColor";

    // ---- Template settings ----
    engine::Color RegularColor{0.55f, 0.7f, 1.0f, 1};     // frame tint, plain
    engine::Color SnapColor{1.0f, 0.85f, 0.3f, 1};        // frame tint while held at a snapped angle
    engine::Color PrecisionColor{0.4f, 1.0f, 0.55f, 1};   // frame tint during a precision step
    engine::Ref<engine::SceneObject> AimGizmo, AimHints, AimDir, MoveGizmo, MoveHints, OldArrows, OldCircle;

    // ---- Run state ----
    engine::Ref<DragableWithRuler> dragableOwner;  // the piece
    bool isPrecision = false;                      // the last touch step was a precision step
    int64_t selectFrame = 0;                       // tap bookkeeping
    bool selectUpCalled = false;
    bool isShown = true;
    bool aimInProgress = false;
    std::optional<float> arrowZRot;                // the aim arrow's angle (none: no arrow)
    bool moveInProgress = false;
    SpriteWrapper moveGizmo, aimGizmo, moveHints, aimHints;
    int id = 0;                                    // serial number
    static inline int nextId = 0;
    // The one ruler a finger selected, or none.
    static inline engine::Ref<Ruler> currSelectedRuler;

    // ---- IPieceRuler ----
    void Show() override;
    void Hide() override;
    void HandleMove() override;
    void HandleMoveEnd(bool wasPrecisionMove) override;
    void HandleAim(std::optional<float> absZRot) override;
    void HandleAimEnd() override;
    void SetPrecision(bool precision) override { isPrecision = precision; }
    void SetOwner(DragableWithRuler* owner) override { dragableOwner = engine::Ref<DragableWithRuler>(owner); }
    engine::SceneObject& RulerObject() override { return Owner(); }

    // ---- Notices of its selectable ----
    void OnSelect();
    void OnDeselect();
    void OnSelectUp() { selectUpCalled = true; }
    void OnTap1(const engine::input::Finger& finger);
    void RulerHasBeenSelected();
    void RulerHasBeenDeSelected() { selectFrame = 0; }

    // True when the setting `unlock_aim_only_when_required` is off, the active level lets the
    // player rotate, or the sandbox is open.
    static bool CanRotateInActiveLevel();
    // Recomputes what is visible (`reason` is for reading logs only).
    void ToggleHints(const std::string& reason = {});
    // The state the last ToggleHints showed.
    const RulerHints& LastHints() const { return hints_; }
    engine::input::Selectable* GetSelectable() const;
    // The frame tint of this frame (precision, snap or regular).
    engine::Color FrameColor() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::input::Selectable> selectable_;  // the ruler's own
    engine::Ref<MeshRenderer> mr_;                       // OldArrows' renderer (the frame)
    engine::Ref<MeshRenderer> sr_;                       // the first picture in the children
    engine::Color transparent_{0, 0, 0, 0};
    RulerHints hints_;                                   // last computed
    engine::EventId subs_[4] = {0, 0, 0, 0};             // the selectable's notices
};

} // namespace Solvane
