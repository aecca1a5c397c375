// DrawList.h: one frame's draw calls, sorted before drawing. SDL has no depth buffer, so order
// is the painter's: by material render queue, then far to near, then in submission order.
#pragma once

#include <vector>

#include "engine/render/Affine.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class Renderer;

struct DrawItem {
    const Mesh* mesh = nullptr;  // must outlive the list's Render call (null for a polyline)
    Affine world;
    Material material;
    int sortingOrder = 0;        // within one render queue: lower first, before depth
    const std::vector<Vec3>* polyline = nullptr;  // a pixel-wide line instead of a mesh
    bool closed = false;                          // the polyline joins its ends
    float widthPixels = 0;                        // the polyline's width on screen
};

class DrawList {
public:
    // Queues a mesh; the mesh is referenced, not copied.
    void Add(const Mesh& mesh, const Affine& world, const Material& material, int sortingOrder = 0);
    // Queues a line through `points` (referenced), `widthPixels` wide on screen (Renderer::DrawPolyline).
    void AddPolyline(const std::vector<Vec3>& points, bool closed, float widthPixels, const Affine& world,
                     const Material& material, int sortingOrder = 0);
    size_t Size() const { return items_.size(); }
    void Clear() { items_.clear(); }
    // The items in the order they will be drawn through `camera`.
    std::vector<const DrawItem*> Sorted(const Camera& camera) const;
    // Draws every item in sorted order.
    void Render(Renderer& renderer, const Camera& camera) const;

private:
    std::vector<DrawItem> items_;
};

} // namespace engine
