// AabbTree.h: the broad phase of the query world: a dynamic bounding-volume tree over boxes.
//
// Every leaf holds one item's box and its query bits (the collider's layer bit, 0 while it is
// disabled); every inner node holds the union of its children's boxes and bits, so a walk skips
// a subtree whose bits miss the query's mask, or whose box the query misses. Leaves are tight
// (no margin). A moved leaf is either taken out and put back where it costs least (Move), with
// rotations that keep the tree balanced (children's heights differ by at most one), or refitted
// in place (Refit: the ancestors' boxes follow, the shape stays), which is cheaper for many
// leaves at once but lets the tree loosen. A top-down rebuild (a surface-area split of the
// leaves' centres) gives a better tree than the one that grew; `ChangesSinceBuild`, and
// `CostRatio` against `BuiltCostRatio`, let the owner decide when.
//
// Ray walks visit boxes in the order the ray enters them and skip every box it enters beyond
// the current bound, which the visitor lowers to its best hit so far. Walks only read the tree,
// so several threads may walk it between changes. `Pack` lays the tree out for walks (each
// inner node holding its two children's boxes and bits, depth first), so a step of a walk reads
// one record instead of three nodes; ray walks use that layout until the next change, the nodes
// otherwise, and visit the same boxes in the same order either way.
#pragma once

#include "engine/physics2d/ShapeCasts.h"
#include "engine/physics2d/SlabPair.h"

#include <cstdint>
#include <vector>

namespace engine {

// A stack that lives in place up to N entries and spills to the heap beyond (deep trees only).
template <class T, int N>
class WalkStack {
public:
    void Push(const T& v) {
        if (size_ < N) fixed_[size_] = v;
        else spill_.push_back(v);
        ++size_;
    }
    T Pop() {
        --size_;
        if (size_ < N) return fixed_[size_];
        T v = spill_.back();
        spill_.pop_back();
        return v;
    }
    bool Empty() const { return size_ == 0; }

private:
    T fixed_[N];
    std::vector<T> spill_;
    int size_ = 0;
};

class AabbTree {
public:
    static constexpr int32_t kNull = -1;

    // --- changes ---------------------------------------------------------------------------
    // Adds a leaf for `item` over [lo, hi] with query bits; returns the leaf's id.
    int32_t Insert(Vec2 lo, Vec2 hi, uint32_t bits, uint32_t item);
    // Removes a leaf; its id may be given out again.
    void Remove(int32_t leaf);
    // Gives a leaf a new box: taken out and put back.
    void Move(int32_t leaf, Vec2 lo, Vec2 hi);
    // Gives a leaf a new box in place: the ancestors' boxes follow, the tree's shape stays.
    void Refit(int32_t leaf, Vec2 lo, Vec2 hi);
    // Gives a leaf new query bits; the ancestors' unions follow.
    void SetBits(int32_t leaf, uint32_t bits);
    // Stores a leaf's new box and leaves the tree as it is: only right before Rebuild, which
    // builds the tree over the stored boxes.
    void SetBoxForRebuild(int32_t leaf, Vec2 lo, Vec2 hi) {
        packed_ = false;
        nodes_[size_t(leaf)].lo = lo;
        nodes_[size_t(leaf)].hi = hi;
    }
    // Rebuilds the tree top-down over its leaves (the leaf ids stay).
    void Rebuild();
    // Removes everything.
    void Clear();
    // Lays the tree out for ray walks, until the next change.
    void Pack();

    // --- reads -----------------------------------------------------------------------------
    // Number of leaves.
    uint32_t LeafCount() const { return leafCount_; }
    // Height of the root (0 for a single leaf, -1 when empty).
    int Height() const { return root_ == kNull ? -1 : nodes_[size_t(root_)].height; }
    // Union of every leaf's query bits.
    uint32_t RootBits() const { return root_ == kNull ? 0u : nodes_[size_t(root_)].bits; }
    // Inserts, removals and moves since the last rebuild.
    uint32_t ChangesSinceBuild() const { return changes_; }
    // Sum of the perimeters of the inner nodes over the root's: the tree's walking cost.
    float CostRatio() const;
    // CostRatio right after the last rebuild (0 before any).
    float BuiltCostRatio() const { return builtCost_; }
    // Checks every link, box, bit union and height; false on the first fault (tests).
    bool IsValid() const;
    // True while the walk layout of the last Pack is current.
    bool IsPacked() const { return packed_; }

