// Keyboard.h: the keys pressed in this frame, as the game reads a hardware keyboard.
//
// The window (or a scripted run) hands each key press in before the frame runs; the game's
// per-frame step reads them; the frame's end forgets them. Keys are named by their lower-case
// character ('w', 'n', 'p'), or by the names below. Main thread.
#pragma once

#include <string>
#include <vector>

namespace Solvane {

class Keyboard {
public:
    static constexpr char kEnter = '\n';
    static constexpr char kEscape = 27;

    // A key went down before this frame.
    static void Press(char key);
    // Whether the key went down for this frame.
    static bool GetKeyDown(char key);
    // The keys of this frame, in press order.
    static const std::vector<char>& PressedThisFrame();
    // Forgets this frame's keys (the end of the frame).
    static void EndFrame();
};

} // namespace Solvane
