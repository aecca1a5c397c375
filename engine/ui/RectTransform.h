// RectTransform.h: the place of a UI node: a rectangle anchored in its parent's rectangle.
//
// The anchors are fractions of the parent's rectangle (anchorMin the bottom-left anchor,
// anchorMax the top-right one); anchoredPosition moves the pivot away from the point the pivot
// fraction picks between them; sizeDelta is the size beyond the anchors' span. So a node with
// both anchors at (0.5, 0.5) has the size sizeDelta, and a node anchored (0, 0)-(1, 1) with
// sizeDelta (0, 0) fills its parent. The owner's transform adds its local scale (x, y) and its
// turn about z, around the pivot.
//
// Rectangles are resolved on demand, from the canvas down (a pure function of the fields on the
// chain and the screen size): what layout groups and content fitters decide is written into
// these fields by the layout pass (UILayout.h), so reading a node between passes is always
// consistent. The root canvas's rectangle is the screen in canvas units (UI objects are moved
// through this component; their transform's local position is not read).
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UIGeometry.h"

#include <array>

namespace engine {
class SceneObject;
}

namespace engine::ui {

class Canvas;

// A node's resolved place.
struct ResolvedRect {
    UIRect local;           // in the node's own space, whose origin is its pivot
    Affine2 toWorld;        // own space -> screen pixels, y up
    Vec2 localPosition;     // the pivot in the parent's space (relative to the parent's pivot)

    // Corners on the screen: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec2, 4> WorldCorners() const;
    // Screen rectangle around the corners.
    UIRect WorldBounds() const { return UIRect::Bounds(WorldCorners()); }
    // Whether a screen point lies inside the (possibly turned) rectangle.
    bool ContainsWorld(Vec2 screenPoint) const { return local.Contains(toWorld.Inverse().Apply(screenPoint)); }
};

enum class Axis { Horizontal = 0, Vertical = 1 };

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};     // bottom-left anchor, fractions of the parent rectangle
    Vec2 anchorMax{0.5f, 0.5f};     // top-right anchor
    Vec2 pivot{0.5f, 0.5f};         // fraction of the own rectangle that sits at the position
    Vec2 anchoredPosition{};        // pivot offset from its anchor point, parent units
    Vec2 sizeDelta{100, 100};       // size beyond the anchors' span

    // ---- Resolution ----
    // The node's place now.
    ResolvedRect Resolve() const;
    // The node's place inside a parent resolved as `parent`.
    ResolvedRect ResolveIn(const ResolvedRect& parent) const;
    // The own rectangle (origin at the pivot).
    UIRect Rect() const { return Resolve().local; }
    Vec2 Size() const { return Rect().size; }
    // The nearest ancestor (not itself) with a RectTransform, or null.
    RectTransform* ParentRect() const;
    // The nearest canvas on this object or above, or null.
    Canvas* GetCanvas() const;

    // ---- Changes that keep the anchors ----
    // Sets the width or height.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // The pivot's place in the parent's space.
    Vec2 LocalPosition() const { return Resolve().localPosition; }
    void SetLocalPosition(Vec2 position);
    // The pivot on the screen, pixels y up.
    Vec2 WorldPosition() const { return Resolve().toWorld.origin; }
    void SetWorldPosition(Vec2 screenPoint);
    // Anchors (0, 0)-(1, 1), no offsets: fills the parent.
    void Stretch();
};

// The object's RectTransform, or null.
RectTransform* RectOf(const SceneObject& object);
// The object's RectTransform, added when missing.
RectTransform& EnsureRect(SceneObject& object);

} // namespace engine::ui
