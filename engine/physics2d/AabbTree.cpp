/*
 * Keeps boxes in a binary tree whose nodes sit in one array and refer to each other by index. Each
 * inner node holds the union of its two children's boxes and bits, and its height above the
 * leaves. A leaf keeps its index through Move, Refit and Rebuild, so the caller can hold on to it
 * until Remove, while inner nodes come and go through a free list. Changes mend the path from the
 * touched place towards the root; Rebuild instead discards the inner nodes and splits the leaves
 * afresh. Pack writes a compact copy for walking, and every change to the tree clears packed_,
 * after which that copy is out of date.
 */
#include "engine/physics2d/AabbTree.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

Vec2 Min(Vec2 a, Vec2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
Vec2 Max(Vec2 a, Vec2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }
// Half the perimeter: what a box costs a walk, as the chance that a random line crosses it.
float Perimeter(Vec2 lo, Vec2 hi) { return (hi.x - lo.x) + (hi.y - lo.y); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Node pool
// ---------------------------------------------------------------------------------------------

int32_t AabbTree::Allocate() {
    // Growing the array may move it, so a Node reference must not be used after a call to
    // Allocate; hold the index instead.
    if (free_ == kNull) {
        nodes_.emplace_back();
        return int32_t(nodes_.size() - 1);
    }
    const int32_t n = free_;
    // Free nodes are chained through their parent field, so the next one is read before the node
    // is reset.
    free_ = nodes_[size_t(n)].parent;
    nodes_[size_t(n)] = Node{};
    return n;
}

void AabbTree::Free(int32_t node) {
    Node& n = nodes_[size_t(node)];
    n = Node{};
    // Height -1 marks a free node: Rebuild and CostRatio skip it, and IsValid fails if the tree
    // still reaches one.
    n.height = -1;
    n.parent = free_;
    free_ = node;
}

void AabbTree::Clear() {
    packed_ = false;
    nodes_.clear();
    // The free list must be emptied along with the array, or Allocate would hand out indices that
    // no longer exist.
    root_ = free_ = kNull;
    leafCount_ = changes_ = 0;
    builtCost_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Changes
// ---------------------------------------------------------------------------------------------

int32_t AabbTree::Insert(Vec2 lo, Vec2 hi, uint32_t bits, uint32_t item) {
    packed_ = false;
    const int32_t leaf = Allocate();
    Node& n = nodes_[size_t(leaf)];
    n.lo = lo;
    n.hi = hi;
    n.bits = bits;
    n.item = item;
    // The leaf must be filled in by now: its box steers the descent, and n may dangle once
    // InsertLeaf allocates a parent.
    InsertLeaf(leaf);
    ++leafCount_;
    ++changes_;
    return leaf;
}

void AabbTree::Remove(int32_t leaf) {
    packed_ = false;
    // Unlink first, as Free wipes the parent link that RemoveLeaf needs.
    RemoveLeaf(leaf);
    Free(leaf);
    --leafCount_;
    ++changes_;
}

void AabbTree::Move(int32_t leaf, Vec2 lo, Vec2 hi) {
    packed_ = false;
    // Takes the leaf out without freeing it, so its index, bits and item survive. The parent freed
    // here, if there was one, is the node InsertLeaf picks up again.
    RemoveLeaf(leaf);
    nodes_[size_t(leaf)].lo = lo;
    nodes_[size_t(leaf)].hi = hi;
    InsertLeaf(leaf);
    ++changes_;
}

void AabbTree::Refit(int32_t leaf, Vec2 lo, Vec2 hi) {
    packed_ = false;
    // Unlike Move, this leaves the leaf where it is in the tree and does not count towards
    // changes_. Boxes stay exact, but a leaf that travels far stretches its ancestors.
    nodes_[size_t(leaf)].lo = lo;
    nodes_[size_t(leaf)].hi = hi;
    for (int32_t i = nodes_[size_t(leaf)].parent; i != kNull; i = nodes_[size_t(i)].parent) {
        Node& n = nodes_[size_t(i)];
        const Vec2 oldLo = n.lo, oldHi = n.hi;
        Fit(i);
        if (n.lo == oldLo && n.hi == oldHi) break;  // the ancestors above already hold this box
    }
}

void AabbTree::SetBits(int32_t leaf, uint32_t bits) {
    // Returning before packed_ is cleared keeps the walk layout usable when nothing changes.
    if (nodes_[size_t(leaf)].bits == bits) return;
    packed_ = false;
    nodes_[size_t(leaf)].bits = bits;
    for (int32_t i = nodes_[size_t(leaf)].parent; i != kNull; i = nodes_[size_t(i)].parent) {
        Node& n = nodes_[size_t(i)];
        const uint32_t u = nodes_[size_t(n.child1)].bits | nodes_[size_t(n.child2)].bits;
        if (u == n.bits) break;  // the ancestors above already hold this union
        n.bits = u;
    }
}

void AabbTree::Fit(int32_t node) {
    Node& n = nodes_[size_t(node)];
    const Node& a = nodes_[size_t(n.child1)];
    const Node& b = nodes_[size_t(n.child2)];
    n.lo = Min(a.lo, b.lo);
    n.hi = Max(a.hi, b.hi);
    n.bits = a.bits | b.bits;
    // Leaves have height 0, so a parent of two leaves has 1. Both children must already be up to
    // date.
    n.height = 1 + std::max(a.height, b.height);
}

void AabbTree::FixUpwards(int32_t node) {
    for (int32_t i = node; i != kNull; i = nodes_[size_t(i)].parent) {
        // Balance may put another node in this place, so the climb goes on from the one it
        // returns. Working from the bottom up means the children's heights are current when they
        // are compared.
        i = Balance(i);
        Fit(i);
    }
}

void AabbTree::InsertLeaf(int32_t leaf) {
    if (root_ == kNull) {
        root_ = leaf;
        nodes_[size_t(leaf)].parent = kNull;
        return;
    }
    // Walk down to the sibling that grows the tree's perimeter least: at each inner node,
    // stopping here costs a new parent over the whole node; going into a child costs the
    // child's growth, and every step down also enlarges the node passed.
    const Vec2 lo = nodes_[size_t(leaf)].lo, hi = nodes_[size_t(leaf)].hi;
    // Copies of the leaf's box were taken above because the Allocate further down may move the
    // array.
    int32_t index = root_;
    while (!nodes_[size_t(index)].IsLeaf()) {
        const Node& n = nodes_[size_t(index)];
        const float area = Perimeter(n.lo, n.hi);
        const float combined = Perimeter(Min(n.lo, lo), Max(n.hi, hi));
        const float here = 2 * combined;
        const float inherited = 2 * (combined - area);
        auto descend = [&](int32_t c) {
            const Node& cn = nodes_[size_t(c)];
            const float grown = Perimeter(Min(cn.lo, lo), Max(cn.hi, hi));
            // A leaf child would get a new parent over both boxes, so the whole grown box is new
            // cost; an inner child only pays for its growth. For a 4 by 4 node and a leaf that
            // widens it to 6 by 4, inherited is 2 * (10 - 8) = 4 and stopping here costs 20.
            return (cn.IsLeaf() ? grown : grown - Perimeter(cn.lo, cn.hi)) + inherited;
        };
        const float cost1 = descend(n.child1), cost2 = descend(n.child2);
        if (here < cost1 && here < cost2) break;
        index = cost1 < cost2 ? n.child1 : n.child2;
    }
    const int32_t sibling = index;
    const int32_t oldParent = nodes_[size_t(sibling)].parent;
    const int32_t parent = Allocate();
    // Taken only after Allocate, which may have moved the array.
    Node& p = nodes_[size_t(parent)];
    p.parent = oldParent;
    p.child1 = sibling;
    p.child2 = leaf;
    nodes_[size_t(sibling)].parent = parent;
    nodes_[size_t(leaf)].parent = parent;
    // With no old parent the sibling was the root, so the new parent takes over as root.
    if (oldParent == kNull) {
        root_ = parent;
    } else {
        Node& op = nodes_[size_t(oldParent)];
        (op.child1 == sibling ? op.child1 : op.child2) = parent;
    }
    FixUpwards(parent);
}

void AabbTree::RemoveLeaf(int32_t leaf) {
    if (leaf == root_) {
        root_ = kNull;
        return;
    }
    const int32_t parent = nodes_[size_t(leaf)].parent;
    const Node& p = nodes_[size_t(parent)];
    // Grandparent and sibling are read before Free(parent), because p refers to the very node that
    // Free resets.
    const int32_t grand = p.parent;
    const int32_t sibling = p.child1 == leaf ? p.child2 : p.child1;
    Free(parent);
    nodes_[size_t(leaf)].parent = kNull;
    // The sibling moves up into the parent's place, since an inner node must have two children.
    nodes_[size_t(sibling)].parent = grand;
    if (grand == kNull) {
        root_ = sibling;
        return;
    }
    Node& g = nodes_[size_t(grand)];
    (g.child1 == parent ? g.child1 : g.child2) = sibling;
    FixUpwards(grand);
}

// Rotates the taller grandchild side up when a's children differ in height by more than one;
// returns the node now in a's place.
int32_t AabbTree::Balance(int32_t a) {
    Node& A = nodes_[size_t(a)];
    if (A.IsLeaf() || A.height < 2) return a;
    const int32_t b = A.child1, c = A.child2;
    // Positive when child2 is the taller. Heights 0 and 2 give 2 and cause a rotation; a
    // difference of one is left alone.
    const int balance = nodes_[size_t(c)].height - nodes_[size_t(b)].height;
    if (balance >= -1 && balance <= 1) return a;
    // The taller child t comes up; a keeps the shorter child and t's shorter grandchild.
    const bool cUp = balance > 1;
    const int32_t t = cUp ? c : b;
    Node& T = nodes_[size_t(t)];
    const int32_t f = T.child1, g = T.child2;
    // Keeping the taller grandchild under t is what lowers the tree. With b at 0, c at 2 and c's
    // children at 1 and 0, a ends at height 1 and t at 2, where the old top stood at 3.
    const bool fTaller = nodes_[size_t(f)].height > nodes_[size_t(g)].height;
    const int32_t keep = fTaller ? f : g;   // stays under t
    const int32_t moved = fTaller ? g : f;  // goes under a, in t's old place
    T.parent = A.parent;
    if (T.parent == kNull) {
        root_ = t;
    } else {
        Node& P = nodes_[size_t(T.parent)];
        (P.child1 == a ? P.child1 : P.child2) = t;
    }
    A.parent = t;
    T.child1 = a;
    T.child2 = keep;
    if (cUp) A.child2 = moved;
    else A.child1 = moved;
    nodes_[size_t(moved)].parent = a;
    // a is now a child of t, so it must be fitted first.
    Fit(a);
    Fit(t);
    return t;
}

// ---------------------------------------------------------------------------------------------
// Rebuild
// ---------------------------------------------------------------------------------------------

void AabbTree::Rebuild() {
    packed_ = false;
    buildLeaves_.clear();
    for (size_t i = 0; i < nodes_.size(); ++i) {
        Node& n = nodes_[i];
        if (n.height < 0) continue;
        // Leaves stay in their slots, and the inner nodes freed here are reused by BuildRange. The
        // key of 0 is a placeholder that BuildRange overwrites before sorting.
        if (n.IsLeaf()) buildLeaves_.push_back({0.0f, int32_t(i)});
        else Free(int32_t(i));
    }
    changes_ = 0;
    buildPrefix_.resize(buildLeaves_.size());
    root_ = buildLeaves_.empty() ? kNull : BuildRange(0, buildLeaves_.size());
    if (root_ != kNull) nodes_[size_t(root_)].parent = kNull;
    // Measured right after the build, as the figure for a fresh tree.
    builtCost_ = CostRatio();
}

// Splits the leaves along the longer extent of their centres where the two halves' perimeters,
// weighted by their counts, cost least; the split keeps each half at least a quarter of the
// leaves, so the tree stays shallow whatever the layout.
int32_t AabbTree::BuildRange(size_t begin, size_t end) {
    const size_t count = end - begin;
    // A single leaf is its own subtree. The caller sets its parent link.
    if (count == 1) return buildLeaves_[begin].second;
    Vec2 clo{INFINITY, INFINITY}, chi{-INFINITY, -INFINITY};
    for (size_t i = begin; i < end; ++i) {
        const Node& n = nodes_[size_t(buildLeaves_[i].second)];
        const Vec2 c = (n.lo + n.hi) * 0.5f;
        clo = Min(clo, c);
        chi = Max(chi, c);
    }
    const bool alongX = chi.x - clo.x >= chi.y - clo.y;
    for (size_t i = begin; i < end; ++i) {
        const Node& n = nodes_[size_t(buildLeaves_[i].second)];
        // Twice the centre, which sorts the same as the centre. Equal keys fall back to the node
        // index, so the order is repeatable.
        buildLeaves_[i].first = alongX ? n.lo.x + n.hi.x : n.lo.y + n.hi.y;
    }
    std::sort(buildLeaves_.begin() + std::ptrdiff_t(begin), buildLeaves_.begin() + std::ptrdiff_t(end));
    // Perimeters of every prefix, then the best split against the suffixes.
    Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (size_t i = 0; i < count; ++i) {
        const Node& n = nodes_[size_t(buildLeaves_[begin + i].second)];
        lo = Min(lo, n.lo);
        hi = Max(hi, n.hi);
        buildPrefix_[begin + i] = Perimeter(lo, hi);
    }
    // k leaves go left and count - k go right. For 10 leaves k runs from 2 to 8; for two leaves
    // only k = 1 is tried. first is at least 1, so neither half is empty and the unsigned k below
    // cannot wrap past zero.
    const size_t first = std::max<size_t>(1, count / 4), last = std::max(first, count - count / 4);
    size_t split = count / 2;
    float best = INFINITY;
    lo = {INFINITY, INFINITY};
    hi = {-INFINITY, -INFINITY};
    // Runs from the back so that lo and hi grow into the box of the right half. Splits above last
    // are not scored, but their leaves must still be added to that box.
    for (size_t k = count - 1; k >= first; --k) {
        const Node& n = nodes_[size_t(buildLeaves_[begin + k].second)];
        lo = Min(lo, n.lo);
        hi = Max(hi, n.hi);
        if (k > last) continue;
        const float cost = buildPrefix_[begin + k - 1] * float(k) + Perimeter(lo, hi) * float(count - k);
        if (cost < best) {
            best = cost;
            split = k;
        }
    }
    // The recursion sorts its part again and overwrites its part of buildPrefix_, which is fine
    // only because the split has been chosen by now.
    const int32_t left = BuildRange(begin, begin + split);
    const int32_t right = BuildRange(begin + split, end);
    const int32_t node = Allocate();
    Node& n = nodes_[size_t(node)];
    n.child1 = left;
    n.child2 = right;
    nodes_[size_t(left)].parent = node;
    nodes_[size_t(right)].parent = node;
    Fit(node);
    return node;
}

// ---------------------------------------------------------------------------------------------
// Walk layout
// ---------------------------------------------------------------------------------------------

void AabbTree::Pack() {
    packedNodes_.clear();
    // A tree that is empty or a single leaf has no inner node to pack, so packedNodes_ stays empty
    // and packedLive_ becomes true.
    if (root_ != kNull && !nodes_[size_t(root_)].IsLeaf()) (void)PackNode(root_);
    packedLive_ = std::all_of(packedNodes_.begin(), packedNodes_.end(),
                              [](const PackedNode& p) { return p.bits[0] != 0 && p.bits[1] != 0; });
    packed_ = true;
}

int32_t AabbTree::PackNode(int32_t node) {
    // The slot is taken before the children are packed, so the root lands at 0 and a node comes
    // before everything below it.
    const int32_t at = int32_t(packedNodes_.size());
    packedNodes_.emplace_back();
    const Node& n = nodes_[size_t(node)];
    const int32_t children[2] = {n.child1, n.child2};
    for (int k = 0; k < 2; ++k) {
        const Node& c = nodes_[size_t(children[k])];
        // An inner child is stored as a byte offset, not an index. A leaf is stored as the
        // complement of its item, so item 0 becomes -1 and item 5 becomes -6, which the sign tells
        // apart from an offset.
        const int32_t next = c.IsLeaf() ? ~int32_t(c.item) : PackNode(children[k]) * int32_t(sizeof(PackedNode));
        PackedNode& p = packedNodes_[size_t(at)];  // the recursion may have moved the array
        p.box.Set(k, c.lo, c.hi);
        p.bits[k] = c.bits;
        p.next[k] = next;
    }
    return at;
}

// ---------------------------------------------------------------------------------------------
// Reads
// ---------------------------------------------------------------------------------------------

float AabbTree::CostRatio() const {
    if (root_ == kNull) return 0;
    float sum = 0;
    // Sums the inner nodes only, the root included: two leaves under one root give 1, and a lone
    // leaf gives 0.
    for (const Node& n : nodes_)
        if (n.height > 0) sum += Perimeter(n.lo, n.hi);
    const Node& r = nodes_[size_t(root_)];
    const float root = Perimeter(r.lo, r.hi);
    // A root box with no extent gives 0 instead of a division by zero.
    return root > 0 ? sum / root : 0;
}

bool AabbTree::IsValid() const {
    if (root_ == kNull) return leafCount_ == 0;
    if (nodes_[size_t(root_)].parent != kNull) return false;
    uint32_t leaves = 0;
    std::vector<int32_t> stack{root_};
    while (!stack.empty()) {
        const int32_t i = stack.back();
        stack.pop_back();
        const Node& n = nodes_[size_t(i)];
        if (n.height < 0) return false;
        if (n.IsLeaf()) {
            if (n.child2 != kNull || n.height != 0) return false;
            ++leaves;
            continue;
        }
        const Node& a = nodes_[size_t(n.child1)];
        const Node& b = nodes_[size_t(n.child2)];
        if (a.parent != i || b.parent != i) return false;
        if (n.height != 1 + std::max(a.height, b.height)) return false;
        if (n.bits != (a.bits | b.bits)) return false;
        // Exact comparison is right here, because Min and Max pick existing values and never
        // round.
        if (!(n.lo == Min(a.lo, b.lo)) || !(n.hi == Max(a.hi, b.hi))) return false;
        stack.push_back(n.child1);
        stack.push_back(n.child2);
    }
    // Catches leaves that were counted but can no longer be reached from the root.
    return leaves == leafCount_;
}

} // namespace engine
