// Glass.h: the optical piece: clear glass, coloured filter, semi-reflective glass and mirror.
//
// The glass's root object carries `Glass` and a manual `LightCollector`; its edge collider sits
// on a child on the "Glass" layer (a collider on the root would take the collector's orb layer).
// At start the outline of the shape settings (`GlassShape`) becomes that collider's loop and the
// extruded mesh. The tracer reports every beam that reaches the glass (`HitByLight`); the record
// is emptied once per traced frame (`ClearColors`). With `RequireActivation` the glass starts
// inactive: beams end on it and feed its collector, and it turns active when that completes.
// Opacity below 0.001 switches the collider off, so a faded glass stops acting on beams. The
// material look (tints, glow, scene light) comes with the renderer.
#pragma once

#include "game/board/WorldElement.h"
#include "game/geometry/BeamOptics.h"
#include "game/geometry/GeneratedMesh.h"
#include "game/geometry/GlassShape.h"

#include "engine/core/Object.h"
#include "engine/math/Color.h"

#include <string>
#include <vector>

namespace Solvane {

class Collider2D;
class LightCollector;
class LightSource;

class Glass : public WorldElement, public GlassShape {
public:
    // Activation mode of every glass: start inactive until the collector completes.
    static bool RequireActivation;

    // One beam that reached the glass in the current trace.
    struct BeamRecord {
        engine::Color color;  // the beam's colour
        float intensity = 0;  // its intensity at the glass
    };

    // --- Settings ---
    bool IsMirror = false;                         // reflects every beam
    engine::Ref<Glass> OneDirectionalMirror;       // a mirror that beams refracting through this glass skip
    int ColoredGlassId = -2;                       // filter colour (-2 none): only that colour passes
    int ReflectedColor = -2;                       // the colour a semi-reflective glass reflects (-2 none)
    bool IsColoredSemiReflective = false;          // recolouring sets ReflectedColor
    bool HasLight = true;                          // drives a scene light (renderer)
    float MaxLightIntensity = 250;                 // scene light scale
    double Cauchy_B = 1.522;                       // material: index constant
    double Cauchy_C = 0.00459;                     // material: index term, square micrometres
    float Reflectivity = 0;                        // material: extra reflectivity on entry
    float LerpToOriginalIntensity = 0;             // material: split branches pulled to full

    // --- Reads ---
    bool Active() const { return active_; }
    bool IsColoredGlass() const { return ColoredGlassId >= 0; }
    float Opacity() const { return opacity_; }
    // The material data as one value.
    GlassProperties Properties() const { return {Cauchy_B, Cauchy_C, Reflectivity, LerpToOriginalIntensity}; }
    // Cauchy index of this glass for a beam colour.
    float GetRefractionIndexForColor(engine::Color color) const;
    // Beams recorded in the current trace.
    const std::vector<BeamRecord>& Colors() const { return colors_; }
    // The glass's own collector (manual), or null.
    LightCollector* Collector() const { return lc_; }
    // The edge collider among the children, or null.
    Collider2D* EdgeCollider() const;
    // The extruded mesh of the last rebuild.
    const MeshData& Mesh() const { return mesh_; }
    // Why the shape settings gave no outline at the last rebuild ("" when fine).
    const std::string& ShapeErrorText() const { return shapeError_; }

    // --- Operations ---
    // A beam reached the glass: inactive glass forwards to its collector, active clear glass
    // records it; true when the glass took part.
    bool HitByLight(const LightSource& source, float intensity, engine::Vec2 direction);
    // What HitByLight does for active glass, inline for the tracer: clear glass records the beam.
    void RecordBeam(const engine::Color& color, float intensity) {
        if (!IsMirror) colors_.push_back({color, intensity});
    }
    // Empties the beam record (once per traced frame, before the first source traces).
    void ClearColors() { colors_.clear(); }
    // Recolours: the reflected colour of a semi-reflective glass, else the filter colour.
    void ApplyColorId(int colorId);
    // Below 0 opaque; from 0 up fading with that alpha; the collider is on only from 0.001.
    void SetOpacity(float value);
    // Rebuilds the edge collider's loop and the mesh from the shape settings.
    void RebuildMesh();
    // Turns the glass active (activation completed) and marks light dirty.
    void Activate();

protected:
    void Awake() override;
    void Start() override;

private:
    bool active_ = false;             // acts on beams
    LightCollector* lc_ = nullptr;    // own collector
    float opacity_ = -1;              // < 0 opaque
    std::vector<BeamRecord> colors_;  // beams of the current trace
    MeshData mesh_;                   // extruded outline
    std::string shapeError_;          // last outline error
};

// Marker of one-directional mirror pieces.
class OneDirectionalMirrorMarker : public engine::Component {};
// Marker of glass pieces made of several parts.
class CompositeGlass : public engine::Component {};

} // namespace Solvane
