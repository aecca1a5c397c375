// UIScreen.h: the size of the screen the UI lays itself out on, in pixels. The window (or the
// offscreen target) sets it; headless runs keep the portrait default. Main thread.
#pragma once

#include "engine/math/Vector.h"

namespace engine::ui {

class UIScreen {
public:
    // The default: the game's portrait window.
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;

    static int Width();
    static int Height();
    static Vec2 Size() { return {float(Width()), float(Height())}; }
    // Sizes below 1 pixel are taken as 1.
    static void SetSize(int width, int height);
    // Back to the default (tests).
    static void Reset();
};

} // namespace engine::ui
