// GravLensing.h: the lens distortion drawn around a black hole. A lens camera renders the
// background around the hole (render queues below `kLensQueue`) into a 256 × 256 texture,
// which is drawn back over the hole, under the pieces, through the lens shader: light passing
// near the hole is bent (inside the Einstein ring the far side shows, mirrored) and the bend
// eases to nothing at the lens's rim. Without shaders a magnifying disc stands in for it.
//
// Shown only with `grav_lensing` on and a texture (made by `CreateTexture` once a renderer
// exists; without one the lens stays off for the run). `SetPos` shows it (logging "GravLens
// activated" when it was hidden) and moves it; `SetRadius` sizes it to 2r and the lens camera
// to r; `Deactivate` hides it ("GravLens deactivated"). The lens follows the black holes: each
// frame the last active hole's position and radius are reported, and it hides when none is left.
#pragma once

#include "framework/base/Singleton.h"

#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <optional>

namespace engine {
class Renderer;
class World;
}

namespace Solvane {

class GravLensing : public Zantic::Zanlib::SingletonDontDestroy<GravLensing> {
public:
    static constexpr int kTextureSize = 256;  // lens texture side, pixels

    engine::Color backgroundColor{0, 0, 0, 0};  // what the lens texture starts from (the view's clear colour)
    float lensStrength = 0.3f;                   // Einstein radius as a share of the lens radius

    // --- Reads ---
    bool Shown() const { return shown_; }
    bool HasTexture() const { return texture_.Valid(); }
    engine::Vec3 Position() const { return position_; }
    float Radius() const { return radius_; }
    const engine::Camera& LensCamera() const { return lensCam_; }

    // --- Operations ---
    // Makes the render texture with this renderer; false when it cannot.
    [[nodiscard]] bool CreateTexture(engine::Renderer& renderer);
    void SetPos(engine::Vec3 position);
    void SetRadius(float r);
    void Deactivate();
    // Follows the last active black hole now (what every late pass does).
    void Follow();
    // Renders the background around the hole into the texture and draws the lens (call after
    // the background and before the pieces).
    void Render(engine::Renderer& renderer, const engine::Camera& mainCamera, engine::World& world);

protected:
    void LateUpdate() override;

private:
    engine::Texture texture_;      // lens texture
    engine::Camera lensCam_;       // orthographic, renders the hole's area
    engine::Mesh lensMesh_;        // magnifying disc (no shaders)
    engine::Mesh plainDisc_;       // the lens shader's disc
    bool shown_ = false;           // the lens object is active
    engine::Vec3 position_;        // where it stands
    float radius_ = 1;             // half its size
    std::optional<engine::Vec3> lastHolePos_;  // last position reported
};

} // namespace Solvane
