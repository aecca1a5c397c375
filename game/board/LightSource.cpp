#include "game/board/LightSource.h"

#include "game/board/Collider2D.h"
#include "game/board/Config.h"
#include "game/board/Glass.h"
#include "game/board/LightAffectors.h"
#include "game/board/LightCollector.h"
#include "game/board/SortedIds.h"
#include "game/geometry/BeamOptics.h"
#include "game/geometry/GeometryUtils.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics2d/PhysicsLayers.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace Solvane {

using engine::Vec2;
using engine::Vec3;

// ---------------------------------------------------------------------------------------------
// Dirty mark
// ---------------------------------------------------------------------------------------------

namespace {
constexpr int64_t kNeverDirty = std::numeric_limits<int64_t>::min() / 2;

Vec2 Normalized(Vec2 v) {
    // hypot's own value for finite input (the squares and their sum are exact or rounded once in
    // double, then the root), without the call.
    float len = static_cast<float>(std::sqrt(double(v.x) * v.x + double(v.y) * v.y));
    return len > 0 ? Vec2{v.x / len, v.y / len} : Vec2{0, 1};
}
Vec3 At(Vec2 p, float z) { return {p.x, p.y, z}; }

} // namespace

bool LightSource::force_dirty = false;
int64_t LightSource::dirty_frame = kNeverDirty;
std::function<void(engine::SceneObject&)> LightSource::OnContact;

void LightSource::SetDirty() { dirty_frame = engine::Time::FrameCount(); }
bool LightSource::IsDirty() { return dirty_frame + 2 >= engine::Time::FrameCount(); }
void LightSource::ResetDirty() {
    dirty_frame = kNeverDirty;
    force_dirty = false;
}

// Sorted lists: an object's first strike in a trace gets the spark rule, its first strike since
// it was last dark the contact notice.
inline void LightSource::Struck(HitTarget& target, Vec2 h, Vec2 nrm, float intensity) {
    if (target.struckIn != trace_) StruckFirst(target, h, nrm, intensity);
}

void LightSource::StruckFirst(HitTarget& target, Vec2 h, Vec2 nrm, float intensity) {
    target.struckIn = trace_;
    // Copied: the spark rule may make an object, which empties the target table.
    engine::SceneObject& obj = *target.object;
    const uint64_t id = target.objectId;
    if (InsertSorted(objectsHitByLightThisFrame, id)) SparkRule(obj, h, nrm, intensity);
    if (InsertSorted(objectsHitByLightPerpetual, id) && OnContact) OnContact(obj);
}

// ---------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------

void LightSource::Start() {
    firstDirty_ = true;
    SetDirty();
    if (IsWhite) ColorID = Solvane::ColorID::White;
    ApplyColorId(ColorID);
    MakeOriginEffect();
}

void LightSource::ApplyColorId(Solvane::ColorID colorId) {
    ColorID = colorId;
    Color = Colors::GetByID(colorId);
}

void LightSource::Update() {
    if (firstDirty_ || force_dirty) SetDirty();
    if (IsDirty()) {
        for (auto& c : collectorsHit_)
            if (LightCollector* lc = c.Get()) lc->Clear();
        collectorsHit_.clear();
        objectsHitByLightThisFrame.clear();
        if (Lines2::FirstInFrame(engine::Time::FrameCount())) {
            PhysicsScene::SyncTransforms();
            ClearRecords(Owner().GetWorld(), engine::Time::FrameCount());
        }
        if (!Active) {
            objectsHitByLightPerpetual.clear();
            DestroySparks();
            return;
        }
        Trace();
        DarkenUnlit();
    }
    firstDirty_ = false;
    force_dirty = false;
}

void LightSource::ClearRecords(engine::World& world, int64_t frame) {
    for (Glass* g : world.FindObjectsOfType<Glass>()) g->ClearColors();
    // Every collector starts the frame at zero, so no source's share is lost to a later
    // source's reset.
    for (LightCollector* lc : world.FindObjectsOfType<LightCollector>()) lc->LightCollectorCore::Clear(frame);
}

