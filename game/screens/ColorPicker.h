// ColorPicker.h: the colour ring: a ring of colour slices (ColorSliceUI) that answers one pick
// with a colour id, or none.
//
// A pick (PickColorAsync) arms a fresh pending answer; closing answers it exactly once and
// deactivates the picker ("color closed" is logged). While the picker is active every press
// stores its screen position; a click on the ring then reads it (CircleClick):
//   distance from the ring's centre  < MinClickDistance x scale   the hole: nothing, stays open
//                                     > MaxClickDistance x scale   outside: answers none
//   otherwise                         the slice under the clockwise angle from 12 o'clock
// Slices are the ColorSliceUI below the picker in scene order, slice i covering the angles
// [i, i + 1) x 360 / n. The slice of an angle is computed in one step (RingSlice), so no angle
// reaches past the last slice whatever n is, and a ring without slices answers none.
// Screen points are pixels with y up (the UI's input). Main thread.
#pragma once

#include "game/screens/PanelInterfaces.h"

#include "framework/base/Singleton.h"

#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

#include <optional>
#include <vector>

namespace engine::ui {
class Image;
}

namespace Solvane {

// ---- The ring's arithmetic ----
// The angle in degrees from straight up to `offset`, clockwise, in [0, 360).
float ClockwiseAngleFromUp(engine::Vec2 offset);
// The slice of an angle in [0, 360) on a ring of `sliceCount` equal slices; none for no slices.
std::optional<int> RingSlice(float clockwiseDegrees, int sliceCount);
// What a click at `point` hits on a ring centred at `centre`.
struct RingHit {
    enum class Kind { Hole, Outside, Slice } kind = Kind::Outside;
    int slice = -1;  // with Kind::Slice
};
RingHit HitRing(engine::Vec2 point, engine::Vec2 centre, float scaleFactor, float minDistance, float maxDistance,
                int sliceCount);

// One slice of the ring: its image takes the colour of its id at start and on every activation.
class ColorSliceUI : public engine::Component {
public:
    int ColorId = 0;                            // the colour this slice answers
    engine::Ref<engine::ui::Image> Image;       // tinted with the colour (none: the own image)

    void Paint();

protected:
    void Start() override { Paint(); }
    void OnEnable() override { Paint(); }
};

class ColorPicker : public Zantic::Zanlib::Singleton<ColorPicker>, public IColorPickerScreen {
public:
    engine::Ref<engine::SceneObject> Circle;   // the ring (its button calls CircleClick)
    engine::Ref<engine::SceneObject> CloseButton;  // answers none
    int MinClickDistance = 60;                 // canvas units, before scaling: the hole
    int MaxClickDistance = 200;                // canvas units, before scaling: the ring's edge
    engine::Vec2 lastClickPos;                 // the last press while active (screen, y up)

    // Arms a fresh answer and waits for it (the caller activates the picker).
    engine::Task<std::optional<int>> PickColorAsync() override;
    // A click on the ring, read at lastClickPos.
    void CircleClick();
    // Answers none.
    void Close() { Close(std::nullopt); }
    // Answers `result` and deactivates the picker.
    void Close(std::optional<int> result);
    // The slices in scene order.
    std::vector<ColorSliceUI*> Slices() const;
    // A pick waits for its answer.
    bool Waiting() const { return task_ && !task_->IsCompleted(); }

protected:
    void SingletonAwake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::optional<int> asyncRes_;                                           // the answer
    std::optional<engine::TaskCompletionSource<std::optional<int>>> task_;  // the pending answer
    uint64_t pressSub_ = 0;                                                 // press notices while active
};

// A run without a window, where no one taps: a shown ring that waits is answered with the slice
// of `colour`, or closed without a choice when `colour` is none or no slice offers it (a new orb
// then keeps its template's colour). True when a ring was answered.
bool AnswerShownRing(std::optional<int> colour);

// Adds the ring's slice pictures to the sprite library ("color_slice_<n>_<i>"), once.
void AddColorRingSprites(int sliceCount);

} // namespace Solvane
