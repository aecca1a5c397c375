// UISegment.h: the admin console's layout tree on top of the immediate-mode GUI.
//
// A segment owns no control of its own. In every GUI pass it gets a rectangle computed from its
// parent's rectangle, its active siblings and its share of units, draws into it through its
// optional draw callback, and builds or clears its content through its optional construct
// callback when its activity changes (or after Invalidate) - never in every pass.
//
//   auto root = UISegment::Make({.outerRect = screen, .isRoot = true});
//   root->AppendChild(UISegment::Make({.units = 1}));
//   root->GuiPass(&gui);   // once per GUI pass
//
// Layout along the parent's InnerAxis: unit = (E - g(n-1) - s - e) / U over the n active
// siblings of U units in all, E the parent's extent, g its item padding, s and e its frame
// padding at both ends; inactive siblings take no space and no gap. Nothing is cached: unit,
// predicate and padding changes show in the next pass.
//
// Ownership: a segment owns its children (shared); Parent is a weak link, so a subtree kept
// elsewhere never points at a freed parent. Callbacks may change the tree during a pass: a pass
// walks a copy of each child list, and ClearChildren gives the segment a new list.
// Main thread only.
#pragma once

#include "engine/imgui/ImmediateGui.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

using Rect = engine::GuiRect;        // (x, y, width, height) in screen pixels, y down
using Padding = engine::GuiPadding;  // (left, right, top, bottom)

// Direction in which a segment stacks its children.
enum class Axis { Horizontal = 0, Vertical = 1 };

enum class TrinaryBool { Unset = 0, True = 1, False = 2 };

class UISegment;
using SegmentPtr = std::shared_ptr<UISegment>;

// Builds, rebuilds or clears a segment's content: (segment, isActive, rectangle).
using ConstructCallback = std::function<void(UISegment& seg, bool isActive, const Rect& rect)>;
// Draws a segment's own controls in each pass while it is active.
using DrawCallback = std::function<void(engine::IImmediateGui& gui, const Rect& rect)>;

// What a segment is made with; unnamed fields keep these defaults.
struct SegmentOptions {
    float units = 1;                             // share of the parent's extent
    std::optional<std::string> id;               // name for GetSegmentById
    Axis innerAxis = Axis::Vertical;             // direction of the children
    float itemPadding = -1;                      // own gap; below -0.5 inherits
    std::optional<Padding> framePadding;         // own margin; none inherits
    std::function<bool()> activePredicate;       // false: the subtree is inactive
    std::optional<Rect> outerRect;               // fixed rectangle (the root's)
    DrawCallback drawElem;                       // draws own controls
    ConstructCallback construct;                 // on activity change and after Invalidate
    std::vector<SegmentPtr> children;            // null entries are dropped
    bool isRoot = false;                         // active without a parent
};

class UISegment : public std::enable_shared_from_this<UISegment> {
public:
    // A new segment; the given children (nulls dropped) get it as Parent.
    static SegmentPtr Make(SegmentOptions options = {});
    virtual ~UISegment() = default;
    UISegment(const UISegment&) = delete;
    UISegment& operator=(const UISegment&) = delete;

    // ---- Fields (public, as the console's code sets them) ----
    std::weak_ptr<UISegment> Parent;         // none for the root and for a detached segment
    std::optional<Rect> OuterRect;           // when present, the rectangle whatever the parent
    float Units = 1;                         // share along the parent's InnerAxis
    std::function<bool()> ActivePredicate;   // when present and false: inactive with the subtree
    DrawCallback DrawElem;                   // draws while active
    ConstructCallback Construct;             // builds, rebuilds or clears the content
    Axis InnerAxis = Axis::Vertical;         // direction of the children
    std::optional<std::string> Id;           // looked up by GetSegmentById
    bool IsRoot = false;                     // active without a parent

    // ---- Paddings ----
    // Own gap when at least -0.5, else the nearest ancestor's own one, else 0.
    float ItemPadding() const;
    void SetItemPadding(float p) { selfItemPadding_ = p; }
    // Own margin, else the nearest ancestor's own one, else ZeroPadding.
    Padding FramePadding() const;
    void SetFramePadding(std::optional<Padding> p) { selfFramePadding_ = p; }

    // ---- Children ----
    // The children in display order.
    const std::vector<SegmentPtr>& Children() const { return children_; }
    // Replaces the child list with a copy of `children` (nulls dropped); each gets this Parent.
    void SetChildren(const std::vector<SegmentPtr>& children);
    // Makes this the Parent of `seg`, appends it and returns it.
    SegmentPtr AppendChild(SegmentPtr seg);
    template <typename T> std::shared_ptr<T> AppendChild(std::shared_ptr<T> seg) {
        AppendChild(SegmentPtr(seg));
        return seg;
    }
    // Inserts `seg` into the parent's list just before this segment; nothing when this is not
    // found there (or there is no parent).
    void InsertBeforeThisSegment(SegmentPtr seg);
    // Detaches every child (Parent none) and runs one pass on it so its subtree sees itself
    // inactive; then starts a new empty list (a pass iterating the old one is undisturbed).
    void ClearChildren();

    // ---- Passes ----
    // The construct callback runs again in the next pass.
    void Invalidate() { isInvalidated_ = true; }
    // Active: the root by its predicate; any other segment only with an active parent and then
    // by its predicate (not called while the parent chain is inactive).
    bool IsActive() const;
    // The rectangle in this pass (see the top of this file).
    Rect GetRect() const;
    // One pass over the subtree: construct on a change of activity or after Invalidate, draw
    // while active, then every child (also while inactive). A null GUI draws nothing.
    void GuiPass(engine::IImmediateGui* gui);

    // ---- Queries ----
    // This segment when its Id is `id`, else the first match among the children, depth first.
    SegmentPtr GetSegmentById(const std::string& id);
    // "{Id} ({type}), isActive: {True|False}, children: {n}".
    std::string ToString() const;
    // The activity seen in the last pass.
    TrinaryBool LastActivity() const { return isActive_; }
    // The class name shown by ToString.
    const char* TypeName() const { return typeName_; }

protected:
    explicit UISegment(const SegmentOptions& options, const char* typeName = "UISegment");
    // Sets Parent on the given children; Make calls it once the segment is shared.
    void AdoptInitialChildren(const std::vector<SegmentPtr>& children);

private:
    float selfItemPadding_ = -1;                  // own gap; below -0.5 inherits
    std::optional<Padding> selfFramePadding_;     // own margin; none inherits
    std::vector<SegmentPtr> children_;             // display order
    TrinaryBool isActive_ = TrinaryBool::Unset;   // activity seen in the last pass
    bool isInvalidated_ = false;                  // the construct callback runs in the next pass
    const char* typeName_;                        // for ToString
};

} // namespace Zantic::Zanlib
