// World2D.h: a set of colliders in the level plane and the queries the beam tracer and the
// pickers run against them. Not a physics engine: no bodies, contacts or callbacks.
//
// Usage:
//   World2D world;
//   ColliderHandle h = world.Add({.shape = CircleShape{{0, 0}, 0.5f}, .layer = NameToLayer("Wall"),
//                                 .world = Affine2::FromPose({{3, 0}})});
//   RaycastHit2D hit = world.Raycast({0, 0}, {1, 0}, 100, LayerMask("Wall", "Glass"));
//   if (hit) { ... hit.point, hit.normal, hit.distance, hit.collider ... }
//
// Rules:
// - Poses: SetPose stores a collider's world map; queries see it after the next Sync() (one
//   sync per traced frame). Add places a collider at once.
// - Solid shapes (circles, polygons) are hit from outside only. A cast whose origin lies inside
//   or on one ignores it entirely, unless the filter asks for reportStartInside: then the shape
//   is reported at distance 0 with the point at the origin and the normal against the ray.
// - Chains are hit on every edge from both sides; a cast from inside a glass outline hits it.
// - Normals are unit length and face the side the ray came from.
// - Ray lengths are finite: an infinite or huge maxDistance is cut to kMaxCastDistance. A zero
//   or non-finite direction, a non-finite origin or a negative or NaN length give no hit.
// - Disabled colliders, colliders off the mask and the filter's ignored collider or owner are
//   never reported. Queries are const and safe to run from several threads between writes.
// - Refusals carry their reason: Add gives the handle or a ColliderError, every change gives
//   success or a ColliderError (a stale handle included, which is never an error of the world:
//   the caller decides whether it is a bug).
// - Ties: of two hits at the same distance the earlier-added collider wins; lists of hits at
//   the same distance, and lists of point overlaps, are in add order.
//
// Cost: the colliders' world boxes sit in a bounding-volume tree (AabbTree.h) whose nodes also
// carry the layers below them, so a cast walks the boxes along its ray nearest first, stops
// where its best hit so far lies, and never looks into a subtree off its mask or made only of
// disabled colliders. A cast therefore costs about the tree's depth plus the shapes near its
// ray, not the number of colliders. Add, Remove, SetShape and the changes of layer or enabled
// flag update the tree at once; Sync touches only the colliders whose pose changed (moved one
// by one when few, refitted in place when many) and builds the tree afresh when more than half
// of it changed since it was last built or refitting has made it a quarter dearer to walk.
#pragma once

#include "engine/core/Result.h"
#include "engine/physics2d/AabbTree.h"
#include "engine/physics2d/PhysicsLayers.h"
#include "engine/physics2d/SegmentTree.h"
#include "engine/physics2d/Shapes2D.h"
#include "engine/physics2d/Transform2D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Longest distance a cast looks along its ray.
inline constexpr float kMaxCastDistance = 1.0e5f;

// Stable identity of a collider; a removed collider's handle never matches a later one.
struct ColliderHandle {
    uint32_t index = UINT32_MAX;    // slot in the world
    uint32_t generation = 0;        // slot reuse counter

    // True for a handle that was ever returned by Add (it may have been removed since).
    bool IsValid() const { return index != UINT32_MAX; }
    bool operator==(const ColliderHandle&) const = default;
};

// Why the world refused a collider or a change.
enum class ColliderRefusal {
    StaleHandle,      // the handle names no live collider (removed, cleared, or never added)
    UnusableShape,    // ShapeError names the fault
    LayerOutOfRange,  // not in 0..31
    NotInvertible,    // the world map cannot be inverted (a zero or non-finite scale)
};

struct ColliderError {
    ColliderRefusal kind = ColliderRefusal::StaleHandle;  // the reason
    std::string detail;                                   // the shape's fault, or the layer given

    // One line for a log: "stale handle", "unusable shape: <fault>", "layer 40 is outside 0..31",
    // "world map cannot be inverted (a zero or non-finite scale)".
    std::string Describe() const;
};

// Everything a collider is made from.
struct ColliderDesc {
    Shape2D shape = CircleShape{};  // local-space shape
    int layer = 0;                  // 0..31
    std::string tag;                // e.g. "wall"
    bool enabled = true;            // disabled colliders are invisible to queries
    bool isTrigger = false;         // skipped by queries whose filter has hitTriggers off
    uint64_t ownerId = 0;           // id of the owning object (0 = none)
    void* userData = nullptr;       // owner pointer, handed back in hits
    Affine2 world;                  // world map of the local shape
};