    // --- walks -----------------------------------------------------------------------------
    // Visits the leaves whose box the ray enters within its bound, nearest entry first, in
    // subtrees whose bits meet `mask`. fn(item, entry) returns the new bound (at most the old):
    // boxes entered beyond it are skipped from then on.
    template <class Fn>
    void Raycast(const Ray2& ray, uint32_t mask, Fn&& fn) const;
    // Visits the leaves whose box holds p, in subtrees whose bits meet `mask`: fn(item).
    template <class Fn>
    void QueryPoint(Vec2 p, uint32_t mask, Fn&& fn) const;

private:
    struct Node {
        Vec2 lo, hi;                 // box (union of the children's for inner nodes)
        int32_t parent = kNull;      // parent, or the next free node while free
        int32_t child1 = kNull;      // kNull for a leaf
        int32_t child2 = kNull;
        int32_t height = 0;          // 0 for a leaf, -1 while free
        uint32_t bits = 0;           // union of the leaves' query bits
        uint32_t item = 0;           // the leaf's item
        bool IsLeaf() const { return child1 == kNull; }
    };

    int32_t Allocate();
    void Free(int32_t node);
    void InsertLeaf(int32_t leaf);
    void RemoveLeaf(int32_t leaf);
    void Fit(int32_t node);         // box, bits and height from the children
    void FixUpwards(int32_t node);  // balance and refit from node to the root
    int32_t Balance(int32_t a);
    int32_t BuildRange(size_t begin, size_t end);
    int32_t PackNode(int32_t node);
    template <bool kMasked, class Fn>
    void RaycastPacked(const Ray2& ray, uint32_t mask, Fn& fn) const;

    // An inner node in the walk layout: its two children, each a packed inner node or a leaf.
    struct PackedNode {
        BoxPair box;                           // the children's boxes, tested together
        uint32_t bits[2];                      // their query bits
        int32_t next[2];                       // byte offset of an inner child's record, or ~item of a leaf
    };