void LightSource::Trace() {
    engine::SceneObject* origin = Origin.Get();
    if (!origin && Owner().ChildCount() > 0) origin = Owner().Child(0);
    const engine::Transform& t = origin ? origin->GetTransform() : Owner().GetTransform();
    Vec3 start;
    Vec2 dir;
    OriginRay(t, start, dir);
    casts_ = 0;
    budgetReached_ = false;
    BeginTrace();
    Cast(start, dir, defaultEpsilon, 0, SourceIntensity, true, Air_n, {}, false, nullptr);
    inTrace_ = false;
}

void LightSource::OriginRay(const engine::Transform& t, Vec3& start, Vec2& dir) {
    // The world position and up direction depend on the chain's local poses alone; a source
    // that has not moved finds them the same to the bit and skips the chain's matrix work. Each
    // level is compared with the last trace's as it is read, and stored over it.
    OriginPose& memo = originPose_;
    bool same = memo.count > 0;
    int count = 0;
    for (const engine::Transform* level = &t; level; level = level->Parent()) {
        if (count == OriginPose::kLevels) {
            count = -1;
            break;
        }
        const Vec3 p = level->LocalPosition(), sc = level->LocalScale();
        const engine::Quat q = level->LocalRotation();
        const float pose[10] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, sc.x, sc.y, sc.z};
        OriginPose::Level& l = memo.levels[count++];
        if (same && (count > memo.count || l.transform != level || std::memcmp(l.pose, pose, sizeof pose) != 0)) same = false;
        l.transform = level;
        std::memcpy(l.pose, pose, sizeof pose);
    }
    if (same && count == memo.count) {
        start = memo.start;
        dir = memo.dir;
        return;
    }
    const Vec3 up = t.Up();
    start = t.Position();
    dir = Normalized({up.x, up.y});
    memo.count = count;
    memo.start = start;
    memo.dir = dir;
}

// ---------------------------------------------------------------------------------------------
// Per trace
// ---------------------------------------------------------------------------------------------

int LightSource::MaxDepth() const { return MaxRaycastsOverride > 0 ? MaxRaycastsOverride : GameConf().max_raycasts; }

uint32_t LightSource::CastMask() const {
    uint32_t mask = engine::LayerMask("Glass", "Wall", "OrbWhite");
    int c = static_cast<int>(ColorID);
    if (!PassThroughWrongOrb) {
        for (int i = 0; i < Colors::kPalletSize; ++i) mask |= engine::LayerBit(engine::NameToLayer(fmt::format("Orb{}", i)));
    } else if (c >= 0) {
        mask |= engine::LayerBit(engine::NameToLayer(fmt::format("Orb{}", c)));
    }
    return mask;
}

void LightSource::BeginTrace() {
    // Read once: nothing a trace calls changes the settings, the layers or which stars exist.
    inTrace_ = true;
    trace_ = ++traceSerial_;
    world_ = &PhysicsScene::World();
    holes_ = &BlackHole::AllIncludingInactive();
    const int color = static_cast<int>(ColorID);
    if (masksVersion_ != engine::Layers::Version() || masksColor_ != color || masksPassThrough_ != PassThroughWrongOrb) {
        castMask_ = CastMask();
        starMask_ = engine::LayerMask("Star");
        masksVersion_ = engine::Layers::Version();
        masksColor_ = color;
        masksPassThrough_ = PassThroughWrongOrb;
    }
    castFilter_ = engine::QueryFilter{.mask = castMask_};
    starsPresent_ = world_->AnyEnabledOn(starMask_);
    maxDepth_ = MaxDepth();
    // The wavelength of the colour's exact bits, as last computed.
    if (!lambdaColor_ || std::memcmp(&*lambdaColor_, &Color, sizeof Color) != 0) {
        lambda_ = BeamOptics::WavelengthMicrons(Color);
        lambdaColor_ = Color;
    }
    cutoff_ = std::max(intensityCutoff, 0.01f);
    impactsEnd_ = 0;
}

