// Touch.h: the touch-gesture package: the fingers on the screen, their notices, and the feed the
// platform and scripts push pointer events into.
//
// Feed: the window's SDL events (SdlTouchInput.h), a script (ScriptedInput.h) or a test push
// pointer events here at any time; the frame's input step (Touch::Frame, hooked into the engine by
// AttachTo) takes them in order:
//   down    a new finger; its selectable is picked and selected (Selectable.h); OnFingerDown
//   move    the finger's position
//   up      the finger leaves Fingers(); its selectables get OnSelectUp (and OnTap for a tap);
//           OnFingerTap for a tap, then OnFingerUp
// A finger that goes down and up within one frame still counts as down for that frame: its up is
// taken at the next frame, so a quick click is never lost. A tap is a release within
// kTapSeconds of the press that stayed within kTapPixels of where it began; taps in a row within
// kMultiTapSeconds and kMultiTapPixels of the previous one count up tapCount.
// The wheel is not a finger: each turn is handed to OnWheel with its place.
//
// Positions are screen pixels with y up; world positions go through the installed ScreenView.
// Main thread. State is process-wide (Reset for tests).
#pragma once

#include "engine/core/Event.h"
#include "engine/input/Finger.h"
#include "engine/input/ScreenView.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Engine;
}

namespace engine::input {

// One pointer change from the platform or a script.
struct PointerEvent {
    enum class Kind { Down, Move, Up, Cancel };
    Kind kind = Kind::Move;  // what happened
    int pointerId = 0;       // the finger's id (Finger.h)
    Vec2 position;           // screen pixels, y up
};

// A turn of the mouse wheel over the board.
struct WheelTurn {
    Vec2 position;      // screen pixels, y up
    float notches = 0;  // > 0 away from the user
};

class Touch {
public:
    static constexpr float kTapSeconds = 0.25f;       // longest press that is a tap
    static constexpr float kTapPixels = 20;           // farthest a tap may wander
    static constexpr float kMultiTapSeconds = 0.4f;   // longest gap between taps in a row
    static constexpr float kMultiTapPixels = 40;      // farthest apart taps in a row may be

    // ---- Feed ----
    static void Push(const PointerEvent& event);
    static void Down(int pointerId, Vec2 position) { Push({PointerEvent::Kind::Down, pointerId, position}); }
    static void Move(int pointerId, Vec2 position) { Push({PointerEvent::Kind::Move, pointerId, position}); }
    static void Up(int pointerId, Vec2 position) { Push({PointerEvent::Kind::Up, pointerId, position}); }
    // The pointer went away without a release that counts (no tap).
    static void Cancel(int pointerId) { Push({PointerEvent::Kind::Cancel, pointerId, {}}); }
    static void Wheel(Vec2 position, float notches);
    // Events waiting for the next frame.
    static size_t Pending();

    // ---- Frame ----
    // The input step: takes the fed events (see above). Once per frame, before the scripts.
    static void Frame();
    // Makes Frame the engine's input step.
    static void AttachTo(Engine& engine);

    // ---- Fingers ----
    // Fingers on the screen now, in the order they went down (lifted fingers excluded).
    static const std::vector<Finger*>& Fingers();
    // A finger on the screen by id, or null.
    static Finger* FindFinger(int pointerId);

    // ---- Notices ----
    static inline Event<Finger&> OnFingerDown;  // a finger went down (after its selection)
    static inline Event<Finger&> OnFingerUp;    // a finger went up
    static inline Event<Finger&> OnFingerTap;   // a finger's release was a tap (before its up notice)
    static inline Event<const WheelTurn&> OnWheel;  // the wheel turned over the board

    // ---- View ----
    // Installs the view positions go through (null: UnitScreenView).
    static void SetView(std::shared_ptr<const ScreenView> view);
    static const ScreenView& View();
    // The point of the plane z = planeZ seen at a pixel (y up), or none when the ray misses it.
    static std::optional<Vec3> ScreenToPlane(Vec2 pixel, float planeZ = 0);

    // Forgets every finger, queued event, subscriber and the view (tests, a new run).
    static void Reset();
};

} // namespace engine::input
