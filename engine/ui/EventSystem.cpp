/*
 * Routes queued input to UI handlers, keeping one state record per pointer id between events. A
 * press hit-tests the UI and fixes which objects receive the press and the drag; later moves and
 * the release go to those objects, not to whatever is then under the pointer. Hover is tracked
 * separately and follows the topmost graphic. Text and keys bypass hit-testing and go to the
 * selection, which each press resets. One system at a time holds the shared current slot, and only
 * that one drains the queue.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIDrawList.h"

namespace engine::ui {

namespace {

Ref<EventSystem>& CurrentSlot() {
    static Ref<EventSystem> current;
    return current;
}

// The component of the first handler of interface I on `object` or above, or null.
template <typename I> Component* HandlerOf(SceneObject* object) {
    // Casts across from the interface to the component, which gives access to Owner() and lets
    // handlers found through different interfaces be compared for identity.
    return dynamic_cast<Component*>(FindHandler<I>(object));
}

template <typename I> SceneObject* HandlerObject(SceneObject* object) {
    Component* c = HandlerOf<I>(object);
    return c ? &c->Owner() : nullptr;
}

} // namespace

std::vector<UIHit> RaycastUI(World& world, Vec2 screenPoint) {
    const std::vector<UIDrawItem> items = CollectUI(world);
    std::vector<UIHit> hits;
    // Items are in drawing order, so reading them backwards puts the topmost hit first, which
    // ObjectUnder relies on when it takes the front.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->raycastable) continue;
        if (it->clip && !it->clip->Contains(screenPoint)) continue;
        if (!it->rect.ContainsWorld(screenPoint)) continue;
        hits.push_back({it->graphic, it->sortOrder, it->drawIndex});
    }
    return hits;
}

EventSystem* EventSystem::Current() { return CurrentSlot().Get(); }

void EventSystem::Awake() {
    if (!CurrentSlot()) CurrentSlot() = Ref<EventSystem>(this);
}

void EventSystem::OnDestroy() {
    // Only the holder clears the slot; destroying another system must not unseat it.
    if (CurrentSlot().Get() == this) CurrentSlot().Reset();
}

void EventSystem::Update() {
    if (Current() != this) return;  // a second system leaves the input to the first
    // Layout has to run before the events, because hit-testing uses the rectangles it sets. The
    // check above must precede Drain, or a second system would swallow the input.
    UpdateLayout(Owner().GetWorld());
    for (const InputEvent& e : UIInput::Drain()) ProcessEvent(e);
}

SceneObject* EventSystem::ObjectUnder(Vec2 screenPoint) const {
    const std::vector<UIHit> hits = RaycastUI(Owner().GetWorld(), screenPoint);
    return hits.empty() ? nullptr : &hits.front().graphic->Owner();
}

void EventSystem::ProcessEvent(const InputEvent& e) {
    switch (e.type) {
    // The first event of an id creates its state. References into a std::map stay valid when other
    // ids are inserted, so a handler may cause further events without invalidating this one.
    case InputEventType::PointerDown: Down(pointers_[e.pointerId], e); break;
    case InputEventType::PointerMove: Move(pointers_[e.pointerId], e); break;
    case InputEventType::PointerUp: Up(pointers_[e.pointerId], e); break;
    case InputEventType::Scroll: Scroll(e); break;
    case InputEventType::Text:
        if (auto* h = FindHandler<ITextInputHandler>(Selected())) h->OnTextInput(e.text);
        break;
    case InputEventType::Key:
        if (auto* h = FindHandler<ITextInputHandler>(Selected())) h->OnEditKey(static_cast<int>(e.key));
        break;
    }
}

void EventSystem::SetSelected(SceneObject* object) {
    SceneObject* old = selected_.Get();
    if (old == object) return;
    // Stored before the callbacks, so both see the new selection through Selected(), and selecting
    // the same object again from inside them returns at once.
    selected_ = Ref<SceneObject>(object);
    if (auto* h = FindHandler<ITextInputHandler>(old)) h->OnDeselect();
    if (auto* h = FindHandler<ITextInputHandler>(object)) h->OnSelect();
}

bool EventSystem::WantsTextInput() const { return FindHandler<ITextInputHandler>(Selected()) != nullptr; }

void EventSystem::UpdateEnter(PointerState& p, SceneObject* now) {
    PointerEventData& d = p.data;
    SceneObject* before = d.pointerEnter.Get();
    if (before == now) return;
    // Records the object actually hit, not its handler, and does so even when no crossing is
    // reported below, so the next comparison starts from the true last position.
    d.pointerEnter = Ref<SceneObject>(now);
    Component* exit = HandlerOf<IPointerExitHandler>(before);
    Component* enter = HandlerOf<IPointerEnterHandler>(now);
    // Moving within one handler's element is no crossing.
    if (exit && enter && exit == dynamic_cast<Component*>(FindHandler<IPointerExitHandler>(now))) return;
    if (exit) dynamic_cast<IPointerExitHandler*>(exit)->OnPointerExit(d);
    if (enter) dynamic_cast<IPointerEnterHandler*>(enter)->OnPointerEnter(d);
}

void EventSystem::Down(PointerState& p, const InputEvent& e) {
    PointerEventData& d = p.data;
    d.pointerId = e.pointerId;
    d.button = e.button;
    // The delta needs the previous position, so it is taken before the position is overwritten.
    d.delta = e.position - d.position;
    d.position = e.position;
    d.pressPosition = e.position;
    d.scrollDelta = {};
    d.dragging = false;
    d.eligibleForClick = true;
    d.used = false;
    SceneObject* hit = ObjectUnder(e.position);
    UpdateEnter(p, hit);

    const double now = Time::RealtimeSinceStartup();
    // Each press is measured against the one before it, not the first of the row. With the default
    // 0.3 seconds, presses at 0, 0.2 and 0.4 count 1, 2, 3, and one at 0.8 starts again at 1. The
    // default distance limit is 30 pixels.
    const bool inRow = p.lastPressTime >= 0 && now - p.lastPressTime <= multiClickInterval &&
                       Distance(e.position, p.lastPressPosition) <= dragThreshold * 3;
    d.clickCount = inRow ? d.clickCount + 1 : 1;
    p.lastPressTime = now;
    p.lastPressPosition = e.position;
    p.pressed = true;

    Component* down = HandlerOf<IPointerDownHandler>(hit);
    // A down handler claims the press ahead of a click handler. The drag target is looked up
    // separately and may be another object, such as a scrolling parent of a button.
    SceneObject* press = down ? &down->Owner() : HandlerObject<IPointerClickHandler>(hit);
    d.pointerPress = Ref<SceneObject>(press);
    d.pointerDrag = Ref<SceneObject>(HandlerObject<IDragHandler>(hit));
    // A press elsewhere moves the focus (to a text field under it, or to nothing).
    SetSelected(HandlerObject<ITextInputHandler>(hit));
    // Raised after hover, targets and focus are settled, so listeners see complete data, and
    // before the pressed object's own handler.
    onAnyPointerDown.Invoke(d);
    if (down) dynamic_cast<IPointerDownHandler*>(down)->OnPointerDown(d);
}

void EventSystem::Move(PointerState& p, const InputEvent& e) {
    PointerEventData& d = p.data;
    d.pointerId = e.pointerId;
    d.delta = e.position - d.position;
    d.position = e.position;
    UpdateEnter(p, ObjectUnder(e.position));
    if (!p.pressed) return;
    SceneObject* drag = d.pointerDrag.Get();
    if (!drag) return;
    // Distance is measured from the press point, so small moves add up: 6 and then 5 pixels the
    // same way pass the default 10. Once set, dragging stays on even if the pointer returns.
    if (!d.dragging && Distance(d.position, d.pressPosition) >= dragThreshold) {
        d.dragging = true;
        // A drag that another handler takes ends the press: no click follows.
        if (SceneObject* press = d.pointerPress.Get(); press && press != drag) {
            // The pressed object gets its release before being forgotten, so it is not left held
            // down. When press and drag are the same object, this is skipped and a click can still
            // follow.
            if (auto* up = FindHandler<IPointerUpHandler>(press)) up->OnPointerUp(d);
            d.eligibleForClick = false;
            d.pointerPress.Reset();
        }
        if (auto* begin = FindHandler<IBeginDragHandler>(drag)) begin->OnBeginDrag(d);
    }
    // The event that begins a drag also delivers its first OnDrag. The target is read again
    // through its Ref, because OnBeginDrag may have changed it.
    if (d.dragging)
        if (auto* h = FindHandler<IDragHandler>(d.pointerDrag.Get())) h->OnDrag(d);
}

void EventSystem::Up(PointerState& p, const InputEvent& e) {
    PointerEventData& d = p.data;
    if (!p.pressed) return;  // a release without a press (it began outside the window)
    d.pointerId = e.pointerId;
    d.button = e.button;
    d.delta = e.position - d.position;
    d.position = e.position;
    SceneObject* hit = ObjectUnder(e.position);
    SceneObject* press = d.pointerPress.Get();
    bool clicked = false;
    if (press)
        if (auto* up = FindHandler<IPointerUpHandler>(press)) up->OnPointerUp(d);
    // A click needs the nearest click handler under the release to sit on the pressed object, so
    // sliding off a button before letting go cancels it.
    if (press && d.eligibleForClick && HandlerObject<IPointerClickHandler>(hit) == press) {
        if (auto* click = FindHandler<IPointerClickHandler>(press)) {
            click->OnPointerClick(d);
            clicked = true;
        }
    }
    if (d.dragging)
        if (auto* end = FindHandler<IEndDragHandler>(d.pointerDrag.Get())) end->OnEndDrag(d);
    // Taken before dragging is cleared below. A press that had a target but did not click raises
    // no tap.
    const bool stayed = !d.dragging && Distance(d.position, d.pressPosition) < dragThreshold;
    if (clicked || (!press && stayed)) onTap.Invoke(d);
    // Reset only after the callbacks, which still read the press, drag and click state from `d`.
    p.pressed = false;
    d.dragging = false;
    d.eligibleForClick = false;
    d.pointerPress.Reset();
    d.pointerDrag.Reset();
    // A lifted finger hovers nothing; the mouse goes on hovering what is under it.
    UpdateEnter(p, e.pointerId != 0 ? nullptr : hit);
}

void EventSystem::Scroll(const InputEvent& e) {
    PointerState& p = pointers_[0];
    // Works on a copy, so the scroll position and delta do not leak into pointer 0, whose next
    // move computes its delta from the stored position.
    PointerEventData d = p.data;
    d.position = e.position;
    d.scrollDelta = e.scroll;
    if (auto* h = FindHandler<IScrollHandler>(ObjectUnder(e.position))) h->OnScroll(d);
}

} // namespace engine::ui
