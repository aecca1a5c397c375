#include "engine/physics2d/World2D.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Finite of every value at once: x - x is 0 for a finite x and NaN for an infinite or NaN one.
[[gnu::always_inline]] inline bool AllFinite(Vec2 a, Vec2 b, Vec2 c, float d, float e) {
#if defined(__SSE2__)
    const __m128 u = _mm_setr_ps(a.x, a.y, b.x, b.y), v = _mm_setr_ps(c.x, c.y, d, e);
    const __m128 z = _mm_add_ps(_mm_sub_ps(u, u), _mm_sub_ps(v, v));
    return _mm_movemask_ps(_mm_cmpeq_ps(z, _mm_setzero_ps())) == 15;
#else
    return Finite(a) && Finite(b) && Finite(c) && std::isfinite(d) && std::isfinite(e);
#endif
}

// Tag versions are drawn from one clock for every world, so two worlds never share a value.
uint64_t NextTagsVersion() {
    static std::atomic<uint64_t> clock{0};
    return clock.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Grow(Vec2& lo, Vec2& hi, Vec2 p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
}

// The ray in a map's space: Affine2's TransformPoint of the origin and TransformVector of the
// direction, both at once in SSE with the same products and sums in the same order (the
// direction's sum gets -0, which leaves every float as it is).
[[gnu::always_inline]] inline Ray2 LocalRay(const Affine2& m, const Ray2& ray) {
#if defined(__SSE2__)
    static_assert(sizeof(Affine2) == 6 * sizeof(float) && sizeof(Ray2) == 5 * sizeof(float));
    const __m128 cols = _mm_loadu_ps(&m.col0.x);  // col0.x, col0.y, col1.x, col1.y
    const __m128 t = _mm_loadl_pi(_mm_set1_ps(-0.0f), reinterpret_cast<const __m64*>(&m.translation.x));
    const __m128 x = _mm_setr_ps(ray.origin.x, ray.origin.x, ray.dir.x, ray.dir.x);
    const __m128 y = _mm_setr_ps(ray.origin.y, ray.origin.y, ray.dir.y, ray.dir.y);
    const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_movelh_ps(cols, cols), x), _mm_mul_ps(_mm_movehl_ps(cols, cols), y)), t);
    float v[4];
    _mm_storeu_ps(v, sum);
    return {{v[0], v[1]}, {v[2], v[3]}, ray.maxT};
#else
    return {m.TransformPoint(ray.origin), m.TransformVector(ray.dir), ray.maxT};
#endif
}

