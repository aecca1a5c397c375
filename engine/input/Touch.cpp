/*
 * Turns queued pointer events into fingers and notices, once per frame. Push and Wheel only store;
 * Frame drains the queue in order, creates a finger on a press, moves it, and hands its release to
 * Release, which decides on taps and raises the notices. All state sits in one process-wide
 * TouchState that owns the fingers, while Fingers() and the selectables hold plain pointers into
 * it. A lifted finger therefore lives until the next Frame, so handlers can still read it.
 */
#include "engine/input/Touch.h"

#include "engine/async/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Selectable.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace engine::input {

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

namespace {

// Describes the previous tap rather than the first of a row, so each tap is measured against the
// one just before it.
struct LastTap {
    double time = -1;  // unscaled seconds, -1 before the first tap
    Vec2 position;     // where it was
    int count = 0;     // its tap count
};

struct TouchState {
    std::deque<PointerEvent> queue;                 // fed, not yet taken
    std::deque<WheelTurn> wheel;                    // wheel turns, not yet taken
    std::vector<std::unique_ptr<Finger>> owned;     // every finger alive (lifted ones until the next frame)
    std::vector<Finger*> onScreen;                  // Fingers(): set fingers in down order
    std::shared_ptr<const ScreenView> view;         // installed view, or null
    LastTap lastTap;                                // for tap counts
};

TouchState& S() {
    static TouchState s;
    return s;
}

const ScreenView& DefaultView() {
    static UnitScreenView view;
    return view;
}

// The isSet test matters because a lifted finger stays owned until the next frame, and a new press
// with the same id may arrive meanwhile.
Finger* Owned(int pointerId) {
    for (auto& f : S().owned)
        if (f->isSet && f->index == pointerId) return f.get();
    return nullptr;
}

// New fingers are appended to the owned list and erasing keeps its order, so the rebuilt list
// stays in down order.
void Relist() {
    auto& s = S();
    s.onScreen.clear();
    for (auto& f : s.owned)
        if (f->isSet) s.onScreen.push_back(f.get());
}

// The release of a finger: tap bookkeeping, then the notices.
void Release(Finger& f, Vec2 position, bool counts) {
    f.screenPosition = position;
    // Cleared before Relist and the notices, so handlers no longer find this finger in Fingers()
    // or FindFinger.
    f.isSet = false;
    f.up = true;
    const double now = Time::UnscaledTime();
    // A cancelled pointer passes counts as false and can never be a tap. The distance compared is
    // from the press point to the release point.
    if (counts && f.Age() <= Touch::kTapSeconds && Distance(f.startScreenPosition, position) <= Touch::kTapPixels) {
        LastTap& last = S().lastTap;
        // With the last tap at 0.7 s and count 1, a nearby tap at 1.0 s has a gap of 0.3 s, within
        // 0.4, and counts 2; one at 1.2 s has a gap of 0.5 s and starts again at 1.
        const bool inRow = last.time >= 0 && now - last.time <= Touch::kMultiTapSeconds &&
                           Distance(last.position, position) <= Touch::kMultiTapPixels;
        f.tap = true;
        f.tapCount = inRow ? last.count + 1 : 1;
        last = {now, position, f.tapCount};
    }
    Relist();
    // Selectables hear of the release first, then the tap subscribers, then the up subscribers.
    // The tap fields are already set, since FingerUp reads them to raise OnTap.
    Selectable::FingerUp(f);
    if (f.tap) Touch::OnFingerTap.Invoke(f);
    Touch::OnFingerUp.Invoke(f);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Feed
// ---------------------------------------------------------------------------------------------

void Touch::Push(const PointerEvent& event) {
    ENGINE_ASSERT_MAIN_THREAD();
    S().queue.push_back(event);
}

void Touch::Wheel(Vec2 position, float notches) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Dropping zero and non-finite turns here means OnWheel handlers only get a finite, nonzero
    // amount.
    if (!std::isfinite(notches) || notches == 0) return;
    S().wheel.push_back({position, notches});
}

// Still counts releases that Frame has carried over to the next frame.
size_t Touch::Pending() { return S().queue.size() + S().wheel.size(); }

// ---------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------

void Touch::Frame() {
    ENGINE_ASSERT_MAIN_THREAD();
    auto& s = S();
    // Last frame's lifted fingers go; the others start the frame where they stand.
    std::erase_if(s.owned, [](const std::unique_ptr<Finger>& f) { return !f->isSet; });
    // Clearing down here lets a release held back last frame go through now. Resetting the last
    // position makes movement count from the start of this frame.
    for (auto& f : s.owned) {
        f->lastScreenPosition = f->screenPosition;
        f->down = false;
        f->tap = false;
    }
    // Events in order. Once a finger's up has to wait for the next frame, every later event of
    // that pointer waits with it, so its order is kept.
    std::deque<PointerEvent> carried;
    std::vector<int> waiting;
    auto isWaiting = [&](int id) { return std::find(waiting.begin(), waiting.end(), id) != waiting.end(); };
    // Events that a handler pushes during this loop are taken in the same frame, because the loop
    // runs until the queue is empty.
    while (!s.queue.empty()) {
        PointerEvent e = s.queue.front();
        s.queue.pop_front();
        // For down, up, down of one pointer in a single frame, the first down is taken and the
        // other two are carried. Next frame the up releases the old finger and the second down
        // makes a new one.
        if (isWaiting(e.pointerId)) {
            carried.push_back(e);
            continue;
        }
        Finger* f = Owned(e.pointerId);
        switch (e.kind) {
        case PointerEvent::Kind::Down: {
            if (f) {  // a second press of a held pointer: nothing new
                f->screenPosition = e.position;
                break;
            }
            auto made = std::make_unique<Finger>();
            made->index = e.pointerId;
            made->screenPosition = made->lastScreenPosition = made->startScreenPosition = e.position;
            made->downTime = Time::UnscaledTime();
            made->down = true;
            // The reference stays valid after the move below, because only the pointer changes
            // hands and the Finger stays where it is on the heap.
            Finger& finger = *made;
            s.owned.push_back(std::move(made));
            // Listed before selection and notices, so handlers already find the new finger in
            // Fingers().
            Relist();
            Selectable::FingerDown(finger);
            OnFingerDown.Invoke(finger);
            break;
        }
        case PointerEvent::Kind::Move:
            if (!f) break;
            f->screenPosition = e.position;
            // A finger has no movement in its first frame.
            if (f->down) f->lastScreenPosition = e.position;
            break;
        case PointerEvent::Kind::Up:
        case PointerEvent::Kind::Cancel:
            if (!f) break;
            if (f->down) {
                waiting.push_back(e.pointerId);
                carried.push_back(e);
                break;
            }
            // Touch::Cancel sends no real position, so a cancelled finger ends where it last
            // stood.
            Release(*f, e.kind == PointerEvent::Kind::Up ? e.position : f->screenPosition, e.kind == PointerEvent::Kind::Up);
            break;
        }
    }
    // The queue is empty at this point, so the assignment loses nothing.
    s.queue = std::move(carried);
    // Wheel turns go out after all finger events of the frame, whatever order they were fed in.
    while (!s.wheel.empty()) {
        WheelTurn w = s.wheel.front();
        s.wheel.pop_front();
        OnWheel.Invoke(w);
    }
}

void Touch::AttachTo(Engine& engine) { engine.SetInputHook([] { Touch::Frame(); }); }

// ---------------------------------------------------------------------------------------------
// Reads
// ---------------------------------------------------------------------------------------------

const std::vector<Finger*>& Touch::Fingers() { return S().onScreen; }

Finger* Touch::FindFinger(int pointerId) { return Owned(pointerId); }

void Touch::SetView(std::shared_ptr<const ScreenView> view) { S().view = std::move(view); }

// The reference lasts only while that view is installed; SetView or Reset may destroy it.
const ScreenView& Touch::View() { return S().view ? *S().view : DefaultView(); }

std::optional<Vec3> Touch::ScreenToPlane(Vec2 pixel, float planeZ) {
    std::optional<ScreenRay> ray = View().RayThrough(pixel);
    if (!ray) return std::nullopt;
    return IntersectPlaneZ(*ray, planeZ);
}

void Touch::Reset() {
    auto& s = S();
    // Must come before the owned fingers are freed, since selectables point at them.
    Selectable::ForgetFingers();
    s.queue.clear();
    s.wheel.clear();
    s.owned.clear();
    s.onScreen.clear();
    s.view.reset();
    s.lastTap = {};
    OnFingerDown.Clear();
    OnFingerUp.Clear();
    OnFingerTap.Clear();
    OnWheel.Clear();
}

// ---------------------------------------------------------------------------------------------
// Finger and view helpers
// ---------------------------------------------------------------------------------------------

float Finger::Age() const { return static_cast<float>(Time::UnscaledTime() - downTime); }

std::optional<Vec3> Finger::WorldPosition(float planeZ) const { return Touch::ScreenToPlane(screenPosition, planeZ); }

std::optional<Vec3> Finger::LastWorldPosition(float planeZ) const {
    return Touch::ScreenToPlane(lastScreenPosition, planeZ);
}

std::optional<Vec3> IntersectPlaneZ(const ScreenRay& ray, float planeZ) {
    // A ray almost parallel to the plane has no usable crossing, and dividing by its z would blow
    // up.
    if (!std::isfinite(ray.direction.z) || std::fabs(ray.direction.z) < 1e-9f) return std::nullopt;
    const float t = (planeZ - ray.origin.z) / ray.direction.z;
    // A negative t puts the plane behind the ray's origin. From z -10 with direction z 2, the
    // plane z 0 gives t 5.
    if (!std::isfinite(t) || t < 0) return std::nullopt;
    return ray.origin + ray.direction * t;
}

} // namespace engine::input
