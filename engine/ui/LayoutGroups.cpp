/*
 * Sizes and places UI nodes from their layout components. RunLayout walks the tree from the top:
 * at each node a fitter sets the size, a group then places the children inside it, and the walk
 * goes on into those children. Measuring runs the other way, as PreferredSize asks a group for its
 * size, which asks the children through ChildSize and so may recurse back into PreferredSize.
 * Results are written straight into the RectTransforms, with nothing kept between passes.
 */
#include "engine/ui/LayoutGroups.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

// Keeps a NaN or infinite size or position out of the transforms, where later passes would read it
// back.
float Clean(float v) { return std::isfinite(v) ? v : 0.0f; }

// The children's own size (no control) or preferred size along each axis.
Vec2 ChildSize(const RectTransform& child, bool controlWidth, bool controlHeight) {
    const Vec2 own = child.Size();
    // Measuring can descend through the child's whole subtree, so it is skipped when neither axis
    // is controlled.
    const Vec2 pref = (controlWidth || controlHeight) ? PreferredSize(child) : own;
    return {controlWidth ? pref.x : own.x, controlHeight ? pref.y : own.y};
}

// Places `child` with its rectangle's top-left corner at (x, -y) from the parent's top-left.
void Place(RectTransform& child, float x, float y, Vec2 size) {
    child.anchorMin = {0, 1};
    child.anchorMax = {0, 1};
    child.sizeDelta = {Clean(size.x), Clean(size.y)};
    // Layout counts y downwards while the UI has y up, hence the minus. The pivot shifts the
    // point: a 100x40 child with pivot (0.5, 0.5) at x 10, y 20 gets (60, -40).
    child.anchoredPosition = {Clean(x + child.pivot.x * size.x), Clean(-y - (1 - child.pivot.y) * size.y)};
}

float AlignOffset(float free, int colOrRow) {
    // Content too large for its space starts at the near padding and overflows at the far side,
    // whatever the alignment.
    if (free <= 0) return 0;
    return colOrRow == 0 ? 0 : colOrRow == 1 ? free * 0.5f : free;
}

// A vertical or horizontal group as one description: `main` is the axis children follow (1 for
// y, 0 for x), `cross` the other. Both groups are this one pass with the axis swapped.
struct LinearGroup {
    int main;                // 1: top to bottom, 0: left to right
    // Refers to the component's own padding, so a LinearGroup must not outlive the group it was
    // made from.
    const RectOffset& padding;
    float spacing;
    TextAnchor childAlignment;
    bool controlWidth, controlHeight;
    bool forceExpandCross;   // the cross size is the inner size (when the cross axis is controlled)
};

LinearGroup Linear(const VerticalLayoutGroup& g) {
    // The values follow the field order of LinearGroup. The cross axis of a vertical group is x,
    // so the width flag is the one passed as forceExpandCross.
    return {1, g.padding, g.spacing, g.childAlignment, g.childControlWidth, g.childControlHeight, g.childForceExpandWidth};
}
LinearGroup Linear(const HorizontalLayoutGroup& g) {
    return {0, g.padding, g.spacing, g.childAlignment, g.childControlWidth, g.childControlHeight, g.childForceExpandHeight};
}

