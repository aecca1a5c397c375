// SdlTouchInput.h: the window's pointer events, split between the UI and the board.
//
// The rule: the UI gets the first pick. A press (mouse button or touch finger) over a UI element
// that takes pointers (engine::ui::EventSystem::ObjectUnder) belongs to the UI until it is
// released: all its events go to the UI feed and none to the board. Every other press belongs to
// the board: its events become fingers of the touch package (Touch.h) and none reach the UI.
// Moves without a press (hover) and wheel turns over a UI element go to the UI; a wheel turn
// elsewhere goes to the board (Touch::OnWheel).
//
// Desktop mapping (the README's table):
//   left button                 one finger (id 0)
//   right button, or Ctrl+left  two fingers: one stays where the press began (id 1), one follows
//                               the mouse (id 2); circling the press point twists, moving drags
//                               both at half speed
//   wheel                       a wheel turn at the pointer (the game turns the selected piece)
//   touch fingers               one finger each (ids 10 and up), where SDL reports touches
// Mouse events that SDL makes up from touches are left out (the touches themselves count).
// Window points are turned into drawable pixels and y is flipped (y up) here, once.
// Main thread.
#pragma once

#include "engine/math/Vector.h"

#include <map>

union SDL_Event;
struct SDL_Window;

namespace engine::input {

class SdlTouchInput {
public:
    // Pointer ids of the desktop's fingers.
    static constexpr int kMouseFinger = 0;
    static constexpr int kPivotFinger = 1;
    static constexpr int kTwistFinger = 2;
    static constexpr int kFirstTouchFinger = 10;

    // Who a press belongs to.
    enum class Owner { None, Ui, Board };

    // Feeds one event; true when it was a pointer event (taken by the UI or the board).
    // `window` (may be null) gives the ratio of its drawable pixels to its points.
    bool Feed(const SDL_Event& event, SDL_Window* window);
    // Who holds the mouse's press now.
    Owner MouseOwner() const { return mouse_; }

private:
    // The UI takes pointers at this window point (y down): an element that takes them is there.
    static bool UiWantsPoint(SDL_Window* window, int x, int y);
    // A window point (y down) as a board pixel (y up).
    static Vec2 BoardPixel(SDL_Window* window, int x, int y);

    Owner mouse_ = Owner::None;    // owner of the held mouse button
    bool twoFingers_ = false;      // the held press is the two-finger pair
    Vec2 pivot_;                   // where the pair's fixed finger stands
    std::map<long long, Owner> touches_;  // owner of each held touch finger
};

} // namespace engine::input
