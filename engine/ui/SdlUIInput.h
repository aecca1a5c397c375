// SdlUIInput.h: the window's SDL events into the UI's input feed (UIInput), converted once to
// screen pixels with y up. Mouse buttons, motion and the wheel become pointer 0 (the mouse events
// SDL makes up from touches are left out), fingers become pointers 1 and up, typed text and the
// editing keys become text and key events. Main thread.
#pragma once

#include "engine/math/Vector.h"

union SDL_Event;
struct SDL_Window;

namespace engine::ui {

// Feeds one event; returns whether the UI feed took it. `window` (may be null) gives the ratio
// of its drawable pixels to its points.
bool FeedSdlEvent(const SDL_Event& event, SDL_Window* window);
// Starts or stops the platform's text input when the focused element's wish changes (and only
// then, so other users of text input in the window keep theirs).
void SyncSdlTextInput();

// ---- Window points (shared with the board's pointer feed) ----
// Drawable pixels per window point, per axis; {1, 1} without a window or with no size yet.
Vec2 SdlPixelsPerPoint(SDL_Window* window);
// A window point (points, y down) as a pixel of a screen `screenHeight` pixels high, y up.
Vec2 SdlWindowToScreen(SDL_Window* window, float x, float y, float screenHeight);

} // namespace engine::ui
