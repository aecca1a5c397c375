/*
 * Turns the shape settings into an edge collider and a mesh, and decides what happens to a beam
 * that reaches the glass. Awake ties the collector's completion to Activate; Start then builds the
 * shape and, unless activation is required, switches the glass on. From there `active_` routes
 * each hit, either to the collector or into the beam record.
 */
#include "game/board/Glass.h"

#include "game/board/Collider2D.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace Solvane {

bool Glass::RequireActivation = false;

// ---------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------

void Glass::Awake() {
    lc_ = Owner().GetComponent<LightCollector>();
    if (lc_) {
        lc_->Manual = true;
        lc_->OnComplete.Subscribe([this] {
            // The guard keeps a repeated completion from marking the light dirty again.
            if (!active_) Activate();
        });
    }
}

void Glass::Start() {
    colors_.clear();
    RebuildMesh();
    if (!RequireActivation) active_ = true;
}

void Glass::Activate() {
    active_ = true;
    // Beams that ended on the inactive glass now meet an active one, so the current trace no
    // longer holds.
    LightSource::SetDirty();
}

// ---------------------------------------------------------------------------------------------
// Shape
// ---------------------------------------------------------------------------------------------

Collider2D* Glass::EdgeCollider() const {
    for (engine::SceneObject* child : Owner().Children())
        if (Collider2D* c = child->GetComponentInChildren<Collider2D>(true)) return c;
    return nullptr;
}

// An outline error or an empty shape returns before anything is replaced, so the previous loop and
// mesh stay. A failed extrusion also keeps the old mesh, but by then the loop is already new.
void Glass::RebuildMesh() {
    ShapeOutline outline = ColliderOutline();
    shapeError_ = outline.error;
    if (!outline.error.empty()) {
        engine::Log::Error("Glass '" + Owner().Name() + "': " + outline.error);
        return;
    }
    if (!outline.HasShape()) return;
    if (Collider2D* edge = EdgeCollider()) edge->SetPoints(outline.points);
    ShapeOutline meshOutline = MeshOutline();
    if (meshOutline.HasShape()) {
        MeshResult r = GeneratedMesh::GenerateFromPolygon(meshOutline.points, 1);
        if (r.Ok()) mesh_ = std::move(r.mesh);
    }
}

// ---------------------------------------------------------------------------------------------
// Beams
// ---------------------------------------------------------------------------------------------

float Glass::GetRefractionIndexForColor(engine::Color color) const {
    return BeamOptics::RefractionIndexForColor(Properties(), color);
}

bool Glass::HitByLight(const LightSource& source, float intensity, engine::Vec2 /*direction*/) {
    // Without a collector, inactive glass reports that it took no part.
    if (!active_) return lc_ ? lc_->HitByLight(source, intensity) : false;
    RecordBeam(source.Color, intensity);
    return true;
}

void Glass::ApplyColorId(int colorId) {
    if (IsColoredSemiReflective) ReflectedColor = colorId;
    else ColoredGlassId = colorId;
}

void Glass::SetOpacity(float value) {
    // 0.0005 switches the collider off; 0.001 and the opaque -1 leave it on.
    if (Collider2D* c = EdgeCollider()) c->SetEnabled(value < 0 || value >= 0.001f);
    opacity_ = value;
}

} // namespace Solvane
