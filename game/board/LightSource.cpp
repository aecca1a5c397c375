#include "game/board/LightSource.h"

#include "game/board/Collider2D.h"
#include "game/board/Config.h"
#include "game/board/Glass.h"
#include "game/board/LightAffectors.h"
#include "game/board/LightCollector.h"
#include "game/geometry/BeamOptics.h"
#include "game/geometry/GeometryUtils.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics2d/PhysicsLayers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Solvane {

using engine::Vec2;
using engine::Vec3;

// ---------------------------------------------------------------------------------------------
// Dirty mark
// ---------------------------------------------------------------------------------------------

namespace {
constexpr int64_t kNeverDirty = std::numeric_limits<int64_t>::min() / 2;
int64_t gDirtyFrame = kNeverDirty;

Vec2 Normalized(Vec2 v) {
    float len = std::hypot(v.x, v.y);
    return len > 0 ? Vec2{v.x / len, v.y / len} : Vec2{0, 1};
}
Vec3 At(Vec2 p, float z) { return {p.x, p.y, z}; }
} // namespace

bool LightSource::force_dirty = false;
std::function<void(engine::SceneObject&)> LightSource::OnContact;

void LightSource::SetDirty() { gDirtyFrame = engine::Time::FrameCount(); }
bool LightSource::IsDirty() { return gDirtyFrame + 2 >= engine::Time::FrameCount(); }
void LightSource::ResetDirty() {
    gDirtyFrame = kNeverDirty;
    force_dirty = false;
}

// ---------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------

void LightSource::Start() {
    firstDirty_ = true;
    SetDirty();
    if (IsWhite) ColorID = Solvane::ColorID::White;
    ApplyColorId(ColorID);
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
        litThisFrame_.clear();
        if (Lines2::FirstInFrame(engine::Time::FrameCount())) {
            PhysicsScene::SyncTransforms();
            engine::World& world = Owner().GetWorld();
            for (Glass* g : world.FindObjectsOfType<Glass>()) g->ClearColors();
            // Every collector starts the frame at zero, so no source's share is lost to a
            // later source's reset.
            for (LightCollector* lc : world.FindObjectsOfType<LightCollector>()) lc->Clear();
        }
        if (!Active) {
            litPerpetual_.clear();
            return;
        }
        Trace();
        for (auto it = litPerpetual_.begin(); it != litPerpetual_.end();)
            it = litThisFrame_.count(*it) ? std::next(it) : litPerpetual_.erase(it);
    }
    firstDirty_ = false;
    force_dirty = false;
}

void LightSource::Trace() {
    engine::SceneObject* origin = Origin.Get();
    if (!origin && Owner().ChildCount() > 0) origin = Owner().Child(0);
    const engine::Transform& t = origin ? origin->GetTransform() : Owner().GetTransform();
    Vec3 start = t.Position();
    Vec3 up = t.Up();
    casts_ = 0;
    budgetReached_ = false;
    CastRayAndDrawLine(start, Normalized({up.x, up.y}), defaultEpsilon, 0, SourceIntensity, true, Air_n, {}, false,
                       nullptr);
}

// ---------------------------------------------------------------------------------------------
// Tracer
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

void LightSource::AddCollector(LightCollector* c) {
    for (auto& r : collectorsHit_)
        if (r.Get() == c) return;
    collectorsHit_.emplace_back(c);
}

