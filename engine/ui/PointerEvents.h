// PointerEvents.h: what a pointer does to the UI, and the interfaces that receive it.
//
// A component receives an event by deriving from the handler interface; the event system sends
// each event to the first live component with that interface on the object hit or above it.
// EventTrigger offers the same events as engine::Events, for screens that listen to an element
// without a class of their own.
//
// Order for one press: PointerDown (to the handler above the hit), then PointerEnter/Exit as the
// pointer crosses elements (while pressed, and on hover for a mouse), BeginDrag/Drag once it moved
// more than the drag threshold (to the drag handler found at the press), PointerUp (to the
// pressed handler), Click (when released over the pressed click handler and not dragged), then
// EndDrag.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

#include <string>

namespace engine {
class SceneObject;
}

namespace engine::ui {

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

// One pointer's event, as a handler sees it. Positions are screen pixels, y up.
struct PointerEventData {
    int pointerId = 0;                  // 0 the mouse or first finger
    PointerButton button = PointerButton::Left;
    Vec2 position;                      // now
    Vec2 delta;                         // since the last event of this pointer
    Vec2 pressPosition;                 // where it went down
    Vec2 scrollDelta;                   // wheel notches (y > 0: away from the user)
    int clickCount = 0;                 // presses in a row, each within the click interval
    bool dragging = false;              // a drag has begun
    bool eligibleForClick = false;      // a release now would click
    Ref<SceneObject> pointerEnter;      // element under the pointer
    Ref<SceneObject> pointerPress;      // handler that took the press
    Ref<SceneObject> pointerDrag;       // handler of the drag
    bool used = false;                  // a handler may mark it
};

// ---- Handler interfaces ----
class IPointerDownHandler { public: virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
class IPointerUpHandler { public: virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
class IPointerClickHandler { public: virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
class IPointerEnterHandler { public: virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
class IPointerExitHandler { public: virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
class IBeginDragHandler { public: virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
class IDragHandler { public: virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
class IEndDragHandler { public: virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
class IScrollHandler { public: virtual ~IScrollHandler() = default; virtual void OnScroll(PointerEventData& e) = 0; };
// Focused elements (an input field) receive typed text and the editing keys.
class ITextInputHandler {
public:
    virtual ~ITextInputHandler() = default;
    virtual void OnTextInput(const std::string& utf8) = 0;
    virtual void OnEditKey(int key) = 0;  // an EditKey value
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
};

// Every pointer event of one element as an engine::Event, for listeners without a class.
class EventTrigger : public Component, public IPointerDownHandler, public IPointerUpHandler,
                     public IPointerClickHandler, public IPointerEnterHandler, public IPointerExitHandler,
                     public IBeginDragHandler, public IDragHandler, public IEndDragHandler, public IScrollHandler {
public:
    Event<PointerEventData&> onPointerDown, onPointerUp, onPointerClick, onPointerEnter, onPointerExit;
    Event<PointerEventData&> onBeginDrag, onDrag, onEndDrag, onScroll;

    void OnPointerDown(PointerEventData& e) override { onPointerDown.Invoke(e); }
    void OnPointerUp(PointerEventData& e) override { onPointerUp.Invoke(e); }
    void OnPointerClick(PointerEventData& e) override { onPointerClick.Invoke(e); }
    void OnPointerEnter(PointerEventData& e) override { onPointerEnter.Invoke(e); }
    void OnPointerExit(PointerEventData& e) override { onPointerExit.Invoke(e); }
    void OnBeginDrag(PointerEventData& e) override { onBeginDrag.Invoke(e); }
    void OnDrag(PointerEventData& e) override { onDrag.Invoke(e); }
    void OnEndDrag(PointerEventData& e) override { onEndDrag.Invoke(e); }
    void OnScroll(PointerEventData& e) override { onScroll.Invoke(e); }
};

// The first live component implementing I on `object` or above it, or null.
template <typename I> I* FindHandler(SceneObject* object);

} // namespace engine::ui

#include "engine/core/SceneObject.h"

namespace engine::ui {

template <typename I> I* FindHandler(SceneObject* object) {
    for (SceneObject* o = object; o; o = o->Parent())
        for (auto& c : o->Components())
            if (c->IsActiveAndEnabled())
                if (auto* h = dynamic_cast<I*>(c.get())) return h;
    return nullptr;
}

} // namespace engine::ui