LightSource::TargetCache LightSource::targets_;
uint64_t LightSource::traceSerial_ = 0;

bool LightSource::TargetsCurrent() const {
    const TargetCache& cache = targets_;
    return cache.structure == engine::SceneObject::StructureVersion() && cache.world == world_ &&
           cache.tags == world_->TagsVersion();
}

// The common case inline: the collider was looked up before and nothing has changed since.
inline LightSource::HitTarget& LightSource::TargetOf(Collider2D& collider, engine::ColliderHandle handle) {
    TargetCache& cache = targets_;
    if (handle.index < cache.slots.size() && TargetsCurrent()) {
        const int32_t at = cache.slots[handle.index];
        if (at >= 0) {
            HitTarget& known = cache.targets[size_t(at)];
            if (known.collider == &collider && known.handle == collider.Handle()) return known;
        }
    }
    return LookUpTarget(collider, handle);
}

// Out of line: the first look-up of a collider (or the first after a change) is rare.
LightSource::HitTarget& LightSource::LookUpTarget(Collider2D& collider, engine::ColliderHandle handle) {
    TargetCache& cache = targets_;
    const engine::World2D& world = *world_;
    // Anything a look-up read may have changed since: start afresh.
    if (!TargetsCurrent()) {
        cache.structure = engine::SceneObject::StructureVersion();
        cache.world = &world;
        cache.tags = world.TagsVersion();
        cache.targets.clear();
        std::fill(cache.slots.begin(), cache.slots.end(), -1);
    }
    // Found by the hit's slot in the query world; a slot given to another collider since, or a
    // collider registered anew (a new handle), is looked up again in its place.
    const size_t slot = handle.index;
    if (slot >= cache.slots.size()) cache.slots.resize(std::max<size_t>(64, std::bit_ceil(slot + 1)), -1);
    if (cache.slots[slot] >= 0) {
        HitTarget& known = cache.targets[size_t(cache.slots[slot])];
        if (known.collider == &collider && known.handle == collider.Handle()) return known;
    }
    HitTarget t;
    t.collider = &collider;
    t.handle = collider.Handle();
    t.object = &collider.Owner();
    t.objectId = t.object->InstanceId();
    // Most struck objects carry their collider alone (glass edges, bodies): nothing to look for.
    if (t.object->Components().size() > 1) {
        t.collector = t.object->GetComponent<LightCollector>();
        t.portal = t.object->GetComponent<Portal>();
        t.hole = t.object->GetComponent<BlackHole>();
        t.receiver = t.object->GetComponent<LightReceiver>();
    }
    t.glass = t.object->Parent() ? t.object->Parent()->GetComponent<Glass>() : nullptr;
    t.wallTag = world.CompareTag(t.handle, "wall");
    if (cache.slots[slot] >= 0) {
        cache.targets[size_t(cache.slots[slot])] = t;
        return cache.targets[size_t(cache.slots[slot])];
    }
    cache.slots[slot] = int32_t(cache.targets.size());
    cache.targets.push_back(t);
    return cache.targets.back();
}

void LightSource::GrowImpacts(uint32_t n) {
    // The buffer only grows, so a warmed-up trace allocates nothing here.
    impacts_.resize(std::max<size_t>(impactsEnd_ + n, 2 * impacts_.size()));
}

inline Glass** LightSource::ImpactRoom(uint32_t n) {
    if (impactsEnd_ + n > impacts_.size()) GrowImpacts(n);
    return impacts_.data() + impactsEnd_;
}

bool LightSource::Inside(ImpactList list, const Glass* g) const {
    for (uint32_t i = list.begin; i < list.begin + list.count; ++i)
        if (impacts_[i] == g) return true;
    return false;
}

void LightSource::AddCollector(LightCollector* c) {
    for (auto& r : collectorsHit_)
        if (r.Get() == c) return;
    collectorsHit_.emplace_back(c);
}

// ---------------------------------------------------------------------------------------------
// Tracer
// ---------------------------------------------------------------------------------------------

