// DragableWithRuler.h: the piece the player moves, rotates and aims by touch, with its ruler.
//
// Every catalogue template carries exactly one, whose `item_code` names the piece in level files
// (the writer reads it). Movability is the template's: fixed and movable variants of a piece are
// separate item codes. The touch package (engine/input) supplies the fingers; the ruler, the
// background plane and the finger markers are the input module's (game/input), which also
// installs `RulerTemplate`; the game controller answers through BoardHost.
//
// Every touch path ends in HandleMove and HandleRotateDegrees, with two flags:
//   entry                                        fingers                     precision  snap
//   the piece's own selectable is selected       its selecting fingers       no         yes
//   the piece's ruler is selected (Ruler)        the ruler's fingers         no         yes
//   the plane is touched, piece selected         the plane's fingers         yes        no
//   aiming by dial from the plane (TryRulerAim)  one finger on the plane     -          yes
//   the desktop's wheel (HandleWheelTurn)        none                        no         yes
// A drag keeps the offset at which the piece was grabbed; a frame without a handled move, or a
// change in the number of fingers on the screen, ends it (the next touch takes a new offset).
// Grid snap rounds x and y to whole units, halves to even; precision moves are never snapped.
// Rotation snap is sticky: the piece follows the twist freely until the free angle (where the
// snap began plus all twists since) comes within 4.5 degrees of a multiple of 45, then holds that
// multiple until the free angle leaves the band.
//
// Selection: `OnSelect` acts only while the board is interactive (GameView::IsInteractive), the
// piece is interactive now and its object is active. At most one piece is selected in the whole
// game; a deselect keeps `lastSelected` until another piece is selected or `Clear` runs.
// With the level map "PLAY" the piece's pose is kept in the save-game store when it is destroyed
// and restored by its start. Main thread.
#pragma once

#include "game/board/Colors.h"
#include "game/board/WorldElement.h"

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/input/Finger.h"
#include "engine/math/Vector.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Transform;
namespace input {
class Selectable;
}
}

namespace Solvane {

class DragableWithRuler;
class IPlatform;
class IRail;

// What a piece asks of its ruler (the input module's Ruler implements it).
class IPieceRuler {
public:
    virtual ~IPieceRuler() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Start (or keep) the move state; end it.
    virtual void HandleMove() = 0;
    virtual void HandleMoveEnd(bool wasPrecisionMove) = 0;
    // Start or update the aim state (the arrow's angle; none for a twist); end it.
    virtual void HandleAim(std::optional<float> absZRot) = 0;
    virtual void HandleAimEnd() = 0;
    // The last touch step was a precision step (the ruler's tint).
    virtual void SetPrecision(bool isPrecision) = 0;
    // The piece the ruler belongs to.
    virtual void SetOwner(DragableWithRuler* owner) = 0;
    // The ruler's scene object (its activity is the piece's IsInteractiveNow).
    virtual engine::SceneObject& RulerObject() = 0;
};

class DragableWithRuler : public WorldElement {
public:
    // Before the stars and light sources, so a move is traced in its own frame.
    static constexpr int kScriptOrder = -100;
    // The farthest distance from the piece's centre at which an aim by dial can begin.
    static constexpr float AimGrabMaxRadius = 16.5f;

    // ---- Template settings (serialised) ----
    std::string item_code;         // catalogue code: the piece's `id` in level files
    bool IsInteractive = true;     // the player may touch the piece at all
    bool AllowRotates = true;      // it may be turned
    bool AllowMoves = true;        // it may be dragged
    bool SingleAxisMove = false;   // moves follow the piece's own up axis (at multiples of 45 degrees)
    float ZPosOffset = 0;          // the ruler sits this far in z from the piece
    bool Snap = true;              // the piece takes part in rotation snapping
    engine::Ref<IRail> Track;          // a rail that bounds its moves, or none
    engine::Ref<IPlatform> Platform;   // a platform that carries it, or none

    // ---- Run state ----
    bool isCurrentlySnapping = false;        // held at a snapped angle
    float cumulativeRotation = 0;            // twists since the snap began (degrees)
    float cumulativeStartAngle = 0;          // the angle at which the snap began
    std::optional<engine::Vec3> moveOffset;  // grab offset of the drag in progress
    bool moveDone = false;                   // a move was handled in this frame
    int moveFingersCount = 0;                // fingers on the screen when the offset was taken
    engine::Vec3 desiredMovePos;             // where the drag asks the piece to be (grid-snapped)
    std::optional<float> initialRelGrabAngle;  // finger-to-piece angle of the aim in progress
    std::string levelName;                   // the level's name, with the level map "PLAY"
    float nonSnappedObjZAngle = 0;           // the piece's angle in the aim without snapping
    bool twoFingerRotationInProgress = false;

