// EventSystem.h: turns the input feed into pointer events on the UI, once per frame.
//
// At its step (early in the frame, before the game's scripts) it runs the layout pass and takes
// every queued input event
// (UIInput) in order: a press goes to the topmost graphic under the pointer (canvas sort order,
// then drawing order; canvas groups that block no raycasts and masks taken into account) and
// from there to the handlers above it, as PointerEvents.h describes. A press on nothing, or on
// something that cannot be selected, drops the selection (an input field loses its focus).
// Presses in a row within multiClickInterval seconds count up clickCount (a triple tap is 3).
// Typed text and editing keys go to the selected object.
//
// onAnyPointerDown is raised for every press, with what it hit (pointerEnter null for nothing),
// and onTap for every release that clicked (or, on nothing, that stayed within the drag
// threshold) with its clickCount: the global finger notices the game's screens use. Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIInput.h"

#include <map>
#include <vector>

namespace engine {
class World;
}

namespace engine::ui {

class Graphic;

// One graphic under a screen point.
struct UIHit {
    Graphic* graphic = nullptr;  // the graphic hit
    int sortOrder = 0;           // its canvas's sort order
    int drawIndex = 0;           // its place in drawing order
};

// Every graphic under `screenPoint` that takes pointers, topmost first.
std::vector<UIHit> RaycastUI(World& world, Vec2 screenPoint);

class EventSystem : public Component {
public:
    // Before the game's scripts, after the frame-start marker.
    static constexpr int kScriptOrder = -5000;

    float dragThreshold = 10;          // pixels a press moves before it drags
    float multiClickInterval = 0.3f;   // seconds between presses counted in one clickCount

    // The live event system, or null.
    static EventSystem* Current();

    // Handles one input event now (Update handles the queued ones).
    void ProcessEvent(const InputEvent& event);
    // The selected object (an input field being edited), or null.
    SceneObject* Selected() const { return selected_.Get(); }
    // Selects an object: the old one's text handler is deselected, the new one's selected.
    void SetSelected(SceneObject* object);
    // Whether the selected object takes typed text (the window starts the platform's text input).
    bool WantsTextInput() const;
    // The topmost graphic's object under a screen point, or null.
    SceneObject* ObjectUnder(Vec2 screenPoint) const;

    Event<const PointerEventData&> onAnyPointerDown;  // every press
    Event<const PointerEventData&> onTap;             // every tap, with its clickCount

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    struct PointerState {
        PointerEventData data;    // kept between events of this pointer
        bool pressed = false;     // held down
        double lastPressTime = -1;// for clickCount
        Vec2 lastPressPosition;   // for clickCount
    };
    void Down(PointerState& p, const InputEvent& e);
    void Move(PointerState& p, const InputEvent& e);
    void Up(PointerState& p, const InputEvent& e);
    void Scroll(const InputEvent& e);
    void UpdateEnter(PointerState& p, SceneObject* now);

    std::map<int, PointerState> pointers_;  // by pointer id
    Ref<SceneObject> selected_;             // focus for typed text
};

} // namespace engine::ui