void LightSource::CastRayAndDrawLine(Vec3 start3d, Vec2 dir, float epsilon, int n, float intensity, bool inAir,
                                     float n1, const std::vector<Glass*>& impacts, bool allowZeroDistanceCastHit,
                                     Glass* ignoredGlass) {
    const bool outer = !inTrace_;
    if (outer) BeginTrace();
    const ImpactList list{impactsEnd_, uint32_t(impacts.size())};
    std::copy(impacts.begin(), impacts.end(), ImpactRoom(list.count));
    impactsEnd_ += list.count;
    Cast(start3d, dir, epsilon, n, intensity, inAir, n1, list, allowZeroDistanceCastHit, ignoredGlass);
    impactsEnd_ = list.begin;
    if (outer) inTrace_ = false;
}

void LightSource::Cast(Vec3 start3d, Vec2 dir, float epsilon, int n, float intensity, bool inAir, float n1,
                       ImpactList impacts, bool allowZeroDistanceCastHit, Glass* ignoredGlass) {
    if (epsilon < defaultEpsilon) {
        engine::Log::Error("We must never have an epsilon which is zero, or close");
        return;
    }
    const int max = maxDepth_;
    if (n >= max) return;
    if (intensity < cutoff_) return;
    const Vec2 p{start3d.x, start3d.y};
    const float z = start3d.z;

    if (!DoRaycasts) {  // one straight segment, as a cast that hits nothing
        Draw(start3d, At(p + dir * MaxRayDistance, z), inAir, intensity, false);
        return;
    }
    if (casts_ >= kCastBudget) {
        if (!budgetReached_)
            engine::Log::Warning(
                fmt::format("Light source '{}' reached its budget of {} casts in one trace", Owner().Name(), kCastBudget));
        budgetReached_ = true;
        return;
    }
    ++casts_;
    // The trace's filter; only the collider left out changes from cast to cast.
    castFilter_.ignore = {};
    if (ignoredGlass)
        if (Collider2D* edge = ignoredGlass->EdgeCollider()) castFilter_.ignore = edge->Handle();
    // The ray starts a hair past p (o = p + dir * epsilon); the walk starts at p, so it also
    // lists the stars of a segment from p. The result is made in place.
    const engine::RaycastHit2D hit = world_->RaycastGathering(p, epsilon, dir, engine::kMaxCastDistance, castFilter_,
                                                              starsPresent_ ? starMask_ : 0u, starCandidates_);
    // The cast's walk listed the stars a segment ending at its hit crosses.
    const bool starsGathered = starsPresent_;
    if (BlackHole* hole = holes_->empty() ? nullptr : BlackHole::NearestTo({p.x + dir.x * epsilon, p.y + dir.y * epsilon})) {
        bool nearHit = hit && std::hypot(hit.point.x - p.x, hit.point.y - p.y) <= 2 * hole->DirStep;
        if (n != max - 1 && !nearHit) {
            std::optional<Vec2> q = BlackHole::GetNewPos(p, dir);
            if (!q) return;
            Draw(start3d, At(*q, z), inAir, intensity, false);
            Cast(At(*q, z), Normalized(*q - p), epsilon, n + 1, intensity, inAir, n1, impacts, false, nullptr);
            return;
        }
    }
    if (!hit) {
        Draw(start3d, At(p + dir * MaxRayDistance, z), inAir, intensity, starsGathered);
        return;
    }
    const Vec2 h = hit.point;
    if (hit.distance < minRayDistance && !allowZeroDistanceCastHit) {
        Cast(start3d, dir, epsilon * 3, n, intensity, inAir, n1, impacts, false, nullptr);
        return;
    }

    Collider2D* collider = PhysicsScene::ColliderOf(hit);
    if (!collider) {
        Draw(start3d, At(h, z), inAir, intensity, starsGathered);
        return;
    }
    HitTarget& target = TargetOf(*collider, hit.collider);
    // Copied: a later lookup may move the table.
    LightCollector* collector = target.collector;
    if (collector && !ignoreList.empty() && ignoreList.count(collector)) collector = nullptr;
    Portal* portal = target.portal;
    BlackHole* directHole = target.hole;
    Glass* g = target.glass;
    const bool wallTag = target.wallTag;
    Struck(target, h, hit.normal, intensity);

    if (collector && !collector->Manual) {
        const bool atCenter = collector->HitAtCenter;
        Draw(start3d, At(atCenter ? h + dir : h, z), inAir, intensity, starsGathered && !atCenter);
        if (collector->HitByLight(*this, intensity)) AddCollector(collector);
        return;
    }

    if (portal) {
        Portal* partner = portal->LivePartner();
        if (!partner) {  // an unpaired portal ends the beam like a wall
            Draw(start3d, At(h, z), inAir, intensity, starsGathered);
            return;
        }
        Vec2 c = portal->Centre();
        Vec2 m = GeometryUtils::GetLineLineIntersectionPoint(h, h + dir, c, c + Vec2{-dir.y, dir.x});
        Draw(start3d, At(m, z), inAir, intensity, false);
        Cast(At(partner->Centre() + (m - c), z), dir, epsilon, n + 1, intensity, inAir, n1, impacts, false, nullptr);
        return;
    }
    if (directHole) {
        Draw(start3d, At(h, z), inAir, intensity, starsGathered);
        std::optional<Vec2> d = directHole->GetNewDir(h, dir);
        if (!d) return;
        Cast(At(h, z), Normalized(*d), epsilon, n + 1, intensity, inAir, n1, impacts, false, nullptr);
        return;
    }

    Draw(start3d, At(h, z), inAir, intensity, starsGathered);
    if (wallTag) return;
    if (!g) return;
    // Active glass: HitByLight's part inline. Else the glass's collector takes the beam, and the
    // glass acts on it should that have turned it active.
    const bool wasActive = g->Active();
    bool took = true;
    if (wasActive) g->RecordBeam(Color, intensity);
    else took = g->HitByLight(*this, intensity, -dir);
    if (g->Active()) {
        Interact(*g, At(h, z), hit.normal, dir, n, intensity, inAir, n1, impacts);
        return;
    }
    if (took && g->Collector()) AddCollector(g->Collector());
}

