// BoardInput.h: the touch package put to work on the board of a run: its frame step in the
// engine, the level camera as its screen view, and the wheel turning the selected piece.
//
//   InstallBoardInput(engine);             // once per run, after the engine is made
//   SetBoardViewport({width, height});     // the window's drawable size, when it is known
//
// The view is the camera the level is drawn with (LevelCamera), for a target of the given size
// (540 x 960 until told otherwise: headless runs and scripted fingers use the design size).
// Main thread.
#pragma once

#include "engine/input/ScreenView.h"
#include "engine/render/Camera.h"

namespace engine {
class Engine;
}

namespace Solvane {

// The level camera as the touch package's view: pixels with y up, flipped once into the
// camera's y-down pixels here.
class LevelScreenView final : public engine::input::ScreenView {
public:
    explicit LevelScreenView(engine::Viewport viewport);
    engine::Vec2 ScreenSize() const override;
    std::optional<engine::input::ScreenRay> RayThrough(engine::Vec2 pixel) const override;
    std::optional<engine::Vec2> PixelOf(engine::Vec3 world) const override;

private:
    engine::Viewport viewport_;  // the target's size in pixels
    engine::Camera camera_;      // the level camera for that size
};

// Resets the touch package, makes its frame the engine's input step, installs the level view at
// the design size and the pieces' ruler template, and turns the selected piece by the wheel.
void InstallBoardInput(engine::Engine& engine);
// Installs the level view for a target of this size (ignored when empty).
void SetBoardViewport(engine::Viewport viewport);

} // namespace Solvane
