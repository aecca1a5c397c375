/*
 * Routes SDL pointer events to the UI or the board. Feed picks an owner when a press begins, and
 * the later moves and the release follow that owner wherever the pointer goes. The mouse has a
 * single owner in mouse_, while each touch finger has its own entry in touches_. UI events are
 * handed on unchanged to ui::FeedSdlEvent; board events become Touch calls in board pixels. Hit
 * tests scale to the UI screen's height and board positions to the height of Touch::View(), so the
 * two kinds of point must not be mixed.
 */
#include "engine/sdlinput/SdlTouchInput.h"

#include "engine/input/Touch.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/SdlUIInput.h"
#include "engine/ui/UIScreen.h"

#include <SDL.h>

namespace engine::input {

namespace {

// The UI point (y up, the UI's screen) of a window point.
Vec2 UiPoint(SDL_Window* window, float x, float y) {
    return ui::SdlWindowToScreen(window, x, y, float(ui::UIScreen::Height()));
}

// Without a current event system nothing counts as UI, so every press goes to the board.
bool UiWants(Vec2 uiPoint) {
    ui::EventSystem* es = ui::EventSystem::Current();
    return es && es->ObjectUnder(uiPoint) != nullptr;
}

long long TouchKey(const SDL_TouchFingerEvent& f) { return static_cast<long long>(f.fingerId); }

// Folds SDL's 64-bit finger id into an int above the mouse's ids: 2345 gives 10 + 345 = 355, and
// -7 gives 17. The sign is dropped first because % keeps it, which would give numbers below 10.
int TouchFingerId(const SDL_TouchFingerEvent& f) {
    const long long id = f.fingerId < 0 ? -static_cast<long long>(f.fingerId) : static_cast<long long>(f.fingerId);
    return SdlTouchInput::kFirstTouchFinger + static_cast<int>(id % 1000);
}

// A touch's normalised position as a board pixel (y up).
Vec2 TouchPixel(const SDL_TouchFingerEvent& f) {
    const Vec2 size = Touch::View().ScreenSize();
    // SDL's normalised y grows downwards: on a board 1000 pixels high, f.y = 0.25 becomes 750.
    return {f.x * size.x, (1 - f.y) * size.y};
}

// A touch's normalised position as a window point (y down), for the UI's test.
Vec2 TouchWindowPoint(SDL_Window* window, const SDL_TouchFingerEvent& f) {
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    // With no window, or one that reports no size, the UI screen's size stands in so the hit test
    // still has a point to work with.
    if (w <= 0 || h <= 0) {
        w = ui::UIScreen::Width();
        h = ui::UIScreen::Height();
    }
    return {f.x * float(w), f.y * float(h)};
}

} // namespace

bool SdlTouchInput::UiWantsPoint(SDL_Window* window, int x, int y) { return UiWants(UiPoint(window, float(x), float(y))); }

Vec2 SdlTouchInput::BoardPixel(SDL_Window* window, int x, int y) {
    return ui::SdlWindowToScreen(window, float(x), float(y), Touch::View().ScreenSize().y);
}

bool SdlTouchInput::Feed(const SDL_Event& e, SDL_Window* window) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: {
        if (e.button.which == SDL_TOUCH_MOUSEID) return false;
        const bool left = e.button.button == SDL_BUTTON_LEFT;
        const bool right = e.button.button == SDL_BUTTON_RIGHT;
        if (!left && !right) return true;  // other buttons do nothing
        // A second button during a UI press goes to the UI without a new hit test, so the press
        // keeps its owner.
        if (mouse_ == Owner::Ui) return ui::FeedSdlEvent(e, window);
        if (mouse_ == Owner::Board) return true;  // one press at a time
        if (UiWantsPoint(window, e.button.x, e.button.y)) {
            mouse_ = Owner::Ui;
            return ui::FeedSdlEvent(e, window);
        }
        mouse_ = Owner::Board;
        const Vec2 p = BoardPixel(window, e.button.x, e.button.y);
        // Ctrl is read only at the press. Letting go of it during the drag does not turn the pair
        // into a single finger.
        twoFingers_ = right || (SDL_GetModState() & KMOD_CTRL) != 0;
        if (twoFingers_) {
            pivot_ = p;
            // Both fingers start on the same pixel; only the twist finger gets Move calls later,
            // so the pair spreads as the mouse moves.
            Touch::Down(kPivotFinger, p);
            Touch::Down(kTwistFinger, p);
        } else {
            Touch::Down(kMouseFinger, p);
        }
        return true;
    }
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
        if (mouse_ == Owner::Board) {
            const Vec2 p = BoardPixel(window, e.motion.x, e.motion.y);
            Touch::Move(twoFingers_ ? kTwistFinger : kMouseFinger, p);
            return true;
        }
        // Hover and the UI's own drags.
        return ui::FeedSdlEvent(e, window);
    }
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) return false;
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) return true;
        // Read before it is cleared: the release still goes where the press went, while the next
        // press is tested afresh.
        const Owner owner = mouse_;
        mouse_ = Owner::None;
        if (owner == Owner::Ui) return ui::FeedSdlEvent(e, window);
        // A release whose press was never seen is reported as taken, but nothing is sent on.
        if (owner != Owner::Board) return true;
        const Vec2 p = BoardPixel(window, e.button.x, e.button.y);
        if (twoFingers_) {
            // The pivot finger never moved, so it is lifted where it was put down and not at the
            // mouse.
            Touch::Up(kPivotFinger, pivot_);
            Touch::Up(kTwistFinger, p);
        } else {
            Touch::Up(kMouseFinger, p);
        }
        twoFingers_ = false;
        return true;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        if (UiWantsPoint(window, x, y)) return ui::FeedSdlEvent(e, window);
        // SDL marks a reversed wheel as flipped; a y of 2 then reaches the board as -2.
        const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        Touch::Wheel(BoardPixel(window, x, y), float(e.wheel.y) * sign);
        return true;
    }
    case SDL_FINGERDOWN: {
        const Vec2 w = TouchWindowPoint(window, e.tfinger);
        if (UiWants(UiPoint(window, w.x, w.y))) {
            touches_[TouchKey(e.tfinger)] = Owner::Ui;
            return ui::FeedSdlEvent(e, window);
        }
        touches_[TouchKey(e.tfinger)] = Owner::Board;
        Touch::Down(TouchFingerId(e.tfinger), TouchPixel(e.tfinger));
        return true;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        auto it = touches_.find(TouchKey(e.tfinger));
        if (it == touches_.end()) return true;  // a touch that began before we listened
        // Copied because the erase below invalidates the iterator, and the owner is still needed
        // to route the release.
        const Owner owner = it->second;
        if (e.type == SDL_FINGERUP) touches_.erase(it);
        if (owner == Owner::Ui) return ui::FeedSdlEvent(e, window);
        if (e.type == SDL_FINGERUP) Touch::Up(TouchFingerId(e.tfinger), TouchPixel(e.tfinger));
        else Touch::Move(TouchFingerId(e.tfinger), TouchPixel(e.tfinger));
        return true;
    }
    default: return false;
    }
}

} // namespace engine::input