// ---------------------------------------------------------------------------------------------
// Glass surface
// ---------------------------------------------------------------------------------------------

void LightSource::Interact(Glass& g, Vec3 h, Vec2 nrm, Vec2 dir, int n, float intensity, bool inAir, float n1,
                           ImpactList impacts) {
    const int beam = static_cast<int>(ColorID);
    if (g.IsColoredGlass() && beam != g.ColoredGlassId) return;
    const BeamOptics::Incidence inc = BeamOptics::IncidenceOf(nrm, dir);
    bool refract, reflect;
    if (g.ReflectedColor == -2) {
        refract = !g.IsMirror;
        reflect = true;
    } else {
        refract = beam != g.ReflectedColor;
        reflect = beam == g.ReflectedColor;
    }
    // Every branch starts at depth n + 1 with the default epsilon: one past the depth bound, or
    // weaker than the cutoff, Cast would end at once, so such a branch is neither set up nor cast.
    if (n + 1 >= maxDepth_) return;
    // The reflected branch leaves along nrm turned by -theta_i.
    auto reflectedDir = [&] { return Normalized(BeamOptics::ReflectedDirection(nrm, dir)); };
    if (reflect && !refract) {
        const float kept = intensity * MirrorIntensityMul;
        if (Continues(kept)) Cast(h, reflectedDir(), defaultEpsilon, n + 1, kept, inAir, n1, impacts, false, nullptr);
        return;
    }

    const bool exiting = Inside(impacts, &g);
    float n2 = BeamOptics::RefractionIndexAt(g.Properties(), lambda_);
    if (exiting) {
        n2 = Air_n;
        for (uint32_t i = impacts.begin + impacts.count; i-- > impacts.begin;)
            if (impacts_[i] != &g) {
                n2 = BeamOptics::RefractionIndexAt(impacts_[i]->Properties(), lambda_);
                break;
            }
    }
    const BeamOptics::Refraction ref = BeamOptics::RefractionOf(inc, n1, n2);
    const bool tir = BeamOptics::IsTotalInternalReflection(inc, n1, n2);
    if (tir) {
        if (Continues(intensity)) Cast(h, reflectedDir(), defaultEpsilon, n + 1, intensity, inAir, n1, impacts, false, nullptr);
        return;
    }
    const float R = BeamOptics::ReflectionCoefficient(n1, n2, inc, ref, false, exiting ? 0.0f : g.Reflectivity, UseFrensel);
    const float k = g.LerpToOriginalIntensity;
    const float reflected = BeamOptics::Lerp(R, 1, k) * intensity;
    const float refracted = BeamOptics::Lerp(1 - R, 1, k) * intensity;
    if ((reflect || exiting) && Continues(reflected))
        Cast(h, reflectedDir(), defaultEpsilon, n + 1, reflected, inAir, n1, impacts, false, nullptr);
    if (!Continues(refracted)) return;
    // The refracted branch's list: g taken out when leaving it, else added; a run of its own at
    // the buffer's end, given back when the branch is done.
    Glass** out = ImpactRoom(impacts.count + 1);
    Glass* const* in = impacts_.data() + impacts.begin;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < impacts.count; ++i)
        if (in[i] != &g) out[kept++] = in[i];
    if (!exiting) out[kept++] = &g;
    const ImpactList list{impactsEnd_, kept};
    impactsEnd_ += kept;
    // -nrm turned by theta_r; the medium changes once per refraction, so the in-air flag flips once.
    Cast(h, Normalized(BeamOptics::RefractedDirection(nrm, ref)), defaultEpsilon, n + 1, refracted, !inAir, n2, list,
         false, g.OneDirectionalMirror.Get());
    impactsEnd_ = list.begin;
}

