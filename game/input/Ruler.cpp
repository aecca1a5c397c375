/*
 * Connects one piece's handle to touches, to the piece and to its pictures. Notices from the
 * selectable claim or free the shared currSelectedRuler and are passed on to the piece; while the
 * claim holds, Update feeds the selecting fingers to the piece each frame. The show, move and aim
 * calls change flags and then run ToggleHints, which works out the visible parts from those flags,
 * the settings and the game state. LateUpdate hides the ruler once its piece is no longer the
 * selected one.
 */
#include "game/input/Ruler.h"

#include "game/board/BoardHost.h"
#include "game/board/Config.h"
#include "game/board/GameState.h"
#include "game/board/GameView.h"
#include "game/look/MeshRenderer.h"

#include "framework/state/InfraState.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Selectable.h"

namespace Solvane {

namespace {

bool Legacy() { return GameConf().aim.value_or("") == "legacy"; }

MeshRenderer* RendererOf(const engine::Ref<engine::SceneObject>& o) {
    engine::SceneObject* obj = o.Get();
    return obj ? obj->GetComponent<MeshRenderer>() : nullptr;
}

void SetActive(const engine::Ref<engine::SceneObject>& o, bool active) {
    if (engine::SceneObject* obj = o.Get(); obj && obj->ActiveSelf() != active) obj->SetActive(active);
}

// The first mesh renderer below `o` (depth first) other than `skip`.
MeshRenderer* FirstPicture(engine::SceneObject& o, const MeshRenderer* skip) {
    for (engine::SceneObject* child : o.Children()) {
        // Only the renderer `skip` is passed over; the children of its object are still searched.
        if (auto* r = child->GetComponent<MeshRenderer>(); r && r != skip) return r;
        if (auto* r = FirstPicture(*child, skip)) return r;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation and start
// ---------------------------------------------------------------------------------------------

void Ruler::Awake() {
    if (auto* s = GetComponent<engine::input::Selectable>()) {
        selectable_ = engine::Ref<engine::input::Selectable>(s);
        subs_[0] = s->OnSelected.Subscribe([this](engine::input::Finger*) { OnSelect(); });
        subs_[1] = s->OnDeselected.Subscribe([this] { OnDeselect(); });
        subs_[2] = s->OnSelectUp.Subscribe([this](engine::input::Finger&) { OnSelectUp(); });
        subs_[3] = s->OnTap.Subscribe([this](engine::input::Finger& f) { OnTap1(f); });
    }
    // The parts must be assigned before the ruler wakes, since they are read once here. mr_ comes
    // first because the search for sr_ has to skip it. A part without a renderer gives an empty
    // wrapper, whose fades do nothing.
    mr_ = engine::Ref<MeshRenderer>(RendererOf(OldArrows));
    sr_ = engine::Ref<MeshRenderer>(FirstPicture(Owner(), mr_.Get()));
    moveGizmo = SpriteWrapper(RendererOf(MoveGizmo));
    aimGizmo = SpriteWrapper(RendererOf(AimGizmo));
    moveHints = SpriteWrapper(RendererOf(MoveHints));
    aimHints = SpriteWrapper(RendererOf(AimHints));
    if (GameConf().level_map.value_or("") == "PLAY") GetTransform().SetLocalScale(GetTransform().LocalScale() * 0.5f);
    id = nextId++;
    ToggleHints("awake");
}

void Ruler::Start() {
    // Through the package, as the ruler's own first touch would; the notices do nothing while
    // the board is not interactive.
    if (engine::input::Selectable* s = selectable_.Get()) {
        s->Select();
        s->Deselect();
    }
}

void Ruler::OnDestroy() {
    if (engine::input::Selectable* s = selectable_.Get()) {
        // The handlers capture `this`, so they must be gone before the ruler is.
        s->OnSelected.Unsubscribe(subs_[0]);
        s->OnDeselected.Unsubscribe(subs_[1]);
        s->OnSelectUp.Unsubscribe(subs_[2]);
        s->OnTap.Unsubscribe(subs_[3]);
    }
    moveGizmo.Kill();
    aimGizmo.Kill();
    moveHints.Kill();
    aimHints.Kill();
    // OnSelect refuses every ruler while this slot is taken, so a ruler destroyed in mid-touch
    // gives it up.
    if (currSelectedRuler.Raw() == this) currSelectedRuler.Reset();
}

engine::input::Selectable* Ruler::GetSelectable() const { return selectable_.Get(); }

// ---------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------

engine::Color Ruler::FrameColor() const {
    // Precision wins over snapping: a piece held at a snapped angle during a precision step gets
    // the precision tint.
    if (isPrecision) return PrecisionColor;
    if (DragableWithRuler* owner = dragableOwner.Get(); owner && owner->isCurrentlySnapping) return SnapColor;
    return RegularColor;
}

void Ruler::Update() {
    DragableWithRuler* owner = dragableOwner.Get();
    engine::input::Selectable* s = selectable_.Get();
    // Being selected is not enough: if OnSelect refused the notice, currSelectedRuler is not this
    // ruler and its fingers do not drag the piece.
    if (owner && s && s->IsSelected() && currSelectedRuler.Get() == this) owner->HandleMoveRotateFromRuler(s->SelectingFingers());
    if (MeshRenderer* mr = mr_.Get()) {
        const engine::Color c = FrameColor();
        mr->material.SetColor(BaseColorPropId, c);
        mr->material.color = {c.r, c.g, c.b, mr->material.color.a};
        // Recorded footage shows no ruler.
        auto* infra = Zantic::Zanlib::InfraState::Instance;
        if (infra && infra->RecordMode.Value()) {
            mr->material.SetColor(BaseColorPropId, transparent_);
            mr->material.color = transparent_;
            if (MeshRenderer* sr = sr_.Get()) sr->material.color = transparent_;
        }
    }
}

void Ruler::LateUpdate() {
    // isShown starts true, so a new ruler whose piece is not selected hides in its first late
    // pass. Clearing selectFrame makes OnTap1 ignore taps until the next selection.
    if (isShown && dragableOwner.Get() != DragableWithRuler::lastSelected.Get()) {
        Hide();
        selectFrame = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Shown, moving, aiming
// ---------------------------------------------------------------------------------------------

void Ruler::Show() {
    if (Legacy() && !BoardHost::Current().PlaygroundMode()) return;
    if (isShown) return;
    isShown = true;
    ToggleHints("show");
}

void Ruler::Hide() {
    if (!isShown) return;
    isShown = false;
    ToggleHints("hide");
}

void Ruler::HandleMove() {
    // Repeated calls during one move stop here; otherwise each would restart the fades with their
    // full duration, frame after frame.
    if (moveInProgress) return;
    moveInProgress = true;
    ToggleHints("move");
}

void Ruler::HandleMoveEnd(bool) {
    if (!moveInProgress) return;
    moveInProgress = false;
    ToggleHints("move end");
}

void Ruler::HandleAim(std::optional<float> absZRot) {
    // Two empty angles compare equal, so a twist that repeats without an angle stops here too. A
    // change from 30 to 31 degrees goes on, as does a change between dial and twist.
    if (aimInProgress && absZRot == arrowZRot) return;
    aimInProgress = true;
    arrowZRot = absZRot;
    ToggleHints("aim");
    if (absZRot)
        if (engine::SceneObject* dir = AimDir.Get()) dir->GetTransform().SetRotation(engine::Quat::Euler(0, 0, *absZRot));
}

void Ruler::HandleAimEnd() {
    if (!aimInProgress) return;
    arrowZRot.reset();
    aimInProgress = false;
    ToggleHints("aim end");
}

bool Ruler::CanRotateInActiveLevel() {
    IBoardHost& host = BoardHost::Current();
    return !GameConf().unlock_aim_only_when_required || host.IsLevelWithRotate(host.LevelNameNoCollapse()) || host.PlaygroundMode();
}

void Ruler::ToggleHints(const std::string&) {
    const Config& conf = GameConf();
    const State* state = CurrentState();
    const DragableWithRuler* owner = dragableOwner.Get();
    RulerHintInputs in;
    in.legacy = Legacy();
    in.playground = BoardHost::Current().PlaygroundMode();
    in.shown = isShown;
    in.moveInProgress = moveInProgress;
    in.aimInProgress = aimInProgress;
    in.arrowHasAngle = arrowZRot.has_value();
    in.hasOwner = owner != nullptr;
    in.allowMoves = owner && owner->AllowMoves;
    in.allowRotates = owner && owner->AllowRotates;
    in.rotationDiscovered = DragableWithRuler::RotationDiscovered();
    in.canRotateInLevel = CanRotateInActiveLevel();
    in.hideHintsAfterSuccess = conf.hide_ruler_hints_after_success;
    // Without a state the gestures count as not done, so the hints stay.
    in.moveDone = state && state->MoveDone.Value();
    in.rotateDone = state && state->RotateDone.Value();
    hints_ = ComputeRulerHints(in);
    SetActive(AimDir, hints_.aimDir);
    SetActive(OldArrows, hints_.oldArrows);
    SetActive(OldCircle, hints_.oldCircle);
    moveGizmo.SetVisibility(hints_.moveGizmo, FadeVisibilityAlpha, FadeDuration);
    aimGizmo.SetVisibility(hints_.aimGizmo, FadeVisibilityAlpha, FadeDuration);
    moveHints.SetVisibility(hints_.moveHints, FadeVisibilityAlpha, FadeDuration);
    aimHints.SetVisibility(hints_.aimHints, FadeVisibilityAlpha, FadeDuration);
}

// ---------------------------------------------------------------------------------------------
// Selection notices
// ---------------------------------------------------------------------------------------------

void Ruler::OnSelect() {
    DragableWithRuler* owner = dragableOwner.Get();
    // While any ruler holds the claim, this one included, further select notices are ignored, so a
    // second ruler touched by another finger stays passive.
    if (!GameView::IsInteractive || !owner || !owner->IsInteractiveNow() || !owner->Owner().ActiveInHierarchy() ||
        currSelectedRuler.Get())
        return;
    currSelectedRuler = engine::Ref<Ruler>(this);
    Show();
    // Compared before owner->OnSelect() runs, so it sees the selection as it was. Touching the
    // piece that is already selected keeps the old selectFrame, so its next tap need not wait out
    // the frame count in OnTap1 again.
    if (DragableWithRuler::lastSelected.Get() != owner) {
        selectFrame = engine::Time::FrameCount();
        selectUpCalled = false;
    }
    owner->OnSelect();
}

void Ruler::OnDeselect() {
    // A ruler whose select notice was refused is not the holder, so its deselect notice is dropped
    // too and the piece hears of neither.
    if (currSelectedRuler.Get() != this) return;
    currSelectedRuler.Reset();
    if (DragableWithRuler* owner = dragableOwner.Get()) owner->OnDeselect();
}

void Ruler::RulerHasBeenSelected() {
    selectFrame = engine::Time::FrameCount();
    selectUpCalled = false;
}

void Ruler::OnTap1(const engine::input::Finger& finger) {
    // A finger must have lifted since the selection and three frames must have passed: with a
    // selection in frame 100, taps in 101 and 102 are dropped and one in 103 can pass.
    if (!selectUpCalled || selectFrame < 1 || engine::Time::FrameCount() - selectFrame < 3) return;
    if (DragableWithRuler* owner = dragableOwner.Get()) owner->OnTap(finger.tapCount);
}

} // namespace Solvane
