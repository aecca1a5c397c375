// LayoutGroups.h: automatic placement of children, run by the layout pass (UILayout.h).
//
//   VerticalLayoutGroup  children top to bottom, `spacing` apart inside `padding`; each child's
//                        height is its preferred height (childControlHeight) or its own, its
//                        width the inner width (childControlWidth with childForceExpandWidth),
//                        its preferred width (childControlWidth) or its own; placed within the
//                        row by childAlignment, and the whole block likewise when shorter.
//   HorizontalLayoutGroup  the same along x: children left to right, heights forced to the
//                        inner height with childForceExpandHeight, the row aligned likewise.
//   GridLayoutGroup      cells of cellSize, rows left to right and top to bottom; a fixed
//                        column count, a fixed row count, or as many columns as fit.
//   ContentSizeFitter    sizes its own rectangle to its preferred size (a group's or a text's).
//   LayoutElement        overrides a child's preferred size, or keeps it out of the layout.
//
// Groups set their children's anchors to the parent's top-left corner and write their
// anchoredPosition and sizeDelta, so the result stays in the fields. Inactive children and
// those with ignoreLayout take no place.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/ui/Graphic.h"

#include <tuple>
#include <vector>

namespace engine::ui {

// Inner margins of a group, canvas units.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    static auto Fields() {
        return std::tuple{RecordField{"left", &RectOffset::left}, RecordField{"right", &RectOffset::right},
                          RecordField{"top", &RectOffset::top}, RecordField{"bottom", &RectOffset::bottom}};
    }
};

class LayoutElement : public Component {
public:
    bool ignoreLayout = false;   // takes no place in its parent's group
    float minWidth = -1;         // -1: unset
    float minHeight = -1;
    float preferredWidth = -1;   // -1: from its content
    float preferredHeight = -1;
};

class VerticalLayoutGroup : public Component {
public:
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
};

class HorizontalLayoutGroup : public Component {
public:
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandHeight = true;
};

enum class GridConstraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

class GridLayoutGroup : public Component {
public:
    RectOffset padding;
    Vec2 cellSize{100, 100};
    Vec2 spacing{};
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    // Columns and rows for `count` children inside a rectangle `width` wide.
    std::pair<int, int> ColumnsAndRows(int count, float width) const;
};

enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

class ContentSizeFitter : public Component {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

// The children a group places, in sibling order.
std::vector<RectTransform*> LayoutChildren(const SceneObject& parent);
// A node's preferred size: a LayoutElement's values, else its group's, its text's or its
// image's sprite's, else its current size.
Vec2 PreferredSize(const RectTransform& node);
// The layout pass over one tree, top down: fitters size their nodes, then groups place their
// children. Idempotent: a second run changes nothing.
void RunLayout(SceneObject& root);

} // namespace engine::ui
