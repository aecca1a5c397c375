// AdminConsoleHost.cpp: events in, gesture input, the GUI pass out.
#include "framework/admin/AdminConsoleHost.h"

#include "engine/render/Renderer.h"
#include "framework/admin/AdminCanvas.h"
#include "framework/admin/AdminService.h"

#include <SDL.h>

namespace Zantic::Zanlib {

AdminConsoleHost::AdminConsoleHost() {
    // Both readers capture this host's address, so they must not outlive it; the destructor
    // empties them for that reason.
    AdminInput::FingersDown() = [this] { return gui_.FingersDown(); };
    AdminInput::KeyHeld() = [this] { return gui_.KeyHeld(SDL_SCANCODE_GRAVE); };
}

AdminConsoleHost::~AdminConsoleHost() {
    AdminInput::FingersDown() = {};
    AdminInput::KeyHeld() = {};
}

bool AdminConsoleHost::ConsoleOpen() const {
    AdminCanvas* canvas = AdminCanvas::Get();
    return canvas && canvas->IsMainPanelActive();
}

bool AdminConsoleHost::ProcessEvent(const SDL_Event& e) {
    (void)gui_.ProcessEvent(e);  // always: the gesture watches taps and keys while closed
    // The bridge has already had the event here, so a closed console still sees input that goes on
    // to the game.
    if (!ConsoleOpen()) return false;
    switch (e.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_TEXTINPUT:
    case SDL_KEYDOWN:
    case SDL_KEYUP: return true;
    // Window, quit and other events still reach the game while the console is open.
    default: return false;
    }
}

void AdminConsoleHost::Frame(engine::Renderer& renderer, float deltaSeconds) {
    // Taps go out before the GUI pass, so whatever their handlers change in the canvas is drawn
    // this same frame.
    for (engine::Vec2 tap : gui_.TakeTaps()) AdminInput::OnFingerTap().Invoke(tap.x, tap.y);
    const engine::Viewport size = renderer.OutputSize();
    gui_.NewFrame(deltaSeconds, float(size.width), float(size.height));
    // Without a canvas the pass is empty, but NewFrame and Render still run as a pair.
    if (AdminCanvas* canvas = AdminCanvas::Get()) canvas->OnGUI(gui_);
    gui_.Render(renderer);
}

} // namespace Zantic::Zanlib
