// SdlUIInput.h: the window's SDL events into the UI's input feed (UIInput), converted once to
// screen pixels with y up. Mouse buttons, motion and the wheel become pointer 0 (the mouse events
// SDL makes up from touches are left out), fingers become pointers 1 and up, typed text and the
// editing keys become text and key events. Main thread.
#pragma once

union SDL_Event;
struct SDL_Window;

namespace engine::ui {

// Feeds one event; returns whether the UI feed took it. `window` (may be null) gives the ratio
// of its drawable pixels to its points.
bool FeedSdlEvent(const SDL_Event& event, SDL_Window* window);
// Starts or stops the platform's text input when the focused element's wish changes (and only
// then, so other users of text input in the window keep theirs).
void SyncSdlTextInput();

} // namespace engine::ui
