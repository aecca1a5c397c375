// UISegment.cpp: activity, layout by units, passes and tree edits.
#include "framework/admin/UISegment.h"

#include "framework/base/ContractMarkers.h"

#include <algorithm>

namespace Zantic::Zanlib {

// ---- Construction -------------------------------------------------------------------------

UISegment::UISegment(const SegmentOptions& o, const char* typeName)
    : OuterRect(o.outerRect), Units(o.units), ActivePredicate(o.activePredicate), DrawElem(o.drawElem),
      Construct(o.construct), InnerAxis(o.innerAxis), Id(o.id), IsRoot(o.isRoot), selfItemPadding_(o.itemPadding),
      selfFramePadding_(o.framePadding), typeName_(typeName) {}

SegmentPtr UISegment::Make(SegmentOptions options) {
    SegmentPtr s(new UISegment(options));
    // Runs only now that s owns the segment, because weak_from_this gives an empty link before
    // that.
    s->AdoptInitialChildren(options.children);
    return s;
}

void UISegment::AdoptInitialChildren(const std::vector<SegmentPtr>& children) { SetChildren(children); }

// ---- Paddings -----------------------------------------------------------------------------

float UISegment::ItemPadding() const {
    for (const UISegment* s = this; s;) {
        // The "inherit" mark is -1; comparing with -0.5 avoids an exact float test and still
        // accepts an own gap of 0, which stops the search.
        if (s->selfItemPadding_ >= -0.5f) return s->selfItemPadding_;
        SegmentPtr p = s->Parent.lock();
        s = p.get();  // the chain is kept alive by the tree while we walk it
    }
    return 0;
}

Padding UISegment::FramePadding() const {
    for (const UISegment* s = this; s;) {
        if (s->selfFramePadding_) return *s->selfFramePadding_;
        SegmentPtr p = s->Parent.lock();
        s = p.get();
    }
    return Padding{0, 0, 0, 0};
}

// ---- Children -----------------------------------------------------------------------------

void UISegment::SetChildren(const std::vector<SegmentPtr>& children) {
    // The new list is complete before children_ is replaced, so passing this segment's own
    // Children() works. Unlike ClearChildren, this neither resets the Parent of the children it
    // drops nor runs a last pass on them.
    std::vector<SegmentPtr> list;
    list.reserve(children.size());
    for (const SegmentPtr& c : children) {
        if (!c) continue;
        c->Parent = weak_from_this();
        list.push_back(c);
    }
    children_ = std::move(list);
}

SegmentPtr UISegment::AppendChild(SegmentPtr seg) {
    ZAN_MAIN_THREAD_ONLY;
    if (!seg) return seg;
    // A previous parent's list is left as it is, so a segment being moved must be taken out of
    // there by the caller.
    seg->Parent = weak_from_this();
    children_.push_back(seg);
    return seg;
}

void UISegment::InsertBeforeThisSegment(SegmentPtr seg) {
    SegmentPtr parent = Parent.lock();
    if (!parent || !seg) return;
    auto& list = parent->children_;
    // Matched by address, so equal Ids do not matter.
    auto it = std::find_if(list.begin(), list.end(), [this](const SegmentPtr& c) { return c.get() == this; });
    if (it == list.end()) return;
    seg->Parent = parent;
    list.insert(it, std::move(seg));
}

void UISegment::ClearChildren() {
    ZAN_MAIN_THREAD_ONLY;
    // The children are moved out first: construct callbacks run below then see an empty list and
    // may append new children without disturbing this loop, while old keeps the detached ones
    // alive.
    std::vector<SegmentPtr> old = std::move(children_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    children_ = {};
    for (const SegmentPtr& c : old) {
        c->Parent.reset();
        c->GuiPass(nullptr);  // detached, so inactive: its subtree's construct callbacks see it
    }
}

// ---- Activity and layout ------------------------------------------------------------------

bool UISegment::IsActive() const {
    if (!IsRoot) {
        // The recursion climbs to the root before the own predicate is asked, so a predicate may
        // rely on its ancestors being active. A segment without a parent that is not the root is
        // inactive.
        SegmentPtr p = Parent.lock();
        if (!p || !p->IsActive()) return false;
    }
    return !ActivePredicate || ActivePredicate();
}

Rect UISegment::GetRect() const {
    if (OuterRect) return *OuterRect;
    SegmentPtr parent = Parent.lock();
    if (!parent) return Rect{};
    // Each level asks its parent again, up to a segment with an OuterRect or without a parent.
    const Rect P = parent->GetRect();
    const bool vertical = parent->InnerAxis == Axis::Vertical;
    const Padding fp = parent->FramePadding();
    const float left = float(fp.left), right = float(fp.right), top = float(fp.top), bottom = float(fp.bottom);
    const float g = parent->ItemPadding();

    // A: the parent's active children; n of them with U units in all.
    int n = 0;
    float U = 0;
    for (const SegmentPtr& c : parent->children_) {
        if (!c->IsActive()) continue;
        ++n;
        U += c->Units;
    }
    // Example: a vertical parent 325 high with frame padding 10 at both ends, gap 5 and active
    // children of 1 and 2 units has unit = (325 - 5 - 10 - 10) / 3 = 100. The first child starts
    // at 10 and is 100 high; the second starts at 10 + 5 + 100 = 115, is 200 high and ends at 315,
    // leaving the bottom 10.
    const float E = vertical ? P.height : P.width;
    const float s = vertical ? top : left;
    const float e = vertical ? bottom : right;
    // No units at all (a group halved to nothing) gives empty rectangles, not infinities.
    const float unit = U > 0 ? (E - g * float(n - 1) - s - e) / U : 0;
    // Offset: s plus, for every member of A before this one, g + unit * its units.
    float o = s;
    for (const SegmentPtr& c : parent->children_) {
        if (c.get() == this) break;
        if (c->IsActive()) o += g + unit * c->Units;
    }
    // Across the stacking direction the child fills the parent's extent less the frame padding.
    if (vertical) return Rect{P.x + left, P.y + o, P.width - left - right, unit * Units};
    return Rect{P.x + o, P.y + top, unit * Units, P.height - top - bottom};
}

// ---- Passes -------------------------------------------------------------------------------

void UISegment::GuiPass(engine::IImmediateGui* gui) {
    ZAN_MAIN_THREAD_ONLY;
    SegmentPtr keep = shared_from_this();  // a callback may detach this segment during its pass
    // Read once and used for both construct and draw, so a predicate that flips inside Construct
    // takes effect in the next pass.
    const bool active = IsActive();
    const TrinaryBool state = active ? TrinaryBool::True : TrinaryBool::False;
    const Rect rect = active ? GetRect() : Rect{};
    // The state starts as Unset, which differs from both results, so Construct also runs in the
    // first pass, even for an inactive segment.
    if (state != isActive_ || isInvalidated_) {
        if (Construct) Construct(*this, active, rect);
        // Stored after the callback, so an Invalidate made inside Construct is cleared here and
        // causes no second run.
        isActive_ = state;
        isInvalidated_ = false;
    }
    if (active && DrawElem && gui) {
        gui->PushId(this);
        DrawElem(*gui, rect);
        // The id scope closes before the children are visited, so their scopes are not nested in
        // this one.
        gui->PopId();
    }
    // Copied after Construct and DrawElem, so children these have just added are visited in this
    // same pass. The copy also keeps alive a child that is removed during the loop.
    const std::vector<SegmentPtr> children = children_;  // callbacks may edit the list
    for (const SegmentPtr& c : children) c->GuiPass(gui);
}

// ---- Queries ------------------------------------------------------------------------------

SegmentPtr UISegment::GetSegmentById(const std::string& id) {
    if (Id && *Id == id) return shared_from_this();
    for (const SegmentPtr& c : children_)
        if (SegmentPtr found = c->GetSegmentById(id)) return found;
    return nullptr;
}

std::string UISegment::ToString() const {
    return Id.value_or("") + " (" + typeName_ + "), isActive: " + (IsActive() ? "True" : "False") +
           ", children: " + std::to_string(children_.size());
}

} // namespace Zantic::Zanlib