// Which colliders a query sees.
struct QueryFilter {
    uint32_t mask = kAllLayers;     // layers to test
    ColliderHandle ignore;          // one collider left out of this query
    uint64_t ignoreOwner = 0;       // every collider of this owner left out (0 = none)
    bool hitTriggers = true;        // whether trigger colliders count
    bool reportStartInside = false; // solid shapes around the origin reported at distance 0
};

// Result of a cast; false when nothing was hit.
struct RaycastHit2D {
    ColliderHandle collider;        // invalid when there is no hit
    Vec2 point;                     // world hit point
    Vec2 normal;                    // unit, facing the side the ray came from
    float distance = 0;             // from the origin along the ray
    float fraction = 0;             // distance / the cast's (finite) length
    uint64_t ownerId = 0;           // the collider's owner id
    void* userData = nullptr;       // the collider's owner pointer

    explicit operator bool() const { return collider.IsValid(); }
};

// Read-only view of a collider.
struct ColliderInfo {
    int layer = 0;
    std::string tag;                // the collider's tag
    bool enabled = true;
    bool isTrigger = false;
    uint64_t ownerId = 0;
    void* userData = nullptr;
    Vec2 boundsLo, boundsHi;        // world bounds as of the last sync
};

class World2D {
public:
    // --- colliders ------------------------------------------------------------------------
    // Adds a collider placed at desc.world; refused (in this order of checks) when the shape is
    // unusable (ShapeError), the layer is out of range or the map cannot be inverted.
    Result<ColliderHandle, ColliderError> Add(ColliderDesc desc);
    // Removes a collider; refused for a stale or invalid handle.
    Result<void, ColliderError> Remove(ColliderHandle h);
    // True while the handle names a live collider.
    bool Contains(ColliderHandle h) const;
    // Number of live colliders.
    size_t Count() const { return live_; }
    // Removes every collider (handles given out so far become stale).
    void Clear();

    // --- changes (refused for a stale handle or a value the world cannot take) ---------
    Result<void, ColliderError> SetEnabled(ColliderHandle h, bool enabled);
    Result<void, ColliderError> SetLayer(ColliderHandle h, int layer);
    Result<void, ColliderError> SetTag(ColliderHandle h, std::string tag);
    Result<void, ColliderError> SetTrigger(ColliderHandle h, bool isTrigger);
    // Stores a new world map, applied at the next Sync(); refused when not invertible.
    Result<void, ColliderError> SetPose(ColliderHandle h, const Affine2& world);
    // Same from a pose without a parent.
    Result<void, ColliderError> SetPose(ColliderHandle h, const Pose2D& pose) { return SetPose(h, Affine2::FromPose(pose)); }
    // Replaces the local shape, applied at once; refused when unusable.
    Result<void, ColliderError> SetShape(ColliderHandle h, Shape2D shape);
    // Bakes every pose stored since the last sync into world geometry.
    void Sync();
    // Number of poses waiting for Sync().
    size_t PendingPoses() const { return pending_.size(); }

    // --- reads ----------------------------------------------------------------------------
    // The collider's settings, or none for a stale handle.
    std::optional<ColliderInfo> Info(ColliderHandle h) const;
    // True when the collider is live and carries this tag.
    bool CompareTag(ColliderHandle h, std::string_view tag) const;
    // Changes whenever a collider is added or removed or its tag set: CompareTag's answers
    // stay the same while it holds. No two worlds ever show the same value.
    uint64_t TagsVersion() const { return tagsVersion_; }

