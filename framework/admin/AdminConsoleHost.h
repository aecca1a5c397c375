// AdminConsoleHost.h: the console in a window. It owns the GUI bridge, feeds it the window's
// events, hands the opening gesture its taps, fingers and the console key, and runs one GUI pass
// of the console per frame over what the game drew.
//
//   AdminConsoleHost console;
//   while (SDL_PollEvent(&e)) if (!console.ProcessEvent(e)) Game(e);
//   ... the game's frame and drawing ...
//   console.Frame(renderer, dt);      // before Present
//
// While the console is open it takes every pointer and key event (the game sees none); closed,
// the game gets them all and the bridge only watches for the gesture. The console key is "`"
// (the key left of 1). One host per window; main thread only.
#pragma once

#include "engine/imgui/ImGuiBridge.h"

union SDL_Event;

namespace engine {
class Renderer;
}

namespace Zantic::Zanlib {

class AdminConsoleHost {
public:
    AdminConsoleHost();
    ~AdminConsoleHost();
    AdminConsoleHost(const AdminConsoleHost&) = delete;
    AdminConsoleHost& operator=(const AdminConsoleHost&) = delete;

    // Feeds one window event; true when the console took it (the game should not see it).
    bool ProcessEvent(const SDL_Event& event);
    // The taps to the gesture, then one GUI pass of the console drawn over the frame.
    void Frame(engine::Renderer& renderer, float deltaSeconds);
    // Whether the console is open (and takes the input).
    bool ConsoleOpen() const;

    engine::ImGuiBridge& Gui() { return gui_; }

private:
    engine::ImGuiBridge gui_;  // the window's immediate-mode GUI
};

} // namespace Zantic::Zanlib