    std::vector<Node> nodes_;
    int32_t root_ = kNull;
    int32_t free_ = kNull;           // free list through Node::parent
    uint32_t leafCount_ = 0;
    uint32_t changes_ = 0;
    float builtCost_ = 0;
    std::vector<std::pair<float, int32_t>> buildLeaves_;  // rebuild scratch: centre key, leaf
    std::vector<float> buildPrefix_;                      // rebuild scratch: prefix perimeters
    std::vector<PackedNode> packedNodes_;                 // the walk layout, the root's first
    bool packed_ = false;                                 // no change since the last Pack
    bool packedLive_ = false;                             // every packed child has query bits (none wholly disabled)
};

// ---------------------------------------------------------------------------------------------
// Walks
// ---------------------------------------------------------------------------------------------

template <class Fn>
void AabbTree::Raycast(const Ray2& ray, uint32_t mask, Fn&& fn) const {
    if (root_ == kNull) return;
    // The packed walk starts at the root's children and skips the root's own test: a box inside
    // the root's is entered only when the root's is, and its bits meet the mask only when the
    // root's do, so that test could refuse nothing the children's would not.
    if (packed_ && !packedNodes_.empty()) {
        // When every child has bits and all of them lie on the mask, no bits test can refuse.
        if (packedLive_ && (RootBits() & ~mask) == 0) RaycastPacked<false>(ray, mask, fn);
        else RaycastPacked<true>(ray, mask, fn);
        return;
    }
    const RaySlabs slabs(ray);
    float maxT = ray.maxT;
    const Node& root = nodes_[size_t(root_)];
    if ((root.bits & mask) == 0) return;
    const float rootT = slabs.Entry(root.lo, root.hi, maxT);
    if (rootT < 0) return;
    // Nodes waiting with the distance at which the ray enters them; a walk holds at most one
    // node per level.
    struct Entry {
        int32_t node;
        float t;
    };
    WalkStack<Entry, 64> stack;
    stack.Push({root_, rootT});
    while (!stack.Empty()) {
        const Entry e = stack.Pop();
        if (e.t > maxT) continue;  // the bound fell below this box since it was pushed
        const Node& n = nodes_[size_t(e.node)];
        if (n.IsLeaf()) {
            maxT = fn(n.item, e.t);
            continue;
        }
        const Node& a = nodes_[size_t(n.child1)];
        const Node& b = nodes_[size_t(n.child2)];
        const float ta = (a.bits & mask) ? slabs.Entry(a.lo, a.hi, maxT) : -1.0f;
        const float tb = (b.bits & mask) ? slabs.Entry(b.lo, b.hi, maxT) : -1.0f;
        // The nearer child goes on top, so it is visited first and lowers the bound.
        if (ta >= 0 && tb >= 0) {
            const bool aFirst = ta <= tb;
            stack.Push(aFirst ? Entry{n.child2, tb} : Entry{n.child1, ta});
            stack.Push(aFirst ? Entry{n.child1, ta} : Entry{n.child2, tb});
        } else if (ta >= 0) {
            stack.Push({n.child1, ta});
        } else if (tb >= 0) {
            stack.Push({n.child2, tb});
        }
    }
}

// The same walk over the packed layout: an entry names a packed inner node, or (negative) a leaf.
// Both children of a node are tested at once; the nearer one entered is visited next without a
// trip through the stack (its entry lies within the bound, which nothing has lowered since).
template <bool kMasked, class Fn>
void AabbTree::RaycastPacked(const Ray2& ray, uint32_t mask, Fn& fn) const {
    struct Entry {
        int32_t next;
        float t;
    };
    PairWalk walk(ray, mask);
    float maxT = ray.maxT;
    // Held here: the visitor may write memory the compiler cannot tell apart from the array.
    const char* records = reinterpret_cast<const char*>(packedNodes_.data());
    WalkStack<Entry, 64> stack;
    Entry at{0, 0.0f};  // the root's record; its entry is never read (no leaf, never popped)
    for (;;) {
        if (at.next < 0) {
            maxT = fn(uint32_t(~at.next), at.t);
            walk.SetBound(maxT);
        } else {
            const PackedNode& n = *reinterpret_cast<const PackedNode*>(records + at.next);
            float t[4];
            const int entered = walk.Entries<kMasked>(n.box, n.bits, t);
            // Each choice of the next node is a branch, never an index computed from the test:
            // a predicted branch lets the next record's load start before this test is done,
            // where an index would hold it up for the whole slab test.
            if (entered == 1) {
                at = {n.next[0], t[0]};
                continue;
            }
            if (entered == 2) {
                at = {n.next[1], t[1]};
                continue;
            }
            if (entered == 3) {
                if (t[0] <= t[1]) {
                    stack.Push({n.next[1], t[1]});
                    at = {n.next[0], t[0]};
                } else {
                    stack.Push({n.next[0], t[0]});
                    at = {n.next[1], t[1]};
                }
                continue;
            }
        }
        // The next waiting entry the bound has not fallen below since it was pushed.
        do {
            if (stack.Empty()) return;
            at = stack.Pop();
        } while (at.t > maxT);
    }
}

template <class Fn>
void AabbTree::QueryPoint(Vec2 p, uint32_t mask, Fn&& fn) const {
    if (root_ == kNull) return;
    WalkStack<int32_t, 64> stack;
    stack.Push(root_);
    while (!stack.Empty()) {
        const Node& n = nodes_[size_t(stack.Pop())];
        if ((n.bits & mask) == 0 || p.x < n.lo.x || p.x > n.hi.x || p.y < n.lo.y || p.y > n.hi.y) continue;
        if (n.IsLeaf()) {
            fn(n.item);
            continue;
        }
        stack.Push(n.child2);
        stack.Push(n.child1);
    }
}

} // namespace engine