    // --- queries --------------------------------------------------------------------------
    // Closest hit along origin + dir * t, 0 <= t <= maxDistance (dir need not be unit).
    RaycastHit2D Raycast(Vec2 origin, Vec2 dir, float maxDistance, const QueryFilter& filter = {}) const;
    // Same with a mask and one collider left out.
    RaycastHit2D Raycast(Vec2 origin, Vec2 dir, float maxDistance, uint32_t mask, ColliderHandle ignore = {}) const {
        return Raycast(origin, dir, maxDistance, QueryFilter{.mask = mask, .ignore = ignore});
    }
    // Every collider along the ray, each once at its nearest hit, sorted by distance.
    std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 dir, float maxDistance, const QueryFilter& filter = {}) const;
    // Closest hit on the segment from -> to.
    RaycastHit2D Linecast(Vec2 from, Vec2 to, const QueryFilter& filter = {}) const;
    // Every collider on the segment from -> to, each once, sorted by distance.
    std::vector<RaycastHit2D> LinecastAll(Vec2 from, Vec2 to, const QueryFilter& filter = {}) const;
    // Same into the caller's list (emptied first), so a caller that casts often keeps one list.
    void LinecastAll(Vec2 from, Vec2 to, const QueryFilter& filter, std::vector<RaycastHit2D>& out) const;
    // A beam's cast and its segment's query in one walk. The hit is Raycast's from
    // `from + dir * offset` (offset >= 0, small: a beam starts a hair past its origin). Besides,
    // every enabled collider on `alongMask` whose box the ray from `from` reaches before that
    // hit goes into `along` (emptied first), untested and in no order: LinecastAll from `from`
    // to the hit point, on those layers, can only find colliders in that list (test each with
    // LinecastOne). With no hit, `along` holds those the whole ray reaches.
    RaycastHit2D RaycastGathering(Vec2 from, float offset, Vec2 dir, float maxDistance, const QueryFilter& filter,
                                  uint32_t alongMask, std::vector<ColliderHandle>& along) const;
    // The hit of one collider by the segment from -> to, as LinecastAll reports it; none for a
    // stale handle, a collider the filter leaves out, or a miss.
    RaycastHit2D LinecastOne(ColliderHandle h, Vec2 from, Vec2 to, const QueryFilter& filter = {}) const;
    // Every collider containing p (solid shapes and the inside of closed chains), in add order.
    std::vector<ColliderHandle> OverlapPointAll(Vec2 p, const QueryFilter& filter = {}) const;
    // First collider containing p in add order, or an invalid handle.
    ColliderHandle OverlapPoint(Vec2 p, const QueryFilter& filter = {}) const;
    // True when an enabled collider sits on one of the mask's layers (a query that cannot find
    // anything may be skipped).
    bool AnyEnabledOn(uint32_t mask) const;

    // --- broad phase (tests and benchmarks) --------------------------------------------------
    // The tree over the colliders' boxes.
    const AabbTree& Tree() const { return tree_; }

private:
    struct Collider {
        ColliderDesc desc;              // settings and local shape
        Affine2 inverse;                // world to local (chains)
        Vec2 lo, hi;                    // world bounds
        Vec2 center;                    // world circle centre
        float radius = 0;               // world circle radius
        std::vector<Vec2> polygon;      // world polygon, counter-clockwise
        SegmentTree tree;               // local edges (chains)
        uint64_t sequence = 0;          // add order (ties and list order)
        uint32_t layerBit = 0;          // LayerBit(desc.layer), read by every walk that reaches the leaf
        int32_t leaf = AabbTree::kNull; // the collider's leaf in the broad phase
        bool poseChanged = false;       // a pending pose differs from the baked one (Sync)
    };
    struct Slot {
        uint32_t generation = 0;
        bool live = false;
        Collider collider;
    };
    struct PendingPose {
        ColliderHandle handle;
        Affine2 world;
    };

    Collider* Find(ColliderHandle h);
    const Collider* Find(ColliderHandle h) const;
    bool Passes(const Collider& c, ColliderHandle h, const QueryFilter& f) const;
    // Passes for a leaf a walk on the filter's mask reached: its tree bits already say it is
    // enabled and on the mask, so only the filter's other rules are left.
    static bool PassesInWalk(const Collider& c, ColliderHandle h, const QueryFilter& f);
    static void BuildShape(Collider& c);
    static void Bake(Collider& c);
    static bool CastOne(const Collider& c, const Ray2& ray, const QueryFilter& f, ShapeHit& out);
    static bool ContainsPoint(const Collider& c, Vec2 p);
    RaycastHit2D MakeHit(const Collider& c, ColliderHandle h, const Ray2& ray, const ShapeHit& sh, float length) const;
    static uint32_t QueryBits(const Collider& c);
    void CastAll(const Ray2& ray, const QueryFilter& f, std::vector<RaycastHit2D>& out) const;
    std::vector<std::pair<uint64_t, ColliderHandle>> Overlaps(Vec2 p, const QueryFilter& f, bool firstOnly) const;

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<PendingPose> pending_;
    std::vector<uint32_t> moved_;        // slots whose pose changed in this Sync (kept for its capacity)
    AabbTree tree_;                      // broad phase over the live colliders' boxes
    uint64_t nextSequence_ = 0;          // add order of the next collider
    uint64_t tagsVersion_ = 0;           // see TagsVersion
    size_t live_ = 0;
};

} // namespace engine
