// UIInput.h: the feed of pointer and keyboard input into the UI.
//
// Platform code (the window's SDL events, see SdlUIInput.h) or a script (tests, recordings)
// pushes events here; the event system takes them at its step of each frame, in order.
// Positions are screen pixels with y up: whoever pushes converts from the platform once.
// The input module of the game can push its fingers here the same way. Main thread.
#pragma once

#include "engine/math/Vector.h"
#include "engine/ui/PointerEvents.h"

#include <string>
#include <vector>

namespace engine::ui {

enum class InputEventType { PointerDown, PointerMove, PointerUp, Scroll, Text, Key };

// Keys an input field acts on.
enum class EditKey { Backspace = 1, Enter = 2, Escape = 3, Delete = 4 };

struct InputEvent {
    InputEventType type = InputEventType::PointerMove;
    int pointerId = 0;                          // 0 the mouse, 1.. fingers
    PointerButton button = PointerButton::Left; // pointer presses and releases
    Vec2 position;                              // pointer events, screen pixels y up
    Vec2 scroll;                                // Scroll: wheel notches, y > 0 away from the user
    std::string text;                           // Text: typed UTF-8
    EditKey key = EditKey::Enter;               // Key
};

class UIInput {
public:
    static void Push(InputEvent event);
    // Every event pushed so far, oldest first; the queue is empty afterwards.
    static std::vector<InputEvent> Drain();
    static size_t Pending();
    static void Clear();

    // ---- Scripted input ----
    static void Down(Vec2 position, int pointerId = 0, PointerButton button = PointerButton::Left);
    static void Move(Vec2 position, int pointerId = 0);
    static void Up(Vec2 position, int pointerId = 0, PointerButton button = PointerButton::Left);
    // Down and up at the same place.
    static void Tap(Vec2 position, int pointerId = 0);
    static void Scroll(Vec2 position, Vec2 notches);
    static void Type(std::string utf8);
    static void Key(EditKey key);
};

} // namespace engine::ui
