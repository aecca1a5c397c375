/*
 * Turns touches, ruler drags and wheel notches into moves and turns of one puzzle piece, and keeps
 * its ruler, selection and stored pose in step. Finger input goes through
 * HandleMoveRotateWithFingers, which splits it into HandleMove and HandleRotateDegrees; ruler
 * aiming and the wheel join at HandleRotateDegrees, so all three share one snapping rule.
 * Positions pass through ApplyMove, where the single-axis and rail limits are applied. The
 * selected piece is shared by all pieces through lastSelected. Within a frame, Update clears
 * moveDone, a handled move sets it, and LateUpdate drops the grab offset if it is still clear.
 */
#include "game/board/DragableWithRuler.h"

#include "game/board/BoardHost.h"
#include "game/board/Config.h"
#include "game/board/GameState.h"
#include "game/board/GameView.h"
#include "game/board/LightSource.h"
#include "game/board/Rail.h"

#include "framework/base/DebugX.h"
#include "framework/base/MathUtils.h"
#include "framework/base/ReportSink.h"

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Gestures.h"
#include "engine/input/Selectable.h"
#include "engine/input/Touch.h"
#include "engine/platform/SaveGameStore.h"

#include <cmath>
#include <sstream>

namespace Solvane {

using engine::Vec3;
using engine::input::Finger;
using engine::input::Gesture;
using engine::input::Touch;
using Fingers = std::vector<Finger*>;

namespace {

constexpr float kDegPerRad = 57.29577951308232f;

std::string Aim() { return GameConf().aim.value_or(""); }
bool PlayMap() { return GameConf().level_map.value_or("") == "PLAY"; }

// The player's saved choice wins; the configured default answers only while no state exists.
// SnapRotateOn follows the same rule.
bool SnapGridOn() {
    State* s = CurrentState();
    return s ? s->SnapGrid.Value() : GameConf().snap_grid_default;
}

bool SnapRotateOn() {
    State* s = CurrentState();
    return s ? s->SnapRotate.Value() : GameConf().snap_rotate_default;
}

// Nearest integer, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, -0.5 -> 0).
float RoundHalfEven(float v) {
    // std::round takes halves away from zero, so exact halves are redone on v / 2: 2.5 gives 2 x
    // round(1.25) = 2, and 3.5 gives 2 x round(1.75) = 4.
    const float r = std::round(v);
    if (std::fabs(v - std::trunc(v)) == 0.5f) return 2.0f * std::round(v / 2.0f);
    return r;
}

// a wrapped into (-180, 180].
float Wrap180(float a) {
    // fmod keeps the sign and leaves a value strictly between -360 and 360, so one correction is
    // enough: 350 becomes -10, and -180 becomes 180.
    a = std::fmod(a, 360.0f);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    return a;
}

// The Euler z angle of the rotation that looks along +z with its up along v: 0 straight up,
// growing counter-clockwise.
float UpAngle(engine::Vec2 v) { return Zantic::Zanlib::MathUtils::Clamp0360(std::atan2(-v.x, v.y) * kDegPerRad); }

// The piece's object carries a star (a star sits above the plane on purpose).
bool CarriesStar(const engine::SceneObject& o) {
    for (const auto& c : o.Components())
        if (c->TypeName() == "Star") return true;
    // A star's look is added after its creation; its layer says what it is.
    return engine::Layers::LayerToName(o.Layer()) == "Star";
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Interactivity and the ruler
// ---------------------------------------------------------------------------------------------

IPieceRuler* DragableWithRuler::GetRuler() const { return dynamic_cast<IPieceRuler*>(ruler_.Get()); }

bool DragableWithRuler::IsInteractiveNow() const {
    if (IPieceRuler* r = GetRuler()) return r->RulerObject().ActiveSelf();
    // Rulers are made, but this started piece has none (it started while rulers were off).
    // Before its start the piece's own flag answers, so a level made ready in the frame its
    // pieces were built still finds them.
    if (RulerTemplate && startedOnce_) return false;
    return interactiveFlag_;
}

// This and CreateRulerIfNeeded call each other. The nested call first applies IsInteractive to a
// newly made ruler, then the lines below apply the argument, so the argument wins.
void DragableWithRuler::SetInteractiveNow(bool interactive) {
    CreateRulerIfNeeded();
    interactiveFlag_ = interactive;
    if (IPieceRuler* r = GetRuler()) r->RulerObject().SetActive(interactive);
}

void DragableWithRuler::CreateRulerIfNeeded() {
    if (!engine::Engine::Current() || !CreateRulers || !RulerTemplate || GetRuler()) return;
    const Vec3 p = GetTransform().Position();
    IPieceRuler* made = RulerTemplate(*this, {p.x, p.y, 0});
    if (!made) return;
    // The reference must be stored before SetInteractiveNow below, which calls back into this
    // method: GetRuler then finds the ruler and the recursion stops.
    ruler_ = engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(made));
    made->Hide();
    made->SetOwner(this);
    SetInteractiveNow(IsInteractive);
}

// The ruler gets the piece's position but not its rotation. Update passes false every frame, so
// precision display lasts only while a later call keeps asking for it.
void DragableWithRuler::TrackRuler(bool isPrecision) {
    IPieceRuler* r = GetRuler();
    if (!r || !engine::Engine::Current()) return;
    r->RulerObject().GetTransform().SetPosition(GetTransform().Position() + Vec3{0, 0, ZPosOffset});
    r->SetPrecision(isPrecision);
}

// ---------------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------------

bool DragableWithRuler::AcceptsSelection() const {
    return GameView::IsInteractive && IsInteractiveNow() && Owner().ActiveInHierarchy();
}

// With nothing selected this returns without an event. If the selected piece has been destroyed,
// the stale reference is still dropped and Cleared is raised with null, so listeners must accept a
// null piece.
void DragableWithRuler::Clear() {
    DragableWithRuler* was = lastSelected.Get();
    if (!was && !lastSelected.IsDestroyed()) return;
    if (was)
        if (IPieceRuler* r = was->GetRuler()) r->Hide();
    // Reset before the event, so a listener that reads lastSelected finds no selection.
    lastSelected.Reset();
    if (!Cleared.Empty()) Cleared.Invoke(was);
}

void DragableWithRuler::OnSelect() {
    if (!AcceptsSelection()) return;
    lastSelected = engine::Ref<DragableWithRuler>(this);
    ++SelectionsCount;
    if (IPieceRuler* r = GetRuler()) r->Show();
    if (!Selected.Empty()) Selected.Invoke(this);
}

void DragableWithRuler::OnDeselect() {
    if (!AcceptsSelection()) return;
    IPieceRuler* r = GetRuler();
    if (!r) return;
    // Lifting the finger does not end the selection: while lastSelected is still this piece its
    // ruler stays visible, and it is hidden only when another piece has taken over or the
    // selection was cleared.
    if (lastSelected.Get() != this) r->Hide();
    r->HandleMoveEnd(false);
}

// ---------------------------------------------------------------------------------------------
// Identity, start and stored poses
// ---------------------------------------------------------------------------------------------

std::string DragableWithRuler::GetSaveKey(bool isShort, const std::string& level) const {
    if (isShort) return Owner().Name();
    return "PLAY_t_" + (level.empty() ? levelName : level) + "_" + Owner().Name();
}

engine::Transform& DragableWithRuler::GetTargetTransform() const { return Owner().GetTransform(); }

float DragableWithRuler::CurrentZ() const {
    return Zantic::Zanlib::MathUtils::Clamp0360(GetTransform().Rotation().EulerAngles().z);
}

// Does nothing without a selectable, which lets Update call it again each frame until one appears.
// The subscription ids are kept for OnDestroy.
void DragableWithRuler::BindSelectable() {
    auto* s = GetComponent<engine::input::Selectable>();
    if (!s) return;
    selectable_ = engine::Ref<engine::input::Selectable>(s);
    selectSub_ = s->OnSelected.Subscribe([this](Finger*) { OnSelect(); });
    deselectSub_ = s->OnDeselected.Subscribe([this] { OnDeselect(); });
}

void DragableWithRuler::Awake() {
    BindSelectable();
    // A piece never contains another piece.
    for (DragableWithRuler* inner : Owner().GetComponentsInChildren<DragableWithRuler>(true))
        if (&inner->Owner() != &Owner()) engine::Destroy(inner);
    Vec3 p = GetTransform().Position();
    if (std::fabs(p.z) > 0.1f && !BoardHost::Current().PlaygroundMode() && !CarriesStar(Owner())) {
        std::ostringstream z;
        z << p.z;
        Zantic::Zanlib::DebugX::LogWarning("Dragable object has non-zero Z: $" + Owner().Name() + " $" + z.str());
        p.z = 0;
        GetTransform().SetPosition(p);
    }
}

// The order matters: the ruler is made first so that a platform can then switch it off, and the
// stored pose is loaded before the rail gets its say on the position.
void DragableWithRuler::StartOnce() {
    if (startedOnce_) return;
    startedOnce_ = true;
    interactiveFlag_ = IsInteractive;
    CreateRulerIfNeeded();
    engine::Transform& t = GetTransform();
    if (IPlatform* platform = Platform.Get()) {
        platform->Attach(&t);
        if (!platform->AllowsInteraction()) {
            IsInteractive = false;
            SetInteractiveNow(false);
        }
    }
    if (PlayMap()) {
        // The name is kept in the piece because DoSave builds its key from it when the piece is
        // destroyed. Level "L3" and piece "Mirror" give "PLAY_t_L3_Mirror", with "_pos" and "_rot"
        // added, so two pieces of one name in a level would share a stored pose.
        levelName = BoardHost::Current().LevelNameNoCollapse();
        const std::string key = GetSaveKey(false);
        engine::SaveGameStore& store = engine::SaveGameStore::Main();
        if (store.KeyExists(key + "_pos")) {
            if (auto pos = store.LoadVector3(key + "_pos")) t.SetPosition(*pos);
            if (auto rot = store.LoadRotation(key + "_rot")) t.SetRotation(*rot);
        }
    }
    // Moving the piece to where it already is changes nothing by itself, but it passes the
    // authored or restored position through the rail before the first drag.
    if (IRail* rail = Track.Get(); rail && rail->Owner().ActiveInHierarchy()) ApplyMove(t, t.Position());
}

void DragableWithRuler::DoSave() {
    if (!PlayMap()) return;
    const std::string key = GetSaveKey(false);
    engine::SaveGameStore& store = engine::SaveGameStore::Main();
    store.SaveVector3(key + "_pos", GetTransform().Position());
    store.SaveRotation(key + "_rot", GetTransform().Rotation());
}

void DragableWithRuler::OnDestroy() {
    // A piece that never started has not loaded its stored pose or level name, so saving it could
    // write an unplayed pose.
    if (startedOnce_) DoSave();
    if (engine::input::Selectable* s = selectable_.Get()) {
        s->OnSelected.Unsubscribe(selectSub_);
        s->OnDeselected.Unsubscribe(deselectSub_);
    }
    // The ruler is an object of its own and has to be destroyed with its piece, unless its
    // destruction is already under way.
    if (IPieceRuler* r = GetRuler())
        if (!r->RulerObject().IsDestroying()) engine::Destroy(&r->RulerObject());
    // The selection is dropped directly rather than through Clear, so Cleared is not raised for a
    // piece that is going away.
    if (lastSelected.Raw() == this) lastSelected.Reset();
}

// ---------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------

void DragableWithRuler::Update() {
    // A move counts for LateUpdate only if it is handled after this line in the same frame.
    moveDone = false;
    // A selectable added after creation (the sandbox, a level that makes a piece touchable).
    if (!selectable_.Get()) BindSelectable();
    if (engine::input::Selectable* s = selectable_.Get(); s && s->IsSelected()) HandleMoveRotateAsSelected(s->SelectingFingers());
    TrackRuler(false);
    if (IPlatform* platform = Platform.Get(); platform && !platform->AllowsInteraction())
        GetTransform().SetPosition(platform->GetTransform().Position());
}

void DragableWithRuler::LateUpdate() {
    // A frame without a handled move ends the drag: the next touch takes a new grab offset.
    if (moveDone) return;
    moveFingersCount = 0;
    moveOffset.reset();
}

// ---------------------------------------------------------------------------------------------
// Touch steps
// ---------------------------------------------------------------------------------------------

void DragableWithRuler::HandleMoveRotateFromRuler(const Fingers& dragFingers) { HandleMoveRotateAsSelected(dragFingers); }

void DragableWithRuler::HandleMoveRotateAsSelected(const Fingers& dragFingers) {
    if (!GameView::IsInteractive) return;
    if (dragFingers.empty()) HandleMoveRotateWithFingersEnd();
    else HandleMoveRotateWithFingers(dragFingers, false, true);
}

void DragableWithRuler::HandleMoveRotateWithFingersEnd() {
    if (IPieceRuler* r = GetRuler()) {
        r->HandleMoveEnd(true);
        r->HandleAimEnd();
    }
}

// The fingers passed in move the piece, while twisting looks at all fingers on the screen, so the
// second finger may rest away from the piece. With aim "glass", a second finger stops both moving
// and twisting.
void DragableWithRuler::HandleMoveRotateWithFingers(const Fingers& dragFingers, bool isPrecision, bool snap) {
    const Fingers& screen = Touch::Fingers();
    const std::string aim = Aim();
    if (!screen.empty() && (aim != "glass" || screen.size() == 1)) {
        LightSource::SetDirty();
        HandleMove(dragFingers, isPrecision, GetTransform());
        BoardHost::Current().UserInteraction();
        // Once per installation, at the first handled touch (also of a piece that cannot move).
        if (State* s = CurrentState(); s && !s->MoveDone.Value()) {
            Zantic::Zanlib::ReportSink::Info("special.move_done");
            s->MoveDone = true;
        }
        if (screen.size() == 2 && AllowRotates && aim != "gol" && RotationDiscovered()) {
            const float twist = Gesture::TwistDegrees(screen);
            twoFingerRotationInProgress = true;
            // Precision divides the twist by ten: 20 degrees between the fingers turn the piece by
            // 2.
            HandleRotateDegrees(twist * (isPrecision ? 0.1f : 1.0f), GetTransform(), snap);
            if (IPieceRuler* r = GetRuler()) r->HandleAim(std::nullopt);
            TrackRuler(isPrecision);
            return;
        }
        TrackRuler(isPrecision);
    }
    // Reached on frames without a twist. The flag makes the ruler's aim end once, on the first
    // such frame after a two-finger turn, for example when one finger lifts.
    if (twoFingerRotationInProgress) {
        twoFingerRotationInProgress = false;
        if (IPieceRuler* r = GetRuler()) r->HandleAimEnd();
    }
}

void DragableWithRuler::HandleMove(const Fingers& fingers, bool isPrecision, engine::Transform& targetTransform) {
    if (!AllowMoves) return;
    // Set before the checks below, so a frame with three fingers or a ray off the plane still
    // counts as part of the drag and LateUpdate keeps the grab offset.
    moveDone = true;
    if (fingers.empty()) {
        moveOffset.reset();
        return;
    }
    if (fingers.size() > 2) return;
    const int count = static_cast<int>(Touch::Fingers().size());
    const std::optional<Vec3> cur = GetPosOnPlane(Gesture::ScreenCenter(fingers));
    const std::optional<Vec3> last = GetPosOnPlane(Gesture::LastScreenCenter(fingers));
    // A ray that misses the plane gives no point: the move is skipped rather than pulled to the origin.
    if (!cur || !last) return;
    const Vec3 pos = targetTransform.Position();
    Vec3 newPos;
    if (isPrecision) {
        newPos = pos + (*cur - *last) * 0.1f;
    } else {
        // A finger landing or lifting shifts the centre at once, so the offset is taken anew. With
        // the piece at x = 2 and the centre going from 2.3 to 3.3, the old offset of -0.3 would
        // throw the piece to 3; the new one, -1.3, leaves it at 2.
        if (moveFingersCount != count) {
            moveFingersCount = count;
            moveOffset.reset();
        }
        if (!moveOffset) {
            desiredMovePos = pos;
            moveOffset = pos - *cur;
        }
        desiredMovePos = *cur + *moveOffset;
        // Rounding starts each frame from the centre plus the offset, not from the rounded
        // position, so slow drags add up. With offset -0.3, a centre at 2.7 gives 2.4 and cell 2,
        // and at 2.9 gives 2.6 and cell 3.
        if (SnapGridOn()) {
            desiredMovePos.x = RoundHalfEven(desiredMovePos.x);
            desiredMovePos.y = RoundHalfEven(desiredMovePos.y);
        }
        // Two fingers twist the piece without moving it, unless the setting says otherwise.
        if (moveFingersCount != 1 && !GameConf().ctrl_move_while_rotate) return;
        newPos = desiredMovePos;
    }
    ApplyMove(targetTransform, newPos);
    if (IPieceRuler* r = GetRuler()) r->HandleMove();
}

void DragableWithRuler::ApplyMove(engine::Transform& targetTransform, Vec3 newPos) {
    if (SingleAxisMove) {
        const Vec3 up3 = targetTransform.Up();
        const engine::Vec2 up = up3.XY().Normalized();
        // The clamp keeps rounding errors from pushing the dot product past 1, where acos returns
        // NaN. The angle is unsigned, so left and right tilts are treated alike.
        const float angle = std::acos(std::clamp(Dot(engine::Vec2{0, 1}, up), -1.0f, 1.0f)) * kDegPerRad;
        const float steps = angle / 45.0f;
        // Within 4.5 degrees above a multiple of 45: the move follows the piece's own up axis.
        if (steps - std::floor(steps) < 0.1f) {
            const Vec3 pos = targetTransform.Position();
            // Keeps only the part of the move along the up axis: with up (0, 1), a requested step
            // of (3, 2) becomes (0, 2).
            newPos = pos + up3 * Dot(up3, newPos - pos);
        }
    }
    if (IRail* rail = Track.Get()) rail->ApplyMove(targetTransform, newPos);
    else targetTransform.SetPosition(newPos);
}

// While a multiple is held, cumulativeStartAngle + cumulativeRotation is the angle the piece would
// have without snapping. From 35, a turn of 7 gives 42, which snaps to 45; a further 3 gives 45
// and is held; a further 6 gives 51, which is released, and the piece turns by 6 to 51, so no
// turning is lost.
void DragableWithRuler::HandleRotateDegrees(float rotationAngle, engine::Transform& targetTransform, bool snapRequested) {
    namespace MathUtils = Zantic::Zanlib::MathUtils;
    MarkRotationDone(rotationAngle);
    const float current = MathUtils::Clamp0360(targetTransform.Rotation().EulerAngles().z);
    const bool snapping = Snap && snapRequested && !BoardHost::Current().LevelDisablesSnap() && SnapRotateOn();
    if (!snapping) {
        isCurrentlySnapping = false;
        targetTransform.RotateZ(rotationAngle);
        return;
    }
    cumulativeRotation += rotationAngle;
    const float start = isCurrentlySnapping ? cumulativeStartAngle : current;
    float steps = MathUtils::Clamp0360(start + cumulativeRotation) / 45.0f;
    float f = steps - std::floor(steps);
    // Makes f the signed distance to the nearest multiple, so angles just below one snap as well:
    // 42 / 45 = 0.933 becomes -0.067.
    if (f > 0.5f) f -= 1;
    if (std::fabs(f) < 0.1f) {
        // Within 4.5 degrees of a multiple of 45: the piece holds that multiple.
        if (isCurrentlySnapping) return;
        isCurrentlySnapping = true;
        steps = RoundHalfEven(steps);
        // The angle before the snap is kept, and cumulativeRotation is deliberately not cleared,
        // since it still holds the turn that led here.
        cumulativeStartAngle = current;
    } else {
        isCurrentlySnapping = false;
        // The turn below puts the whole amount into the pose, so keeping the sum would count it
        // twice on the next call.
        cumulativeRotation = 0;
    }
    // Turns by the difference to the target. From 358, a snap to step 8 gives 360 - 358 = 2
    // degrees forward, not a turn back to 0.
    targetTransform.RotateZ(steps * 45.0f - current);
}

// Called before snapping is decided, so a turn that a held multiple absorbs still counts as the
// first rotation. Zero turns, such as the first frame of a ruler grab, do not.
void DragableWithRuler::MarkRotationDone(float rotationAngle) {
    State* s = CurrentState();
    if (!s || s->RotateDone.Value() || rotationAngle == 0) return;
    Zantic::Zanlib::ReportSink::Info("special.rotate_done");
    s->RotateDone = true;
}

// The first accepted frame records the angle between finger and piece, so grabbing never makes the
// piece jump. The radius is tested only then, and the finger may move farther out while aiming.
bool DragableWithRuler::TryRulerAim(Finger& aimFinger) {
    if (!AllowRotates) return false;
    BoardHost::Current().UserInteraction();
    const std::optional<Vec3> onPlane = GetPosOnPlane(aimFinger);
    if (!onPlane) return false;  // the ray missed the plane: no aim this frame
    const engine::Vec2 v = (*onPlane - GetTransform().Position()).XY();
    const float fingerAngle = UpAngle(v);
    const float current = CurrentZ();
    if (!initialRelGrabAngle) {
        if (v.Length() > AimGrabMaxRadius) return false;
        initialRelGrabAngle = fingerAngle - current;
        nonSnappedObjZAngle = current;
    }
    // Wrapped into a half turn either way: the same pose as the raw difference, with no
    // whole turns piling up in the bookkeeping.
    const float delta = Wrap180(fingerAngle - *initialRelGrabAngle - nonSnappedObjZAngle);
    nonSnappedObjZAngle += delta;
    HandleRotateDegrees(delta, GetTransform(), true);
    // Uses the angle after snapping: a piece held at 45 with a grab angle of 90 shows 135 even if
    // the finger is at 137.
    if (IPieceRuler* r = GetRuler()) r->HandleAim(CurrentZ() + *initialRelGrabAngle);
    LightSource::SetDirty();
    return true;
}

void DragableWithRuler::HandleAimEnd() {
    initialRelGrabAngle.reset();
    if (IPieceRuler* r = GetRuler()) r->HandleAimEnd();
}

// Acts on the selected piece, whichever piece that is. Infinite or NaN input is refused because it
// would stay in the rotation and in the running snap sum.
void DragableWithRuler::HandleWheelTurn(float notches) {
    DragableWithRuler* piece = lastSelected.Get();
    if (!piece || !std::isfinite(notches) || notches == 0 || !piece->AcceptsSelection() || !piece->AllowRotates) return;
    IBoardHost& host = BoardHost::Current();
    // With this key on, the wheel asks whether the level needs rotation, unlike the two-finger
    // twist, which asks RotationDiscovered. The sandbox is exempt.
    if (GameConf().unlock_aim_only_when_required && !host.PlaygroundMode() && !host.IsLevelWithRotate(host.LevelNameNoCollapse()))
        return;
    host.UserInteraction();
    piece->HandleRotateDegrees(notches * kWheelDegreesPerNotch, piece->GetTransform(), true);
    piece->TrackRuler(false);
    LightSource::SetDirty();
}

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

std::optional<Vec3> DragableWithRuler::GetPosOnPlane(const Finger& finger) { return GetPosOnPlane(finger.screenPosition); }

std::optional<Vec3> DragableWithRuler::GetPosOnPlane(engine::Vec2 screenPixel) { return Touch::ScreenToPlane(screenPixel, 0); }

bool DragableWithRuler::RotationDiscovered() {
    if (!GameConf().unlock_aim_only_when_required) return true;
    // With the key on and no state to ask, rotation counts as not yet discovered.
    State* s = CurrentState();
    return s && s->RotateTutLevel.Value() > 0;
}

// Both steps are needed, in this order: IsInteractive is what StartOnce and a newly made ruler
// read, so the piece stays fixed if either comes later, while SetInteractiveNow applies it to a
// ruler that already exists.
void FixPiece(DragableWithRuler& piece) {
    piece.IsInteractive = false;
    piece.SetInteractiveNow(false);
}

} // namespace Solvane
