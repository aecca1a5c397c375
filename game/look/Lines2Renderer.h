// Lines2Renderer.h: the scene's beam renderer: draws the frame's beam segments (`Lines2`) as
// thin boxes stretched from each segment's start to its end, coloured by its colour and
// intensity, with a soft additive glow around the core.
//
// Late pass: when the frame retraced (light was dirty), each segment i takes pool entry i
// (made on first need, reused after), is coloured, placed and named after its `Conduit`, and
// the pool entries past the last segment are hidden. A frame without a retrace leaves the drawn
// beams as they are. The pool grows to the largest frame ever drawn and only `Reset` empties it.
//
// A display object is a parent named after the segment under the renderer's object, with the
// box child at local (0, 1, 0) and scale (radius, 1, radius). The net placement: a box centred
// on the segment's midpoint, its long axis along the segment, as long as the segment.
// Material properties: "_BaseColor" = (rgb, 0), "_EmissionColor" = rgb × EmmisionMult ×
// intensity with alpha 1, "_InAir" = 1 or 0, "_BeamPart" 0 (core) or 1 (glow). The beam shader
// draws the box as a hot core and a second, wider strip as the glow; the glow's width grows with
// the intensity (`GlowScale`) and both brighten with the emission, which may exceed 1 and then
// blooms. Without shaders both are additive tints of the emission scaled to a displayable colour.
#pragma once

#include "game/board/Lines2.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <vector>

namespace Solvane {

class Lines2Renderer : public engine::Component {
public:
    // The scene's renderer, or null.
    static inline engine::Ref<Lines2Renderer> Instance;

    bool active = true;           // draw only while true (the item chooser switches it off)
    bool TouchMaterial = true;    // recolour each segment; false: every segment gets lineMat
    engine::Material lineMat;     // the beam material
    float radius = 0.05f;         // beam thickness
    float EmmisionMult = 2;       // emission strength factor
    float glowWidth = 8;          // glow width in beam thicknesses at intensity 1 (0: no glow)

    // --- Reads ---
    // The pool, entry i showing segment i.
    const std::vector<engine::SceneObject*>& SegmentObjects() const { return pool_; }
    // Pool entries currently shown.
    int VisibleCount() const;
    // Frames in which the beams were redrawn.
    int RedrawCount() const { return redraws_; }

    // --- Operations ---
    // Redraws from the given segments now (what the late pass does after a retrace).
    void UpdateLines(const std::vector<LineObj>& lines);
    // Hides every pooled display object.
    void Clear() { ClearAfter(0); }
    // Hides the pooled objects from index `count` on.
    void ClearAfter(size_t count);
    // Destroys the pool and marks light dirty, so the next frame rebuilds the beams.
    void Reset();
    // A new display object for a segment under this renderer's object.
    engine::SceneObject& CreateSegmentObject(const LineObj& line);
    // Colours, places and names a display object for a segment.
    void SetupLine(const LineObj& line, engine::SceneObject& obj);
    // The same with the pooled object of that index.
    void SetupLine(const LineObj& line, size_t index);
    // Width of the glow, in beam thicknesses, for a segment of this intensity.
    float GlowScale(float intensity) const;
    // Places a display object as the box from `from` to `to`.
    static void PositionSegmentObject(engine::SceneObject& obj, engine::Vec3 from, engine::Vec3 to);

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void ColorizeSegmentObject(const LineObj& line, engine::SceneObject& obj);
    engine::SceneObject& GetSegmentObject(size_t index, const LineObj& line);

    std::vector<engine::SceneObject*> pool_;  // display objects (children of ours)
    engine::Mesh cubeMesh_;                   // the unit box's face toward the camera
    engine::Mesh glowMesh_;                   // soft strip along local y
    int redraws_ = 0;                         // late passes that redrew
};

} // namespace Solvane