void LightSource::CastRayAndDrawLine(Vec3 start3d, Vec2 dir, float epsilon, int n, float intensity, bool inAir,
                                     float n1, const std::vector<Glass*>& impacts, bool allowZeroDistanceCastHit,
                                     Glass* ignoredGlass) {
    if (epsilon < defaultEpsilon) {
        engine::Log::Error("We must never have an epsilon which is zero, or close");
        return;
    }
    const int max = MaxDepth();
    if (n >= max) return;
    if (intensity < std::max(intensityCutoff, 0.01f)) return;
    const Vec2 p{start3d.x, start3d.y};
    const float z = start3d.z;
    const Vec2 o{p.x + dir.x * epsilon, p.y + dir.y * epsilon};

    engine::World2D& world = PhysicsScene::World();
    engine::RaycastHit2D hit;
    if (DoRaycasts) {
        if (casts_ >= kCastBudget) {
            if (!budgetReached_)
                engine::Log::Warning(fmt::format("Light source '{}' reached its budget of {} casts in one trace",
                                                 Owner().Name(), kCastBudget));
            budgetReached_ = true;
            return;
        }
        ++casts_;
        engine::QueryFilter filter;
        filter.mask = CastMask();
        if (ignoredGlass)
            if (Collider2D* edge = ignoredGlass->EdgeCollider()) filter.ignore = edge->Handle();
        hit = world.Raycast(o, dir, engine::kMaxCastDistance, filter);

        if (BlackHole* hole = BlackHole::NearestTo(o)) {
            bool nearHit = hit && std::hypot(hit.point.x - p.x, hit.point.y - p.y) <= 2 * hole->DirStep;
            if (n != max - 1 && !nearHit) {
                std::optional<Vec2> q = BlackHole::GetNewPos(p, dir);
                if (!q) return;
                DrawLine(start3d, At(*q, z), inAir, intensity);
                CastRayAndDrawLine(At(*q, z), Normalized(*q - p), epsilon, n + 1, intensity, inAir, n1, impacts,
                                   false, nullptr);
                return;
            }
        }
    }
    if (!hit) {
        DrawLine(start3d, At(p + dir * MaxRayDistance, z), inAir, intensity);
        return;
    }
    const Vec2 h = hit.point;
    if (hit.distance < minRayDistance && !allowZeroDistanceCastHit) {
        CastRayAndDrawLine(start3d, dir, epsilon * 3, n, intensity, inAir, n1, impacts, false, nullptr);
        return;
    }

    Collider2D* collider = PhysicsScene::ColliderOf(hit);
    if (!collider) {
        DrawLine(start3d, At(h, z), inAir, intensity);
        return;
    }
    engine::SceneObject& obj = collider->Owner();
    litThisFrame_.insert(obj.InstanceId());
    if (litPerpetual_.insert(obj.InstanceId()).second && OnContact) OnContact(obj);

    LightCollector* collector = obj.GetComponent<LightCollector>();
    if (collector && ignoreList.count(collector)) collector = nullptr;
    if (collector && !collector->Manual) {
        Vec2 end = collector->HitAtCenter ? h + dir : h;
        DrawLine(start3d, At(end, z), inAir, intensity);
        if (collector->HitByLight(*this, intensity)) AddCollector(collector);
        return;
    }

    if (Portal* portal = obj.GetComponent<Portal>()) {
        Portal* partner = portal->LivePartner();
        if (!partner) {  // an unpaired portal ends the beam like a wall
            DrawLine(start3d, At(h, z), inAir, intensity);
            return;
        }
        Vec2 c = portal->Centre();
        Vec2 m = GeometryUtils::GetLineLineIntersectionPoint(h, h + dir, c, c + Vec2{-dir.y, dir.x});
        DrawLine(start3d, At(m, z), inAir, intensity);
        CastRayAndDrawLine(At(partner->Centre() + (m - c), z), dir, epsilon, n + 1, intensity, inAir, n1, impacts,
                           false, nullptr);
        return;
    }
    if (BlackHole* hole = obj.GetComponent<BlackHole>()) {
        DrawLine(start3d, At(h, z), inAir, intensity);
        std::optional<Vec2> d = hole->GetNewDir(h, dir);
        if (!d) return;
        CastRayAndDrawLine(At(h, z), Normalized(*d), epsilon, n + 1, intensity, inAir, n1, impacts, false, nullptr);
        return;
    }

    DrawLine(start3d, At(h, z), inAir, intensity);
    if (world.CompareTag(hit.collider, "wall")) return;
    Glass* g = obj.Parent() ? obj.Parent()->GetComponent<Glass>() : nullptr;
    if (!g) return;
    bool took = g->HitByLight(*this, intensity, -dir);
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
                           const std::vector<Glass*>& impacts) {
    const int beam = static_cast<int>(ColorID);
    if (g.IsColoredGlass() && beam != g.ColoredGlassId) return;
    const float thetaI = BeamOptics::SignedAngle(nrm, -dir);
    bool refract, reflect;
    if (g.ReflectedColor == -2) {
        refract = !g.IsMirror;
        reflect = true;
    } else {
        refract = beam != g.ReflectedColor;
        reflect = beam == g.ReflectedColor;
    }
    if (reflect && !refract) {
        DoReflection(n, h, nrm, thetaI, intensity * MirrorIntensityMul, inAir, n1, impacts);
        return;
    }

    const bool exiting = std::find(impacts.begin(), impacts.end(), &g) != impacts.end();
    float n2 = g.GetRefractionIndexForColor(Color);
    if (exiting) {
        n2 = Air_n;
        for (auto it = impacts.rbegin(); it != impacts.rend(); ++it)
            if (*it != &g) {
                n2 = (*it)->GetRefractionIndexForColor(Color);
                break;
            }
    }
    const float thetaR = BeamOptics::RefractionAngle(thetaI, n1, n2);
    const bool tir = BeamOptics::IsTotalInternalReflection(thetaI, n1, n2);
    const float R = BeamOptics::ReflectionCoefficient(n1, n2, thetaI, thetaR, tir, exiting ? 0.0f : g.Reflectivity,
                                                      UseFrensel);
    if (tir) {
        DoReflection(n, h, nrm, thetaI, intensity, inAir, n1, impacts);
        return;
    }
    const float k = g.LerpToOriginalIntensity;
    const float reflected = BeamOptics::Lerp(R, 1, k) * intensity;
    const float refracted = BeamOptics::Lerp(1 - R, 1, k) * intensity;
    if (reflect || exiting) DoReflection(n, h, nrm, thetaI, reflected, inAir, n1, impacts);
    std::vector<Glass*> inside = impacts;
    if (exiting) inside.erase(std::remove(inside.begin(), inside.end(), &g), inside.end());
    else inside.push_back(&g);
    DoRefraction(n, h, nrm, thetaR, refracted, inAir, n2, inside, g.OneDirectionalMirror.Get());
}

