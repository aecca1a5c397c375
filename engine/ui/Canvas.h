// Canvas.h: the roots of UI trees, their scaling, and the groups that act on whole subtrees.
//
//   Canvas        a UI tree drawn over the world; root canvases are drawn and hit by ascending
//                 sortingOrder, a nested canvas with overrideSorting takes its own order. A
//                 disabled canvas (component off) draws nothing and takes no pointer.
//   CanvasScaler  on a root canvas: the factor from canvas units to pixels. ScaleWithScreenSize
//                 matches a reference resolution by width (match 0), height (match 1) or a
//                 logarithmic mix of both, as phone UIs are authored.
//   CanvasGroup   alpha multiplied over its subtree; interactable and blocksRaycasts off for the
//                 subtree unless a group below sets ignoreParentGroups.
//   RectMask2D    clips its subtree (drawing and pointer hits) to its rectangle.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay = 0, WorldSpace = 2 };

class Canvas : public Component {
public:
    int sortingOrder = 0;                               // draw and hit order between canvases
    bool overrideSorting = false;                       // a nested canvas keeps its own order
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;  // world-space canvases are drawn like overlays

    // No canvas above this one.
    bool IsRootCanvas() const;
    // The root canvas of this tree (itself for a root).
    Canvas* RootCanvas() const;
    // Canvas units to pixels, from the root's CanvasScaler (1 without one).
    float ScaleFactor() const;
    // The order this canvas is drawn at: its own for a root or an override, else its parent's.
    int EffectiveSortingOrder() const;
};

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;  // how the factor is chosen
    float scaleFactor = 1;                                 // ConstantPixelSize: the factor
    Vec2 referenceResolution{800, 600};                    // ScaleWithScreenSize: the authored size
    float matchWidthOrHeight = 0;                          // 0 width, 1 height, between: a mix

    // The factor for a screen of `screen` pixels (never 0).
    float ComputeScale(Vec2 screen) const;
};

class CanvasGroup : public Component {
public:
    float alpha = 1;                   // multiplied over the subtree
    bool interactable = true;          // selectables below take input
    bool blocksRaycasts = true;        // graphics below can be hit
    bool ignoreParentGroups = false;   // groups above this one stop counting
};

class RectMask2D : public Component {};

// ---- What the groups above an object say (its own included; disabled groups ignored) ----
float GroupAlpha(const SceneObject& object);
bool GroupsInteractable(const SceneObject& object);
bool GroupsBlockRaycasts(const SceneObject& object);

} // namespace engine::ui
