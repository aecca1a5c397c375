/*
 * Draws a copy of the background back over the last active black hole, bent by a shader or by a
 * magnifying mesh. Follow decides whether the lens shows and where; Render uses that state to fill
 * the texture through the lens camera and then draw the disc through the main one. SetPos and
 * SetRadius ignore calls until CreateTexture has succeeded, so a hole found earlier has to be
 * reported again afterwards.
 */
#include "game/look/GravLensing.h"

#include "game/board/Config.h"
#include "game/board/LightAffectors.h"
#include "game/look/MeshRenderer.h"

#include "framework/base/DebugX.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"

#include <cmath>

namespace Solvane {

using Zantic::Zanlib::DebugX;

bool GravLensing::CreateTexture(engine::Renderer& renderer) {
    if (texture_.Valid()) return true;
    texture_ = renderer.CreateRenderTexture(kTextureSize, kTextureSize);
    lensCam_.orthographic = true;
    plainDisc_ = engine::Mesh::Disc(0.5f, 64);
    // Without shaders: a unit disc whose texture coordinates bunch toward the middle, a magnifier.
    lensMesh_ = engine::Mesh::Disc(0.5f, 48);
    for (engine::Vertex& v : lensMesh_.vertices) {
        // Positions reach 0.5 at the rim, so r runs from 0 to 1. At x = 0.25, y = 0, r is 0.5, k
        // is 0.775 and u is about 0.694 instead of 0.75.
        float r = std::sqrt(v.position.x * v.position.x + v.position.y * v.position.y) * 2;
        float k = 0.55f + 0.45f * r;  // 0.55 at the centre, 1 at the rim
        v.uv = {0.5f + v.position.x * k, 0.5f + v.position.y * k};
        v.color = {1, 1, 1, 1};
    }
    return texture_.Valid();
}

void GravLensing::SetPos(engine::Vec3 position) {
    if (!GameConf().grav_lensing || !texture_.Valid()) return;
    if (!shown_) {
        shown_ = true;
        DebugX::Log("GravLens activated");
    }
    position_ = {position.x, position.y, position_.z};
    lensCam_.position = {position.x, position.y, -10};
}

void GravLensing::SetRadius(float r) {
    if (!GameConf().grav_lensing || !texture_.Valid()) return;
    radius_ = r;
    lensCam_.orthographicSize = r;
}

void GravLensing::Deactivate() {
    if (!shown_) return;
    shown_ = false;
    DebugX::Log("GravLens deactivated");
}

void GravLensing::LateUpdate() { Follow(); }

void GravLensing::Follow() {
    std::vector<BlackHole*> holes = BlackHole::AllActive();
    if (holes.empty()) {
        if (lastHolePos_) Deactivate();
        lastHolePos_.reset();
        return;
    }
    BlackHole* h = holes.back();
    engine::Vec3 p = h->Owner().GetTransform().Position();
    // A still hole is skipped, but while the lens is hidden the report repeats on each pass, since
    // SetPos may have refused the last one.
    if (!lastHolePos_ || !(*lastHolePos_ == p) || !shown_) {
        SetRadius(h->EffectRadius);
        SetPos(p);
        lastHolePos_ = p;
    }
}

void GravLensing::Render(engine::Renderer& renderer, const engine::Camera& mainCamera, engine::World& world) {
    if (!shown_ || !texture_.Valid()) return;
    if (!renderer.SetTarget(&texture_).ok) return;
    renderer.Clear(backgroundColor);
    RenderPass background;
    // Stopping one queue short of the lens keeps the pieces out of the texture.
    background.maxQueue = kLensQueue - 1;
    RenderWorld(renderer, lensCam_, world, background);
    (void)renderer.SetTarget(nullptr);
    engine::Material m;
    m.texture = &texture_;
    m.blend = engine::BlendMode::Alpha;
    m.renderQueue = kLensQueue;
    const bool shaders = renderer.Backend() == engine::RenderBackendKind::OpenGL;
    if (shaders) {
        m.shader = engine::MaterialShader::Lens;
        m.SetFloat("_LensStrength", lensStrength);
    }
    // The discs have radius 0.5, so a scale of 2r gives radius r, matching the lens camera's half
    // height: radius 1.5 gives scale 3.
    float s = 2 * radius_;
    renderer.DrawMesh(shaders ? plainDisc_ : lensMesh_,
                      engine::Affine::FromTRS({position_.x, position_.y, 0}, engine::Quat::Identity(), {s, s, 1}), m,
                      mainCamera);
}

} // namespace Solvane