void LightSource::DoReflection(int n, Vec3 h, Vec2 nrm, float incidenceDeg, float intensity, bool inAir, float index,
                               const std::vector<Glass*>& impacts) {
    Vec2 dir = BeamOptics::Rotate(nrm, -incidenceDeg);
    CastRayAndDrawLine(h, Normalized(dir), defaultEpsilon, n + 1, intensity, inAir, index, impacts, false, nullptr);
}

void LightSource::DoRefraction(int n, Vec3 h, Vec2 nrm, float refractionDeg, float intensity, bool inAir, float index,
                               const std::vector<Glass*>& impacts, Glass* ignoreGlass) {
    Vec2 dir = BeamOptics::Rotate(-nrm, refractionDeg);
    // The medium changes once per refraction, so the in-air flag flips once.
    CastRayAndDrawLine(h, Normalized(dir), defaultEpsilon, n + 1, intensity, !inAir, index, impacts, false,
                       ignoreGlass);
}

// ---------------------------------------------------------------------------------------------
// Segments
// ---------------------------------------------------------------------------------------------

const LineObj& LightSource::DrawLine(Vec3 from, Vec3 to, bool inAir, float intensity) {
    engine::QueryFilter stars;
    stars.mask = engine::LayerMask("Star");
    for (const engine::RaycastHit2D& s : PhysicsScene::World().LinecastAll({from.x, from.y}, {to.x, to.y}, stars))
        if (Collider2D* c = PhysicsScene::ColliderOf(s))
            if (auto* r = c->Owner().GetComponent<LightReceiver>()) r->AddLight(intensity);
    LineObj line;
    line.from = from;
    line.to = to;
    line.color = Color;
    line.intensity = intensity;
    line.Conduit = fmt::format("{:.2f} in-air:{}", intensity, inAir ? "True" : "False");
    line.InAir = inAir;
    line.source = this;
    line.colorId = static_cast<int>(ColorID);
    if (ShowLines) Lines2::Add(line);
    lastLine_ = std::move(line);
    return lastLine_;
}

} // namespace Solvane