// Unit ray from a caller's input, or none for degenerate input. Inlined: a beam pays it on
// every cast, and as a call it costs as much again as its checks.
[[gnu::always_inline]] inline std::optional<Ray2> MakeRay(Vec2 origin, Vec2 dir, float maxDistance) {
    if (!Finite(origin) || !Finite(dir) || std::isnan(maxDistance) || maxDistance < 0) return std::nullopt;
    const float len = dir.Length();
    if (!(len > 1e-12f) || !std::isfinite(len)) return std::nullopt;
    return Ray2{origin, dir / len, std::min(maxDistance, kMaxCastDistance)};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Refusals
// ---------------------------------------------------------------------------------------------

namespace {

Refusal<ColliderError> Refused(ColliderRefusal kind, std::string detail = {}) {
    return Refuse(ColliderError{kind, std::move(detail)});
}

// Why a value cannot be a collider's shape, layer or world map; none when it can.
std::optional<Refusal<ColliderError>> ShapeRefusal(const Shape2D& shape) {
    std::string_view fault = ShapeError(shape);
    if (fault.empty()) return std::nullopt;
    return Refused(ColliderRefusal::UnusableShape, std::string(fault));
}
std::optional<Refusal<ColliderError>> LayerRefusal(int layer) {
    if (layer >= 0 && layer < kLayerCount) return std::nullopt;
    return Refused(ColliderRefusal::LayerOutOfRange, std::to_string(layer));
}
std::optional<Refusal<ColliderError>> MapRefusal(const Affine2& world) {
    if (world.IsInvertible()) return std::nullopt;
    return Refused(ColliderRefusal::NotInvertible);
}

} // namespace

std::string ColliderError::Describe() const {
    switch (kind) {
    case ColliderRefusal::StaleHandle: return "stale handle";
    case ColliderRefusal::UnusableShape: return "unusable shape: " + detail;
    case ColliderRefusal::LayerOutOfRange: return "layer " + detail + " is outside 0.." + std::to_string(kLayerCount - 1);
    case ColliderRefusal::NotInvertible: return "world map cannot be inverted (a zero or non-finite scale)";
    }
    return "unknown refusal";
}

// ---------------------------------------------------------------------------------------------
// Colliders
// ---------------------------------------------------------------------------------------------

Result<ColliderHandle, ColliderError> World2D::Add(ColliderDesc desc) {
    if (auto refused = ShapeRefusal(desc.shape)) return *refused;
    if (auto refused = LayerRefusal(desc.layer)) return *refused;
    if (auto refused = MapRefusal(desc.world)) return *refused;
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.live = true;
    s.collider = Collider{};
    s.collider.desc = std::move(desc);
    s.collider.sequence = nextSequence_++;
    s.collider.layerBit = LayerBit(s.collider.desc.layer);
    BuildShape(s.collider);
    Bake(s.collider);
    s.collider.leaf = tree_.Insert(s.collider.lo, s.collider.hi, QueryBits(s.collider), index);
    ++live_;
    tagsVersion_ = NextTagsVersion();
    return ColliderHandle{index, s.generation};
}

Result<void, ColliderError> World2D::Remove(ColliderHandle h) {
    if (!Find(h)) return Refused(ColliderRefusal::StaleHandle);
    Slot& s = slots_[h.index];
    tree_.Remove(s.collider.leaf);
    s.live = false;
    s.collider = Collider{};
    ++s.generation;
    freeSlots_.push_back(h.index);
    --live_;
    tagsVersion_ = NextTagsVersion();
    return {};
}

bool World2D::Contains(ColliderHandle h) const { return Find(h) != nullptr; }

void World2D::Clear() {
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].live) (void)Remove({i, slots_[i].generation});  // live: never refused
    pending_.clear();
    tree_.Clear();
}

World2D::Collider* World2D::Find(ColliderHandle h) {
    if (h.index >= slots_.size()) return nullptr;
    Slot& s = slots_[h.index];
    return s.live && s.generation == h.generation ? &s.collider : nullptr;
}

const World2D::Collider* World2D::Find(ColliderHandle h) const {
    return const_cast<World2D*>(this)->Find(h);
}

// ---------------------------------------------------------------------------------------------
// Changes
// ---------------------------------------------------------------------------------------------

Result<void, ColliderError> World2D::SetEnabled(ColliderHandle h, bool enabled) {
    Collider* c = Find(h);
    if (!c) return Refused(ColliderRefusal::StaleHandle);
    c->desc.enabled = enabled;
    tree_.SetBits(c->leaf, QueryBits(*c));
    return {};
}

Result<void, ColliderError> World2D::SetLayer(ColliderHandle h, int layer) {
    Collider* c = Find(h);
    if (!c) return Refused(ColliderRefusal::StaleHandle);
    if (auto refused = LayerRefusal(layer)) return *refused;
    c->desc.layer = layer;
    c->layerBit = LayerBit(layer);
    tree_.SetBits(c->leaf, QueryBits(*c));
    return {};
}

Result<void, ColliderError> World2D::SetTag(ColliderHandle h, std::string tag) {
    Collider* c = Find(h);
    if (!c) return Refused(ColliderRefusal::StaleHandle);
    c->desc.tag = std::move(tag);
    tagsVersion_ = NextTagsVersion();
    return {};
}

Result<void, ColliderError> World2D::SetTrigger(ColliderHandle h, bool isTrigger) {
    Collider* c = Find(h);
    if (!c) return Refused(ColliderRefusal::StaleHandle);
    c->desc.isTrigger = isTrigger;
    return {};
}

