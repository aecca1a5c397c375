// UIDrawList.h: the UI of a world flattened into what is drawn and hit, back to front.
//
// CollectUI runs the layout pass on every active root canvas, then walks each tree: inactive
// objects and disabled canvases are skipped with their subtrees, canvas groups multiply their
// alpha, RectMask2D intersects the clip, and every enabled graphic becomes one item. Items are
// ordered by their canvas's sort order (stable: drawing order within a canvas, which is the
// hierarchy's depth-first order). The renderer draws the items and the event system hits them;
// neither changes the model.
#pragma once

#include "engine/ui/RectTransform.h"

#include <optional>
#include <vector>

namespace engine {
class World;
}

namespace engine::ui {

class Graphic;
class Canvas;

struct UIDrawItem {
    Graphic* graphic = nullptr;       // what to draw
    ResolvedRect rect;                // its place
    float alpha = 1;                  // canvas groups' alpha above it
    std::optional<UIRect> clip;       // screen rectangle it is clipped to, if any
    int sortOrder = 0;                // its canvas's sort order
    int drawIndex = 0;                // position in the list
    float scale = 1;                  // pixels per canvas unit at the graphic (canvas and node scale)
    bool raycastable = false;         // the pointer can hit it
};

// The active root canvases of the world, in drawing order.
std::vector<Canvas*> RootCanvases(World& world);
// The layout pass on every active root canvas (the event system runs it at its step each frame).
void UpdateLayout(World& world);
// Every item of the world's UI, back to front (after the layout pass).
std::vector<UIDrawItem> CollectUI(World& world);

} // namespace engine::ui