// ---------------------------------------------------------------------------------------------
// Segments
// ---------------------------------------------------------------------------------------------

const LineObj& LightSource::DrawLine(Vec3 from, Vec3 to, bool inAir, float intensity) {
    const bool outer = !inTrace_;
    if (outer) BeginTrace();
    Draw(from, to, inAir, intensity, false);
    if (outer) inTrace_ = false;
    return lastLine_;
}

void LightSource::LightStars(Vec2 a, Vec2 b, float intensity, bool starsGathered) {
    // Each star the segment crosses once: those the cast's walk listed when the segment ends at
    // its hit, else a query of its own.
    engine::World2D& world = *world_;
    const engine::QueryFilter stars{.mask = starMask_};
    auto light = [&](const engine::RaycastHit2D& s) {
        if (Collider2D* c = PhysicsScene::ColliderOf(s))
            if (LightReceiver* r = TargetOf(*c, s.collider).receiver) r->AddLight(intensity);
    };
    if (starsGathered) {
        for (engine::ColliderHandle star : starCandidates_)
            if (engine::RaycastHit2D s = world.LinecastOne(star, a, b, stars)) light(s);
    } else {
        world.LinecastAll(a, b, stars, starHits_);
        for (const engine::RaycastHit2D& s : starHits_) light(s);
    }
}

void LightSource::Draw(Vec3 from, Vec3 to, bool inAir, float intensity, bool starsGathered) {
    // A few stores, then one copy into the frame's list.
    LineObj& line = lastLine_;
    line.from = from;
    line.to = to;
    line.color.emplace(Color);
    line.intensity = intensity;
    line.Conduit = {intensity, inAir};
    line.InAir = inAir;
    line.source = this;
    line.colorId = static_cast<int>(ColorID);
    if (ShowLines) Lines2::Add(line);
    // Last, and from the record, so nothing of the segment has to outlive the append.
    if (starsPresent_) LightStars({line.from.x, line.from.y}, {line.to.x, line.to.y}, line.intensity, starsGathered);
}

} // namespace Solvane
