// Selectable.h: a scene object that fingers select, and the selection rules of the touch package.
//
// Picking: when a finger goes down, every enabled selectable on an active object whose pick shape
// holds the finger's point on the level plane (z 0) is a candidate; the shapes are put into a 2-D
// query world (World2D) and found with its point query. The candidate with the highest
// `Priority` wins; among equals the one whose centre is nearest the point, then the one made
// last. A shape `Everywhere` holds every point (a background). No candidate: the selection is
// dropped (every selected selectable is deselected).
//
// Selection: one selectable at a time. Selecting one deselects every other first (OnDeselected),
// then marks it selected, adds the finger to its selecting fingers and raises OnSelected (also
// when it was selected already). A selection outlasts its fingers: when they lift the selectable
// stays selected with no selecting fingers until something else is selected or it is
// deselected. Only fingers that began on a selectable are its selecting fingers. A selecting
// finger's release raises OnSelectUp, and OnTap when it was a tap.
//
// Shapes are in the object's local space, placed by its world position, turn about z and scale.
// Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/input/Finger.h"

#include <vector>

namespace engine::input {

class Selectable : public Component {
public:
    // Before the scripts that read the selection.
    static constexpr int kScriptOrder = -4000;

    enum class PickShape { Circle = 0, Box = 1, Everywhere = 2, None = 3 };

    // ---- Settings (serialised) ----
    PickShape Shape = PickShape::Circle;  // what the finger must touch
    float Radius = 0.5f;                  // circle radius (local)
    Vec2 Size{1, 1};                      // box size (local)
    Vec2 Offset{};                        // shape centre in the object's space
    int Priority = 0;                     // higher wins where shapes overlap

    // ---- Selection ----
    bool IsSelected() const { return selected_; }
    // Fingers on the screen that selected it (those that began on it), in the order they came.
    const std::vector<Finger*>& SelectingFingers() const { return fingers_; }
    // Selects it (deselecting every other first); with a finger, the finger becomes one of its
    // selecting fingers.
    void Select(Finger* finger = nullptr);
    // Deselects it (nothing when it is not selected).
    void Deselect();

    // Whether the pick shape holds a point of the level plane.
    bool Contains(Vec2 worldPoint) const;

    // ---- Notices ----
    Event<Finger*> OnSelected;  // selected (the finger, or null for a call without one)
    Event<> OnDeselected;       // deselected
    Event<Finger&> OnSelectUp;  // a selecting finger went up
    Event<Finger&> OnTap;       // a selecting finger's release was a tap

    // ---- The package's side ----
    // Selected selectables now.
    static int SelectedCount();
    // Deselects every selected selectable.
    static void DeselectAll();
    // The selectable a finger going down at this point of the level plane picks, or null.
    static Selectable* PickAt(Vec2 worldPoint);
    // A finger went down: picks and selects (or drops the selection when nothing is picked).
    static void FingerDown(Finger& finger);
    // A finger went up: leaves the selectables it selected, with their notices.
    static void FingerUp(Finger& finger);
    // Every live selectable, in the order they were made.
    static const std::vector<Selectable*>& All();
    // Forgets every selecting finger without notices (the package drops its fingers).
    static void ForgetFingers();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool selected_ = false;          // selected now
    std::vector<Finger*> fingers_;   // selecting fingers on the screen
    bool listed_ = false;            // in All()
};

} // namespace engine::input