Result<void, ColliderError> World2D::SetPose(ColliderHandle h, const Affine2& world) {
    if (!Find(h)) return Refused(ColliderRefusal::StaleHandle);
    if (auto refused = MapRefusal(world)) return *refused;
    pending_.push_back({h, world});
    return {};
}

Result<void, ColliderError> World2D::SetShape(ColliderHandle h, Shape2D shape) {
    Collider* c = Find(h);
    if (!c) return Refused(ColliderRefusal::StaleHandle);
    if (auto refused = ShapeRefusal(shape)) return *refused;
    c->desc.shape = std::move(shape);
    BuildShape(*c);
    Bake(*c);
    tree_.Move(c->leaf, c->lo, c->hi);
    return {};
}

namespace {
bool SameMap(const Affine2& a, const Affine2& b) {
    return a.col0 == b.col0 && a.col1 == b.col1 && a.translation == b.translation;
}
} // namespace

void World2D::Sync() {
    // Later poses of the same collider win; a collider removed meanwhile is skipped. A pose equal
    // to the baked one changes nothing (the tracer pushes every pose each traced frame).
    moved_.clear();
    for (const PendingPose& p : pending_)
        if (Collider* c = Find(p.handle); c && !SameMap(c->desc.world, p.world)) {
            c->desc.world = p.world;
            if (!c->poseChanged) moved_.push_back(p.handle.index);
            c->poseChanged = true;
        }
    pending_.clear();
    for (uint32_t i : moved_) {
        Collider& c = slots_[i].collider;
        c.poseChanged = false;
        Bake(c);
    }
    // The broad phase follows. When most of it changed since it was built (a level loaded), one
    // build over every box costs less than fixing it up and walks better. A few moved pieces (a
    // drag) are taken out and put back; many (a platform, the board turned) are refitted in
    // place, and the tree is built afresh once refitting has made it a quarter dearer to walk.
    if (2 * size_t(tree_.ChangesSinceBuild()) > live_) {
        for (uint32_t i : moved_) tree_.SetBoxForRebuild(slots_[i].collider.leaf, slots_[i].collider.lo, slots_[i].collider.hi);
        tree_.Rebuild();
    } else if (moved_.size() <= std::max<size_t>(2, live_ / 16)) {
        for (uint32_t i : moved_) tree_.Move(slots_[i].collider.leaf, slots_[i].collider.lo, slots_[i].collider.hi);
    } else {
        for (uint32_t i : moved_) tree_.Refit(slots_[i].collider.leaf, slots_[i].collider.lo, slots_[i].collider.hi);
        if (tree_.CostRatio() > 1.25f * tree_.BuiltCostRatio()) tree_.Rebuild();
    }
    // The frame's casts follow: lay the tree out for them when anything changed.
    if (!tree_.IsPacked()) tree_.Pack();
}

// ---------------------------------------------------------------------------------------------
// Baking local shapes into world geometry
// ---------------------------------------------------------------------------------------------

void World2D::BuildShape(Collider& c) {
    c.tree = SegmentTree{};
    if (auto* ch = std::get_if<ChainShape>(&c.desc.shape)) c.tree.Build(ch->points, ch->closed);
}

