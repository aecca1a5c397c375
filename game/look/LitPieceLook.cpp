/*
 * Gives a light-collecting piece its shapes and makes them show how full it is. Awake picks the
 * shapes from the piece component found on the object and remembers up to two of them: glow_,
 * recoloured from the collector, and full_, visible only on completion. Update then refreshes just
 * those two, and the remaining shapes keep their colours.
 */
#include "game/look/LitPieceLook.h"

#include "game/board/LightCollector.h"
#include "game/board/LitPieces.h"
#include "game/look/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace Solvane {

namespace {

constexpr engine::Color kBody{0.2f, 0.21f, 0.26f, 1};
constexpr engine::Color kMetal{0.6f, 0.62f, 0.68f, 1};

void Place(MeshRenderer& mr, float x, float y) { mr.Owner().GetTransform().SetLocalPosition({x, y, 0}); }

} // namespace

engine::Color LitPieceLook::GlowColor(const LightCollector& lc) {
    // A Black collector glows white, since scaling black would leave it dark at any ratio.
    engine::Color c = lc.ColorId() == ColorID::Black ? engine::Color::White() : lc.Color();
    // An empty collector keeps a faint 0.15 and a half-full one gets 0.575; completion jumps to
    // 1.6.
    const float t = 0.15f + 0.85f * lc.CompleteRatio();
    // Over 1 when full: the glow blooms.
    const float k = lc.IsComplete() ? 1.6f : t;
    return {c.r * k, c.g * k, c.b * k, 1};
}

void LitPieceLook::Awake() {
    lc_ = GetComponent<LightCollector>();
    engine::SceneObject& o = Owner();
    auto add = [&](const char* name, engine::Mesh mesh, int order, engine::Color color) -> MeshRenderer& {
        return AddMeshChild(o, name, std::move(mesh), order, color);
    };
    // The first match decides, so a piece carrying two of these components gets only the earlier
    // look.
    if (GetComponent<LightBulb>()) {
        full_ = &add("BulbHalo", engine::Mesh::Disc(0.5f, 40), 1, {1, 1, 1, 0.25f});
        add("BulbGlass", engine::Mesh::Disc(0.36f, 40), 2, kBody);
        glow_ = &add("BulbFilament", engine::Mesh::Disc(0.24f, 32), 3, kBody);
        Place(add("BulbBase", engine::Mesh::Quad({0.3f, 0.22f}), 2, kMetal), 0, -0.42f);
    } else if (GetComponent<Candle>()) {
        glow_ = &add("CandleWax", engine::Mesh::Quad({0.34f, 0.7f}), 2, kBody);
        Place(*glow_, 0, -0.1f);
        full_ = &add("CandleFlame", engine::Mesh::Triangle({-0.1f, 0.28f, 0}, {0.1f, 0.28f, 0}, {0, 0.55f, 0}), 3,
                     {1.6f, 1.1f, 0.4f, 1});
    } else if (GetComponent<Rocket>()) {
        // Rocket, fireworks and receiver set no full_, so completion shows only in the brighter
        // glow.
        glow_ = &add("RocketBody", engine::Mesh::Quad({0.3f, 0.66f}), 2, kBody);
        add("RocketNose", engine::Mesh::Triangle({-0.15f, 0.33f, 0}, {0.15f, 0.33f, 0}, {0, 0.6f, 0}), 2, kMetal);
        add("RocketFins", engine::Mesh::Triangle({-0.3f, -0.4f, 0}, {0.3f, -0.4f, 0}, {0, -0.1f, 0}), 1, kMetal);
    } else if (GetComponent<Fireworks>()) {
        add("FireworksRing", engine::Mesh::Ring(0.38f, 0.48f, 40), 2, kMetal);
        glow_ = &add("FireworksCore", engine::Mesh::Disc(0.36f, 40), 2, kBody);
    } else {
        // The receiver of a powered source.
        add("ReceiverRing", engine::Mesh::Ring(0.36f, 0.45f, 40), 2, kMetal);
        glow_ = &add("ReceiverCore", engine::Mesh::Disc(0.34f, 40), 2, kBody);
    }
    // Run once now so the piece starts with its collector's state instead of the plain body
    // colour.
    Update();
}

void LitPieceLook::Update() {
    if (!lc_) return;
    if (glow_) {
        const engine::Color c = GlowColor(*lc_);
        glow_->material.color = c;
        // The colour goes into both the plain tint and the shader property, which are separate
        // values and must stay equal.
        glow_->material.SetColor("_BaseColor", c);
    }
    if (full_) full_->enabled = lc_->IsComplete();
}

} // namespace Solvane
