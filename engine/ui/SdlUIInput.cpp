/*
 * Translates SDL events into calls on UIInput. Mouse positions arrive in window points and finger
 * positions as fractions of the window, and both leave as screen pixels with y up. FeedSdlEvent
 * handles one event and returns false for those it leaves to others. SyncSdlTextInput is separate:
 * called repeatedly, it compares the UI's wish for text input with the last one it saw.
 */
#include "engine/ui/SdlUIInput.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIScreen.h"

#include <SDL.h>

namespace engine::ui {

namespace {

// A window point (y down) as a UI screen point (y up).
Vec2 FromWindow(SDL_Window* window, int x, int y) {
    return SdlWindowToScreen(window, float(x), float(y), float(UIScreen::Height()));
}

PointerButton ButtonOf(uint8_t b) {
    if (b == SDL_BUTTON_RIGHT) return PointerButton::Right;
    if (b == SDL_BUTTON_MIDDLE) return PointerButton::Middle;
    return PointerButton::Left;
}

// Gives 1 to 1000, so a finger never takes the mouse's pointer 0; SDL id 2345 becomes 346.
int FingerId(SDL_FingerID id) { return 1 + int((id < 0 ? -id : id) % 1000); }

// With a height of 1080, a touch at y 0.25 from the top becomes pixel 810 from the bottom.
Vec2 FromFinger(float x, float y) { return {x * float(UIScreen::Width()), (1 - y) * float(UIScreen::Height())}; }

} // namespace

Vec2 SdlPixelsPerPoint(SDL_Window* window) {
    if (!window) return {1, 1};
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    // A missing size would divide by zero or scale every point to nothing.
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return {1, 1};
    return {float(pw) / float(w), float(ph) / float(h)};
}

Vec2 SdlWindowToScreen(SDL_Window* window, float x, float y, float screenHeight) {
    const Vec2 k = SdlPixelsPerPoint(window);
    // On a display with 2 pixels per point and a 1200 pixel screen, y 100 becomes 1200 - 200 =
    // 1000.
    return {x * k.x, screenHeight - y * k.y};
}

bool FeedSdlEvent(const SDL_Event& e, SDL_Window* window) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // The same touch also arrives as a finger event, so taking both would press twice.
        if (e.button.which == SDL_TOUCH_MOUSEID) return false;
        const Vec2 p = FromWindow(window, e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN) UIInput::Down(p, 0, ButtonOf(e.button.button));
        else UIInput::Up(p, 0, ButtonOf(e.button.button));
        return true;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
        UIInput::Move(FromWindow(window, e.motion.x, e.motion.y), 0);
        return true;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        // SDL reports the opposite sign for a flipped wheel; undoing it keeps one meaning for the
        // sign in UIInput.
        const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        UIInput::Scroll(FromWindow(window, x, y), Vec2{float(e.wheel.x), float(e.wheel.y)} * sign);
        return true;
    }
    case SDL_FINGERDOWN: UIInput::Down(FromFinger(e.tfinger.x, e.tfinger.y), FingerId(e.tfinger.fingerId)); return true;
    case SDL_FINGERMOTION: UIInput::Move(FromFinger(e.tfinger.x, e.tfinger.y), FingerId(e.tfinger.fingerId)); return true;
    case SDL_FINGERUP: UIInput::Up(FromFinger(e.tfinger.x, e.tfinger.y), FingerId(e.tfinger.fingerId)); return true;
    case SDL_TEXTINPUT: UIInput::Type(e.text.text); return true;
    case SDL_KEYDOWN: {
        EventSystem* es = EventSystem::Current();
        if (!es || !es->WantsTextInput()) return false;  // keys go to the game unless a field is edited
        switch (e.key.keysym.sym) {
        case SDLK_BACKSPACE: UIInput::Key(EditKey::Backspace); return true;
        case SDLK_DELETE: UIInput::Key(EditKey::Delete); return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: UIInput::Key(EditKey::Enter); return true;
        case SDLK_ESCAPE: UIInput::Key(EditKey::Escape); return true;
        // Other keys are declined even while a field is edited; their characters come through
        // SDL_TEXTINPUT instead.
        default: return false;
        }
    }
    default: return false;
    }
}

void SyncSdlTextInput() {
    // Only the UI's own changes of mind: others in the window (the developers' console) start and
    // stop the platform's text input too, and must not have it stopped under them every frame.
    static bool wanted = false;
    EventSystem* es = EventSystem::Current();
    // Without an event system the wish counts as false, so text input started for a field is
    // stopped when the system goes away.
    const bool want = es && es->WantsTextInput();
    if (want == wanted) return;
    wanted = want;
    if (want && !SDL_IsTextInputActive()) SDL_StartTextInput();
    if (!want && SDL_IsTextInputActive()) SDL_StopTextInput();
}

} // namespace engine::ui