    // ---- Statics ----
    // The selected piece, or none; SelectionsCount counts selections for the recorder.
    static inline engine::Ref<DragableWithRuler> lastSelected;
    static inline int SelectionsCount = 0;
    // Pieces make their rulers only while this holds (the intro switches it off).
    static inline bool CreateRulers = true;
    // Makes a ruler for a piece at a position (the game's ruler template; the input module
    // installs it). Without one, pieces have no ruler and IsInteractiveNow is a plain flag.
    static inline std::function<IPieceRuler*(DragableWithRuler& piece, engine::Vec3 position)> RulerTemplate;
    // Raised by a selection that took effect.
    static inline engine::Event<DragableWithRuler*> Selected;
    // Raised when the selection is cleared, with the piece that was selected (or null).
    static inline engine::Event<DragableWithRuler*> Cleared;

    // ---- Interactivity and the ruler ----
    // Interactive at this moment: the ruler exists and its object is active.
    bool IsInteractiveNow() const;
    // Makes the ruler if needed, then activates or deactivates it.
    void SetInteractiveNow(bool interactive);
    // Makes the ruler from RulerTemplate while rulers are wanted and none exists.
    void CreateRulerIfNeeded();
    // The piece's ruler, or null.
    IPieceRuler* GetRuler() const;
    // The piece's own selectable, or null.
    engine::input::Selectable* GetSelectable() const { return selectable_.Get(); }

    // ---- Selection ----
    // Drops the selection (level close, intro, sandbox changes). Nothing when none is selected.
    static void Clear();
    // Selects this piece when the board and the piece are interactive and its object is active.
    void OnSelect();
    // Under the same conditions: hides the ruler unless this piece is still the selected one,
    // and ends the ruler's move state. The selection stays.
    void OnDeselect();
    // A tap on the ruler: nothing.
    void OnTap(int tapCount) { (void)tapCount; }

    // ---- Identity ----
    // Short form: the object's name (stored solutions); long: "PLAY_t_" + level + "_" + name,
    // with the piece's `levelName` unless another level is given.
    std::string GetSaveKey(bool isShort, const std::string& level = {}) const;
    // The transform that moves and turns: the piece's own.
    engine::Transform& GetTargetTransform() const;
    // The one-time start (also called by a level that enables the piece late); later calls do
    // nothing.
    void StartOnce();
    bool Started() const { return startedOnce_; }
    // A colour change of the piece (ApplyColorChange tells the piece; nothing to redo here).
    void ApplyColorId(ColorID colorId) { (void)colorId; }
    // Stores the pose in the save-game store (level map "PLAY" only).
    void DoSave();

    // ---- Touch steps ----
    void HandleMoveRotateFromRuler(const std::vector<engine::input::Finger*>& dragFingers);
    void HandleMoveRotateAsSelected(const std::vector<engine::input::Finger*>& dragFingers);
    void HandleMoveRotateWithFingers(const std::vector<engine::input::Finger*>& dragFingers, bool isPrecision, bool snap);
    void HandleMoveRotateWithFingersEnd();
    void HandleMove(const std::vector<engine::input::Finger*>& fingers, bool isPrecision, engine::Transform& targetTransform);
    void ApplyMove(engine::Transform& targetTransform, engine::Vec3 newPos);
    void HandleRotateDegrees(float rotationAngle, engine::Transform& targetTransform, bool snapRequested);
    void MarkRotationDone(float rotationAngle);
    // Aiming by dial: true when the finger aims the piece (it then turns with the finger).
    bool TryRulerAim(engine::input::Finger& aimFinger);
    void HandleAimEnd();
    // The desktop's wheel over the board: turns the selected piece by 15 degrees a notch
    // (counter-clockwise away from the user), snapping; the same rules as a twist apply.
    static void HandleWheelTurn(float notches);
    static constexpr float kWheelDegreesPerNotch = 15;

    // ---- Helpers ----
    // Where the camera's ray through the finger's screen position meets the background plane
    // (the level plane z = 0); none when it misses (the move is then skipped).
    static std::optional<engine::Vec3> GetPosOnPlane(const engine::input::Finger& finger);
    static std::optional<engine::Vec3> GetPosOnPlane(engine::Vec2 screenPixel);
    // Two-finger rotation is known: the setting `unlock_aim_only_when_required` is off, or the
    // rotation tutorial ran (RotateTutLevel above 0).
    static bool RotationDiscovered();
    // The piece's turn about the view axis, in [0, 360).
    float CurrentZ() const;

protected:
    void Awake() override;
    void Start() override { StartOnce(); }
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // Takes the object's selectable, if it has one, and listens to its notices.
    void BindSelectable();
    // Places the ruler on the piece and tells it whether the step was a precision step.
    void TrackRuler(bool isPrecision);
    bool AcceptsSelection() const;

    bool startedOnce_ = false;                         // StartOnce has run
    bool interactiveFlag_ = true;                      // IsInteractiveNow without a ruler template
    engine::Ref<engine::Component> ruler_;             // the ruler component, or none
    engine::Ref<engine::input::Selectable> selectable_;  // the piece's own selectable, or none
    engine::EventId selectSub_ = 0, deselectSub_ = 0;  // its notices
};

// Makes a piece part of the level that the player cannot touch (IsInteractive and
// IsInteractiveNow false), whether or not it started yet.
void FixPiece(DragableWithRuler& piece);

} // namespace Solvane