void World2D::Bake(Collider& c) {
    const Affine2& m = c.desc.world;
    c.inverse = m.Inverse();
    c.polygon.clear();
    if (auto* circle = std::get_if<CircleShape>(&c.desc.shape)) {
        c.center = m.TransformPoint(circle->center);
        c.radius = circle->radius * m.MaxAxisScale();
        c.lo = c.center - Vec2{c.radius, c.radius};
        c.hi = c.center + Vec2{c.radius, c.radius};
        return;
    }
    if (auto* poly = std::get_if<PolygonShape>(&c.desc.shape)) {
        for (Vec2 p : poly->points) c.polygon.push_back(m.TransformPoint(p));
        double area2 = 0;
        for (size_t i = 0; i < c.polygon.size(); ++i)
            area2 += Cross(c.polygon[i], c.polygon[(i + 1) % c.polygon.size()]);
        if (area2 < 0) std::reverse(c.polygon.begin(), c.polygon.end());
        c.lo = c.hi = c.polygon[0];
        for (Vec2 p : c.polygon) Grow(c.lo, c.hi, p);
        return;
    }
    // Chain: world bounds from the four corners of the local bounds.
    const Vec2 lo = c.tree.Lo(), hi = c.tree.Hi();
    c.lo = c.hi = m.TransformPoint(lo);
    for (Vec2 p : {Vec2{hi.x, lo.y}, hi, Vec2{lo.x, hi.y}}) Grow(c.lo, c.hi, m.TransformPoint(p));
}

// ---------------------------------------------------------------------------------------------
// Reads
// ---------------------------------------------------------------------------------------------

std::optional<ColliderInfo> World2D::Info(ColliderHandle h) const {
    const Collider* c = Find(h);
    if (!c) return std::nullopt;
    return ColliderInfo{c->desc.layer, c->desc.tag, c->desc.enabled, c->desc.isTrigger,
                        c->desc.ownerId, c->desc.userData, c->lo, c->hi};
}

bool World2D::CompareTag(ColliderHandle h, std::string_view tag) const {
    const Collider* c = Find(h);
    return c && c->desc.tag == tag;
}

// ---------------------------------------------------------------------------------------------
// Narrow phase per collider
// ---------------------------------------------------------------------------------------------

bool World2D::Passes(const Collider& c, ColliderHandle h, const QueryFilter& f) const {
    if (!c.desc.enabled || (f.mask & LayerBit(c.desc.layer)) == 0) return false;
    return PassesInWalk(c, h, f);
}

bool World2D::PassesInWalk(const Collider& c, ColliderHandle h, const QueryFilter& f) {
    if (h == f.ignore) return false;
    if (f.ignoreOwner != 0 && c.desc.ownerId == f.ignoreOwner) return false;
    return f.hitTriggers || !c.desc.isTrigger;
}

// Inlined into the walks: it runs for every leaf a cast reaches.
[[gnu::always_inline]] inline bool World2D::CastOne(const Collider& c, const Ray2& ray, const QueryFilter& f, ShapeHit& out) {
    if (std::holds_alternative<ChainShape>(c.desc.shape)) {
        // Cast in local space: an affine map keeps the ray parameter, so t stays a world distance.
        auto hit = c.tree.Cast(LocalRay(c.inverse, ray));
        if (!hit) return false;
        const Vec2 edge = c.desc.world.TransformVector(c.tree.EdgeEnd(hit->edge) - c.tree.EdgeStart(hit->edge));
        Vec2 n = Vec2{edge.y, -edge.x}.Normalized();
        if (Dot(n, ray.dir) > 0) n = -n;
        out = {hit->t, n};
        return true;
    }
    if (f.reportStartInside && ContainsPoint(c, ray.origin)) {
        out = {0, -ray.dir};
        return true;
    }
    std::optional<ShapeHit> hit;
    if (std::holds_alternative<CircleShape>(c.desc.shape)) hit = RayCircle(ray, c.center, c.radius);
    else hit = RayConvex(ray, c.polygon);
    if (!hit) return false;
    out = *hit;
    return true;
}

bool World2D::ContainsPoint(const Collider& c, Vec2 p) {
    if (p.x < c.lo.x || p.x > c.hi.x || p.y < c.lo.y || p.y > c.hi.y) return false;
    if (std::holds_alternative<CircleShape>(c.desc.shape)) return CircleContains(c.center, c.radius, p);
    if (std::holds_alternative<PolygonShape>(c.desc.shape)) return ConvexContains(c.polygon, p);
    const auto& chain = std::get<ChainShape>(c.desc.shape);
    return chain.closed && (c.tree.CrossingsToRight(c.inverse.TransformPoint(p)) % 2) == 1;
}

