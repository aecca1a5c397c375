// DrawList.cpp: painter's ordering of a frame's meshes.
#include "engine/render/DrawList.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace engine {

// The transform and material are copied into the item, so the caller may change them afterwards;
// the mesh is held by address.
void DrawList::Add(const Mesh& mesh, const Affine& world, const Material& material, int sortingOrder) {
    items_.push_back({&mesh, world, material, sortingOrder});
}

void DrawList::AddPolyline(const std::vector<Vec3>& points, bool closed, float widthPixels, const Affine& world,
                           const Material& material, int sortingOrder) {
    // The mesh stays null, and the polyline pointer is what makes Render take the line path.
    DrawItem item{nullptr, world, material, sortingOrder};
    item.polyline = &points;
    item.closed = closed;
    item.widthPixels = widthPixels;
    items_.push_back(std::move(item));
}

// The result points into items_, so a later Add or Clear leaves it dangling.
std::vector<const DrawItem*> DrawList::Sorted(const Camera& camera) const {
    struct Keyed {
        const DrawItem* item;
        float depth;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items_.size());
    // One depth stands for the whole item: the camera-space z of its origin, not of its nearest
    // vertex. It is computed once here instead of in each comparison.
    for (const DrawItem& it : items_) keyed.push_back({&it, camera.ToView(it.world.origin).z});
    // The stable sort leaves items that tie on all three keys in the order they were added.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.item->material.renderQueue != b.item->material.renderQueue)
            return a.item->material.renderQueue < b.item->material.renderQueue;
        if (a.item->sortingOrder != b.item->sortingOrder) return a.item->sortingOrder < b.item->sortingOrder;
        return a.depth > b.depth;
    });
    std::vector<const DrawItem*> out;
    out.reserve(keyed.size());
    for (const Keyed& k : keyed) out.push_back(k.item);
    return out;
}

void DrawList::Render(Renderer& renderer, const Camera& camera) const {
    for (const DrawItem* it : Sorted(camera)) {
        if (it->polyline)
            renderer.DrawPolyline(*it->polyline, it->closed, it->world, it->widthPixels, it->material, camera);
        else if (it->mesh)
            renderer.DrawMesh(*it->mesh, it->world, it->material, camera);
    }
}

} // namespace engine