float& On(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float On(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

void ArrangeLinear(const LinearGroup& g, RectTransform& self) {
    const int cross = 1 - g.main;
    const Vec2 size = self.Size();
    const Vec2 inner{std::max(0.0f, size.x - g.padding.left - g.padding.right),
                     std::max(0.0f, size.y - g.padding.top - g.padding.bottom)};
    // childAlignment is row-major: its column aligns along x, its row along y.
    const int along[2] = {int(g.childAlignment) % 3, int(g.childAlignment) / 3};
    // Forced expansion needs control of the cross axis; without it the child keeps its own cross
    // size and is merely aligned.
    const bool controlCross = cross == 0 ? g.controlWidth : g.controlHeight;
    std::vector<RectTransform*> kids = LayoutChildren(self.Owner());
    std::vector<Vec2> sizes;
    float total = 0;
    for (RectTransform* k : kids) {
        Vec2 s = ChildSize(*k, g.controlWidth, g.controlHeight);
        if (controlCross && g.forceExpandCross) On(s, cross) = On(inner, cross);
        sizes.push_back(s);
        total += On(s, g.main);
    }
    // The check matters because size() - 1 is unsigned and would wrap for an empty list. Three
    // children of 30 with spacing 10 total 110.
    if (!kids.empty()) total += g.spacing * float(kids.size() - 1);
    const Vec2 start{float(g.padding.left), float(g.padding.top)};
    // The block is aligned as a whole along the main axis: a total of 110 in an inner 200,
    // centred, starts 45 past the padding.
    float pos = On(start, g.main) + AlignOffset(On(inner, g.main) - total, along[g.main]);
    for (size_t i = 0; i < kids.size(); ++i) {
        Vec2 at;
        On(at, g.main) = pos;
        // Across the axis each child is aligned by its own size, so children of different widths
        // can start at different offsets.
        On(at, cross) = On(start, cross) + AlignOffset(On(inner, cross) - On(sizes[i], cross), along[cross]);
        Place(*kids[i], at.x, at.y, sizes[i]);
        pos += On(sizes[i], g.main) + g.spacing;
    }
}

// The preferred size of a linear group: the sum along its axis, the largest across it.
Vec2 PreferredLinear(const LinearGroup& g, const SceneObject& o) {
    const int cross = 1 - g.main;
    Vec2 sum;
    auto kids = LayoutChildren(o);
    for (RectTransform* k : kids) {
        const Vec2 s = ChildSize(*k, g.controlWidth, g.controlHeight);
        On(sum, g.main) += On(s, g.main);
        // Forced expansion is left out here, since it would make the preferred size depend on the
        // current one.
        On(sum, cross) = std::max(On(sum, cross), On(s, cross));
    }
    if (!kids.empty()) On(sum, g.main) += g.spacing * float(kids.size() - 1);
    // A group without children still asks for its padding.
    return {sum.x + g.padding.left + g.padding.right, sum.y + g.padding.top + g.padding.bottom};
}

void ArrangeGrid(const GridLayoutGroup& g, RectTransform& self) {
    const Vec2 size = self.Size();
    std::vector<RectTransform*> kids = LayoutChildren(self.Owner());
    // At least one column always comes back, so the division and remainder by cols below are
    // valid.
    const auto [cols, rows] = g.ColumnsAndRows(int(kids.size()), size.x);
    const float blockW = cols * g.cellSize.x + std::max(0, cols - 1) * g.spacing.x;
    const float blockH = rows * g.cellSize.y + std::max(0, rows - 1) * g.spacing.y;
    const float innerW = size.x - g.padding.left - g.padding.right;
    const float innerH = size.y - g.padding.top - g.padding.bottom;
    const int col = int(g.childAlignment) % 3, row = int(g.childAlignment) / 3;
    // Alignment moves the block of full columns, so a short last row starts at the block's left
    // edge.
    const float x0 = g.padding.left + AlignOffset(innerW - blockW, col);
    const float y0 = g.padding.top + AlignOffset(innerH - blockH, row);
    for (size_t i = 0; i < kids.size(); ++i) {
        // Fills row by row: with 3 columns, index 5 lands in column 2 of row 1.
        const int c = int(i) % cols, r = int(i) / cols;
        Place(*kids[i], x0 + c * (g.cellSize.x + g.spacing.x), y0 + r * (g.cellSize.y + g.spacing.y), g.cellSize);
    }
}

void Fit(const ContentSizeFitter& f, RectTransform& self) {
    if (f.horizontalFit == FitMode::Unconstrained && f.verticalFit == FitMode::Unconstrained) return;
    const Vec2 pref = PreferredSize(self);
    if (f.horizontalFit != FitMode::Unconstrained) self.SetSizeWithCurrentAnchors(Axis::Horizontal, Clean(pref.x));
    if (f.verticalFit != FitMode::Unconstrained) self.SetSizeWithCurrentAnchors(Axis::Vertical, Clean(pref.y));
}

} // namespace

std::pair<int, int> GridLayoutGroup::ColumnsAndRows(int count, float width) const {
    const int n = std::max(0, count);
    const int k = std::max(1, constraintCount);
    int cols = 1;
    if (constraint == GridConstraint::FixedColumnCount) cols = k;
    else if (constraint == GridConstraint::FixedRowCount) cols = std::max(1, (n + k - 1) / k);
    else {
        const float step = cellSize.x + spacing.x;
        // One extra spacing is added because n cells have n - 1 gaps: width 320 with cells of 100
        // and spacing 10 gives 330 / 110, exactly 3 columns.
        const float inner = width - padding.left - padding.right + spacing.x;
        // A step of zero or less, or a width that is not finite, falls back to one column. The
        // tolerance keeps an exact fit from rounding down.
        cols = step > 0 && std::isfinite(inner) ? std::max(1, int(std::floor(inner / step + 1e-4f))) : 1;
    }
    const int rows = n == 0 ? 0 : (n + cols - 1) / cols;
    return {cols, rows};
}

std::vector<RectTransform*> LayoutChildren(const SceneObject& parent) {
    std::vector<RectTransform*> out;
    for (SceneObject* c : parent.Children()) {
        if (!c->ActiveSelf() || c->IsDestroying()) continue;
        RectTransform* r = RectOf(*c);
        if (!r) continue;
        // A disabled LayoutElement does not count, so its ignoreLayout has no effect.
        if (const LayoutElement* le = c->GetComponent<LayoutElement>(); le && le->Enabled() && le->ignoreLayout) continue;
        out.push_back(r);
    }
    return out;
}

Vec2 PreferredSize(const RectTransform& node) {
    const SceneObject& o = node.Owner();
    Vec2 pref = node.Size();
    bool known = false;
    // The first enabled component in this order decides; a disabled one passes the question on to
    // the next.
    if (const auto* g = o.GetComponent<VerticalLayoutGroup>(); g && g->Enabled()) {
        pref = PreferredLinear(Linear(*g), o);
        known = true;
    } else if (const auto* hg = o.GetComponent<HorizontalLayoutGroup>(); hg && hg->Enabled()) {
        pref = PreferredLinear(Linear(*hg), o);
        known = true;
    } else if (const auto* grid = o.GetComponent<GridLayoutGroup>(); grid && grid->Enabled()) {
        // Flexible columns are counted from the node's current width, so the preferred size can
        // change with it.
        const auto [cols, rows] = grid->ColumnsAndRows(int(LayoutChildren(o).size()), node.Size().x);
        pref = {cols * grid->cellSize.x + std::max(0, cols - 1) * grid->spacing.x + grid->padding.left + grid->padding.right,
                rows * grid->cellSize.y + std::max(0, rows - 1) * grid->spacing.y + grid->padding.top + grid->padding.bottom};
        known = true;
    } else if (const auto* t = o.GetComponent<Text>(); t && t->Enabled()) {
        pref = {t->PreferredWidth(), t->PreferredHeight()};
        known = true;
    } else if (const auto* img = o.GetComponent<Image>(); img && img->Enabled()) {
        // Sliced and Filled images, and those without a sprite, keep the node's current size.
        if (const Sprite* s = img->GetSprite(); s && img->type == ImageType::Simple) {
            pref = s->Size();
            known = true;
        }
    }
    (void)known;
    // Applied last so it overrides the content, axis by axis. The minimum follows the preferred
    // value and wins over it: preferredWidth 50 with minWidth 80 gives 80.
    if (const auto* le = o.GetComponent<LayoutElement>(); le && le->Enabled()) {
        if (le->preferredWidth >= 0) pref.x = le->preferredWidth;
        if (le->preferredHeight >= 0) pref.y = le->preferredHeight;
        if (le->minWidth >= 0) pref.x = std::max(pref.x, le->minWidth);
        if (le->minHeight >= 0) pref.y = std::max(pref.y, le->minHeight);
    }
    return {Clean(pref.x), Clean(pref.y)};
}

void RunLayout(SceneObject& root) {
    // Stops the walk here, so nothing below an inactive node is laid out.
    if (!root.ActiveSelf() || root.IsDestroying()) return;
    if (RectTransform* r = RectOf(root)) {
        // The fitter goes before the group because the group divides up the size the fitter has
        // just set.
        if (const auto* f = root.GetComponent<ContentSizeFitter>(); f && f->Enabled()) Fit(*f, *r);
        if (const auto* g = root.GetComponent<VerticalLayoutGroup>(); g && g->Enabled()) ArrangeLinear(Linear(*g), *r);
        else if (const auto* h = root.GetComponent<HorizontalLayoutGroup>(); h && h->Enabled()) ArrangeLinear(Linear(*h), *r);
        else if (const auto* grid = root.GetComponent<GridLayoutGroup>(); grid && grid->Enabled()) ArrangeGrid(*grid, *r);
    }
    // Children come after their parent has placed them, so their own groups work with the new
    // sizes. Nodes without a RectTransform are still walked through.
    for (SceneObject* c : root.Children()) RunLayout(*c);
}

} // namespace engine::ui
