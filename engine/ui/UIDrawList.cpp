/*
 * The active UI is flattened into a list of draw items in back-to-front order. Layout runs first,
 * then each enabled root canvas is walked depth first, with the rectangle, opacity, clip, sorting
 * order and raycast blocking handed down by value, so a change made for one object reaches its
 * descendants but not its siblings. A final stable sort places canvases that set their own order
 * and numbers the items. Items hold plain pointers to graphics, so the list must not outlive them.
 */
#include "engine/ui/UIDrawList.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroups.h"

#include <algorithm>

namespace engine::ui {

namespace {

struct Walk {
    std::vector<UIDrawItem>& out;

    void Visit(SceneObject& o, const ResolvedRect& parentRect, float alpha, std::optional<UIRect> clip,
               int sortOrder, bool blocks) {
        if (!o.ActiveSelf() || o.IsDestroying()) return;
        // A disabled canvas hides its whole subtree. A nested one without overrideSorting keeps
        // the order it was handed.
        if (const Canvas* c = o.GetComponent<Canvas>()) {
            if (!c->Enabled()) return;
            if (c->overrideSorting || c->IsRootCanvas()) sortOrder = c->sortingOrder;
        }
        ResolvedRect rect = parentRect;
        if (const RectTransform* r = RectOf(o)) rect = r->ResolveIn(parentRect);
        // A group of 0.5 inside one of 0.8 gives 0.4, or 0.5 when it ignores its parents. It
        // applies to this object's own graphics too.
        if (const CanvasGroup* g = o.GetComponent<CanvasGroup>(); g && g->Enabled()) {
            alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
            blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
        }
        if (const RectMask2D* m = o.GetComponent<RectMask2D>(); m && m->Enabled()) {
            const UIRect mine = rect.WorldBounds();
            // Nested masks only ever narrow the clip.
            clip = clip ? UIRect::Intersect(*clip, mine) : mine;
        }
        for (auto& comp : o.Components()) {
            auto* g = dynamic_cast<Graphic*>(comp.get());
            if (!g || !g->Enabled() || g->IsDestroying()) continue;
            UIDrawItem item;
            item.graphic = g;
            item.rect = rect;
            // Clamped for the item alone; children receive the unclamped product. An opacity of 0
            // still yields an item.
            item.alpha = std::clamp(alpha, 0.0f, 1.0f);
            item.clip = clip;
            item.sortOrder = sortOrder;
            item.scale = rect.toWorld.yAxis.Length();
            item.raycastable = blocks && g->raycastTarget;
            out.push_back(item);
        }
        // Children come after the object's own graphics, so they draw on top of them.
        for (SceneObject* child : o.Children()) Visit(*child, rect, alpha, clip, sortOrder, blocks);
    }
};

} // namespace

std::vector<Canvas*> RootCanvases(World& world) {
    std::vector<Canvas*> roots;
    for (Canvas* c : world.FindObjectsOfType<Canvas>())
        if (c->IsRootCanvas() && c->Enabled()) roots.push_back(c);
    // Stable, so canvases of equal order keep the order the world returned them in.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

void UpdateLayout(World& world) {
    const std::vector<Canvas*> roots = RootCanvases(world);
    // Twice: a fitted child placed by its parent's group settles in the second run.
    for (int pass = 0; pass < 2; ++pass)
        for (Canvas* c : roots) RunLayout(c->Owner());
}

std::vector<UIDrawItem> CollectUI(World& world) {
    std::vector<UIDrawItem> items;
    // Must come before the walk, which reads the rectangles that layout sets.
    UpdateLayout(world);
    const std::vector<Canvas*> roots = RootCanvases(world);
    Walk walk{items};
    for (Canvas* c : roots) {
        ResolvedRect screen;  // a root canvas resolves itself
        walk.Visit(c->Owner(), screen, 1, std::nullopt, c->sortingOrder, true);
    }
    // Needed because a nested canvas can leave its root's place: a root at 0 holding a canvas at
    // 10, then a root at 5, is walked as 0, 10, 5 and drawn as 0, 5, 10.
    std::stable_sort(items.begin(), items.end(), [](const UIDrawItem& a, const UIDrawItem& b) { return a.sortOrder < b.sortOrder; });
    for (size_t i = 0; i < items.size(); ++i) items[i].drawIndex = int(i);
    return items;
}

} // namespace engine::ui
