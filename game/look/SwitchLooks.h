// SwitchLooks.h: the looks of the pieces that change a level while it is played.
//
//   switch      a dark body with a rim, its indicator light (filled by the collector's fill,
//               see SwitchIndicator) inside a ring in the rule's colour, and a wire to the
//               target it drives
//   door        the leaf in brass over its collider and a hinge pin; an own collector (a lit
//               door) shows as an indicator light on the leaf's far end
//   platform    a plate under the carried piece, turning with it
//   track       the rail's bed over its bounds with a groove along its long axis
//   spawner     a hatch with a ring at its spawn point
// The dressing (`DressMechanisms`, run by DressBoard before the generic wall looks) adds the
// renderers a template does not bring and is idempotent. `InstallIndicatorPaint` makes
// SwitchIndicator tint renderers ("_BaseColor" and the stand-in tint). Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class SceneObject;
}

namespace Solvane {

class MeshRenderer;

// Colours of the looks.
struct SwitchLookColors {
    static constexpr engine::Color kBody{0.12f, 0.13f, 0.18f, 1};
    static constexpr engine::Color kRim{0.62f, 0.65f, 0.72f, 1};
    static constexpr engine::Color kLeaf{0.78f, 0.6f, 0.28f, 1};
    static constexpr engine::Color kHinge{0.45f, 0.35f, 0.18f, 1};
    static constexpr engine::Color kPlate{0.2f, 0.27f, 0.36f, 0.9f};
    static constexpr engine::Color kPlateEdge{0.45f, 0.6f, 0.75f, 1};
    static constexpr engine::Color kRailBed{0.1f, 0.11f, 0.15f, 0.95f};
    static constexpr engine::Color kRailGroove{0.35f, 0.4f, 0.5f, 1};
    static constexpr engine::Color kAnyColourWire{0.55f, 0.55f, 0.6f, 1};  // wire of an any-colour switch
};

// A line from a switch to what it drives, redrawn when either moves. It lives under the switch
// but draws in world coordinates, so the switch's pose does not bend it.
class SwitchWire : public engine::Component {
public:
    static constexpr float kWidth = 0.06f;  // world units
    static constexpr float kZ = 0.45f;      // behind the pieces, in front of the rails

    engine::Ref<engine::SceneObject> To;    // the target's object
    engine::Color color{1, 1, 1, 1};        // tint of the line
    // The ends drawn last, in world coordinates.
    engine::Vec2 From() const { return from_; }
    engine::Vec2 End() const { return to_; }

protected:
    void LateUpdate() override;

private:
    void Rebuild();
    engine::Vec2 from_{0, 0}, to_{0, 0};
    bool built_ = false;
};

// Tints renderers for SwitchIndicator. Idempotent.
void InstallIndicatorPaint();

// Dresses every switch, indicator, door, platform, track and spawner under `board`. Idempotent.
void DressMechanisms(engine::SceneObject& board);

} // namespace Solvane