RaycastHit2D World2D::MakeHit(const Collider& c, ColliderHandle h, const Ray2& ray, const ShapeHit& sh, float length) const {
    RaycastHit2D r;
    r.collider = h;
    r.point = ray.origin + ray.dir * sh.t;
    r.normal = sh.normal;
    r.distance = sh.t;
    r.fraction = length > 0 ? sh.t / length : 0;
    r.ownerId = c.desc.ownerId;
    r.userData = c.desc.userData;
    return r;
}

uint32_t World2D::QueryBits(const Collider& c) { return c.desc.enabled ? c.layerBit : 0u; }

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

RaycastHit2D World2D::Raycast(Vec2 origin, Vec2 dir, float maxDistance, const QueryFilter& filter) const {
    auto ray = MakeRay(origin, dir, maxDistance);
    if (!ray) return {};
    RaycastHit2D best;
    uint64_t bestSequence = 0;
    Ray2 r = *ray;  // its bound falls to the best hit so far
    tree_.Raycast(*ray, filter.mask, [&](uint32_t index, float) {
        const Slot& s = slots_[index];
        const ColliderHandle h{index, s.generation};
        if (!PassesInWalk(s.collider, h, filter)) return r.maxT;
        ShapeHit sh;
        // A tie goes to the earlier-added collider.
        if (CastOne(s.collider, r, filter, sh) &&
            (!best || sh.t < best.distance || (sh.t == best.distance && s.collider.sequence < bestSequence))) {
            best = MakeHit(s.collider, h, *ray, sh, ray->maxT);
            bestSequence = s.collider.sequence;
            r.maxT = sh.t;
        }
        return r.maxT;
    });
    return best;
}

RaycastHit2D World2D::RaycastGathering(Vec2 from, float offset, Vec2 dir, float maxDistance, const QueryFilter& filter,
                                       uint32_t alongMask, std::vector<ColliderHandle>& along) const {
    RaycastHit2D best;  // the one result object, built in the caller's place
    along.clear();
    // The beam's origin exactly as a caller would place it.
    const Vec2 origin{from.x + dir.x * offset, from.y + dir.y * offset};
    // MakeRay's refusals and the start's and offset's, tested together. A finite direction's
    // length is never NaN; an infinite one is refused with the rest.
    const float len = dir.Length();
    if (!AllFinite(from, dir, origin, offset, len) || !(offset >= 0) || !(maxDistance >= 0) || !(len > 1e-12f)) return best;
    const Ray2 ray{origin, dir / len, std::min(maxDistance, kMaxCastDistance)};
    // The walk runs from `from`, so its distances exceed the beam's by about offset; its bound
    // keeps a little slack over best + offset so that rounding never drops a box either side needs.
    const Ray2 walk{from, ray.dir, ray.maxT + offset};
    auto boundFor = [offset](float t) { return (t + offset) * (1 + 1e-5f) + 1e-5f; };
    // The best hit so far as the shape test gave it; the full hit is made once, for the winner.
    const Collider* winner = nullptr;
    uint32_t winnerIndex = 0;
    ShapeHit won;
    Ray2 r = ray;
    float bound = walk.maxT;
    // Inlined: a call per leaf would spill the walk's registers and reload every capture.
    tree_.Raycast(walk, filter.mask | alongMask, [&](uint32_t index, float) __attribute__((always_inline)) {
        const Slot& s = slots_[index];
        const Collider& c = s.collider;
        const ColliderHandle h{index, s.generation};
        if (c.layerBit & alongMask) along.push_back(h);
        if ((c.layerBit & filter.mask) == 0 || !PassesInWalk(c, h, filter)) return bound;
        ShapeHit sh;
        // A tie goes to the earlier-added collider.
        if (CastOne(c, r, filter, sh) && (!winner || sh.t < won.t || (sh.t == won.t && c.sequence < winner->sequence))) {
            winner = &c;
            winnerIndex = index;
            won = sh;
            r.maxT = sh.t;
            bound = std::min(walk.maxT, boundFor(sh.t));
        }
        return bound;
    });
    if (winner) best = MakeHit(*winner, {winnerIndex, slots_[winnerIndex].generation}, ray, won, ray.maxT);
    return best;
}

