/*
 * Maps window pixels to level rays and back through the level camera, and connects that view to
 * the touch package. InstallBoardInput resets and attaches Touch, then sets a view of the design
 * size. SetBoardViewport swaps in a whole new view when the size changes, since a LevelScreenView
 * keeps the size and camera it was built with.
 */
#include "game/input/BoardInput.h"

#include "game/board/DragableWithRuler.h"
#include "game/input/RulerTemplate.h"
#include "game/look/LevelView.h"

#include "engine/core/Engine.h"
#include "engine/input/Touch.h"

#include <memory>

namespace Solvane {

using engine::input::Touch;

LevelScreenView::LevelScreenView(engine::Viewport viewport) : viewport_(viewport), camera_(LevelCamera(viewport)) {}

engine::Vec2 LevelScreenView::ScreenSize() const { return {float(viewport_.width), float(viewport_.height)}; }

std::optional<engine::input::ScreenRay> LevelScreenView::RayThrough(engine::Vec2 pixel) const {
    // The camera counts pixels from the top.
    const engine::Vec2 down{pixel.x, float(viewport_.height) - pixel.y};
    // Two planes along the ray give it for either projection.
    std::optional<engine::Vec3> nearPoint = camera_.ScreenToPlane(down, viewport_, camera_.position.z + 1);
    // Subtracting the two points gives a direction with a z step of 1, whether the rays run
    // parallel or spread from the camera.
    std::optional<engine::Vec3> farPoint = camera_.ScreenToPlane(down, viewport_, camera_.position.z + 2);
    if (!nearPoint || !farPoint) return std::nullopt;
    return engine::input::ScreenRay{*nearPoint, *farPoint - *nearPoint};
}

std::optional<engine::Vec2> LevelScreenView::PixelOf(engine::Vec3 world) const {
    std::optional<engine::ScreenPoint> p = camera_.WorldToScreen(world, viewport_);
    if (!p) return std::nullopt;
    // Flips y back: with a height of 960, camera row 100 becomes pixel 860.
    return engine::Vec2{p->pixel.x, float(viewport_.height) - p->pixel.y};
}

void SetBoardViewport(engine::Viewport viewport) {
    if (viewport.width <= 0 || viewport.height <= 0) return;
    const engine::Vec2 now = Touch::View().ScreenSize();
    // A view of another class is replaced even at the same size, so matching sizes alone are not
    // enough to return.
    if (int(now.x) == viewport.width && int(now.y) == viewport.height && dynamic_cast<const LevelScreenView*>(&Touch::View()))
        return;
    Touch::SetView(std::make_shared<LevelScreenView>(viewport));
}

void InstallBoardInput(engine::Engine& engine) {
    Touch::Reset();
    Touch::AttachTo(engine);
    SetBoardViewport({int(kDesignWidth * kDesignPixelsPerUnit), int(kDesignHeight * kDesignPixelsPerUnit)});
    InstallRulerTemplate();  // every piece of the run makes its ruler
    Touch::OnWheel.Subscribe([](const engine::input::WheelTurn& turn) { DragableWithRuler::HandleWheelTurn(turn.notches); });
}

} // namespace Solvane
