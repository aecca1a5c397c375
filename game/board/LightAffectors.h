// LightAffectors.h: the pieces that redirect beams without glass: black holes and portals.
//
// A `BlackHole` bends every beam that passes within `EffectRadius` (+ a 0.1 tolerance) toward
// its centre, one `DirStep` at a time, by at most Force / k^2 degrees per step (k = d /
// EffectRadius, clamped to [0, 1]) without overshooting, and swallows beams closer than
// `SwallowRadius`. Several holes in range chain their bends at the same point and step by the
// mean `DirStep` of all active holes (kept as designed). A `Portal` hands a beam that strikes
// it to its partner `Other`, at the same offset from the centre and in the same direction.
// Both sit on the "Wall" layer without the tag "wall". The lensing look comes with the renderer.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector.h"

#include <optional>
#include <vector>

namespace Solvane {

class BlackHole : public engine::Component {
public:
    // Tolerance added to EffectRadius in every range test.
    static constexpr float kEpsilon = 0.1f;

    float EffectRadius = 2;     // beams within this bend
    float SwallowRadius = 0.5f; // beams closer than this end
    float Force = 1;            // bending strength, degrees per step at the effect radius
    float DirStep = 0.5f;       // length of one bending step

    // Every hole that exists, in creation order.
    static const std::vector<BlackHole*>& AllIncludingInactive();
    // Those that are active and enabled, in creation order.
    static std::vector<BlackHole*> AllActive();
    // The nearest active hole whose range holds the point (earlier wins ties), or null.
    static BlackHole* NearestTo(engine::Vec2 point);
    // The beam's direction after this hole's bend at p; none when it is swallowed there.
    std::optional<engine::Vec2> GetNewDir(engine::Vec2 p, engine::Vec2 dir) const;
    // One step of a beam at p: every active hole's bend chained, then the mean step; none
    // when any hole swallows it; p itself without active holes.
    static std::optional<engine::Vec2> GetNewPos(engine::Vec2 p, engine::Vec2 dir);
    // The hole's centre in the level plane.
    engine::Vec2 Centre() const;

protected:
    void Awake() override;
    void OnDestroy() override;
};

// Portal colours (each shows its own effect).
enum class PortalColor { Gold = 0, Purple = 1, Blue = 2, Green = 3, Red = 4 };

class Portal : public engine::Component {
public:
    PortalColor Color = PortalColor::Gold;  // which effect shows
    engine::Ref<Portal> Other;              // the partner; none ends beams like a wall
    // The five effect objects, one per colour; only the one of `Color` is active.
    engine::Ref<engine::SceneObject> GoldVFX, PurpleVFX, BlueVFX, GreenVFX, RedVFX;

    // Activates the effect object of `Color` and deactivates the other four (done at creation).
    void ShowColorEffect();

    // The portal's centre in the level plane.
    engine::Vec2 Centre() const;
    // The live, active partner, or null.
    Portal* LivePartner() const;

protected:
    void Awake() override { ShowColorEffect(); }
};

// Marker of wall pieces (sparks).
class Wall : public engine::Component {};
// Marker of pin pieces (sparks).
class Pin : public engine::Component {};
// Marker of walls that move; no behaviour.
class WallMoveable : public engine::Component {};

} // namespace Solvane