RaycastHit2D World2D::LinecastOne(ColliderHandle h, Vec2 from, Vec2 to, const QueryFilter& filter) const {
    const Collider* c = Find(h);
    if (!c || !Passes(*c, h, filter)) return {};
    auto ray = MakeRay(from, to - from, Distance(from, to));
    if (!ray) return {};
    // The box test first, as a walk of the tree makes it, so the answer is LinecastAll's.
    ShapeHit sh;
    if (RaySlabs(*ray).Entry(c->lo, c->hi, ray->maxT) < 0 || !CastOne(*c, *ray, filter, sh)) return {};
    return MakeHit(*c, h, *ray, sh, ray->maxT);
}

void World2D::CastAll(const Ray2& ray, const QueryFilter& f, std::vector<RaycastHit2D>& out) const {
    tree_.Raycast(ray, f.mask, [&](uint32_t index, float) {
        const Slot& s = slots_[index];
        const ColliderHandle h{index, s.generation};
        ShapeHit sh;
        if (PassesInWalk(s.collider, h, f) && CastOne(s.collider, ray, f, sh)) out.push_back(MakeHit(s.collider, h, ray, sh, ray.maxT));
        return ray.maxT;
    });
    // By distance, then in add order.
    std::sort(out.begin(), out.end(), [this](const RaycastHit2D& a, const RaycastHit2D& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return slots_[a.collider.index].collider.sequence < slots_[b.collider.index].collider.sequence;
    });
}

std::vector<RaycastHit2D> World2D::RaycastAll(Vec2 origin, Vec2 dir, float maxDistance, const QueryFilter& filter) const {
    std::vector<RaycastHit2D> hits;
    if (auto ray = MakeRay(origin, dir, maxDistance)) CastAll(*ray, filter, hits);
    return hits;
}

RaycastHit2D World2D::Linecast(Vec2 from, Vec2 to, const QueryFilter& filter) const {
    return Raycast(from, to - from, Distance(from, to), filter);
}

std::vector<RaycastHit2D> World2D::LinecastAll(Vec2 from, Vec2 to, const QueryFilter& filter) const {
    return RaycastAll(from, to - from, Distance(from, to), filter);
}

void World2D::LinecastAll(Vec2 from, Vec2 to, const QueryFilter& filter, std::vector<RaycastHit2D>& out) const {
    out.clear();
    if (auto ray = MakeRay(from, to - from, Distance(from, to))) CastAll(*ray, filter, out);
}

std::vector<std::pair<uint64_t, ColliderHandle>> World2D::Overlaps(Vec2 p, const QueryFilter& f, bool firstOnly) const {
    std::vector<std::pair<uint64_t, ColliderHandle>> found;
    if (!Finite(p)) return found;
    tree_.QueryPoint(p, f.mask, [&](uint32_t index) {
        const Slot& s = slots_[index];
        const ColliderHandle h{index, s.generation};
        if (!Passes(s.collider, h, f) || !ContainsPoint(s.collider, p)) return;
        if (firstOnly && !found.empty()) {
            if (s.collider.sequence < found[0].first) found[0] = {s.collider.sequence, h};
            return;
        }
        found.push_back({s.collider.sequence, h});
    });
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
}

std::vector<ColliderHandle> World2D::OverlapPointAll(Vec2 p, const QueryFilter& filter) const {
    std::vector<ColliderHandle> out;
    for (const auto& [sequence, h] : Overlaps(p, filter, false)) out.push_back(h);
    return out;
}

ColliderHandle World2D::OverlapPoint(Vec2 p, const QueryFilter& filter) const {
    auto found = Overlaps(p, filter, true);
    return found.empty() ? ColliderHandle{} : found[0].second;
}

bool World2D::AnyEnabledOn(uint32_t mask) const { return (tree_.RootBits() & mask) != 0; }

} // namespace engine
