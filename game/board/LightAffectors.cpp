/*
 * Bends rays around black holes and finds a portal's usable partner. Holes join a shared list in
 * Awake and leave it in OnDestroy, so disabled ones stay listed and the ray queries have to skip
 * them. GetNewPos passes the direction through GetNewDir of one active hole after another, then
 * takes a single step; an empty result from either means the ray was swallowed.
 */
#include "game/board/LightAffectors.h"

#include "game/geometry/BeamOptics.h"

#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace Solvane {

using engine::Vec2;

// ---------------------------------------------------------------------------------------------
// Black holes
// ---------------------------------------------------------------------------------------------

namespace {
std::vector<BlackHole*>& Holes() {
    static std::vector<BlackHole*> holes;
    return holes;
}
float Dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
} // namespace

const std::vector<BlackHole*>& BlackHole::AllIncludingInactive() { return Holes(); }

std::vector<BlackHole*> BlackHole::AllActive() {
    std::vector<BlackHole*> out;
    for (BlackHole* h : Holes())
        if (h->IsActiveAndEnabled()) out.push_back(h);
    return out;
}

void BlackHole::Awake() { Holes().push_back(this); }

void BlackHole::OnDestroy() {
    auto& holes = Holes();
    holes.erase(std::remove(holes.begin(), holes.end(), this), holes.end());
}

Vec2 BlackHole::Centre() const {
    engine::Vec3 p = GetTransform().Position();
    return {p.x, p.y};
}

BlackHole* BlackHole::NearestTo(Vec2 point) {
    // Asked at the start of every ray: walks the list in place rather than copying it.
    BlackHole* best = nullptr;
    float bestD = 0;
    for (BlackHole* h : Holes()) {
        if (!h->IsActiveAndEnabled()) continue;
        float d = Dist(h->Centre(), point);
        if (d > h->EffectRadius + kEpsilon) continue;
        // The comparison is strict, so of two holes at equal distance the one listed first wins.
        if (!best || d < bestD) {
            best = h;
            bestD = d;
        }
    }
    return best;
}

std::optional<Vec2> BlackHole::GetNewDir(Vec2 p, Vec2 dir) const {
    Vec2 c = Centre();
    float d = Dist(c, p);
    if (d > EffectRadius + kEpsilon) return dir;
    if (d < SwallowRadius) return std::nullopt;
    float k = EffectRadius > 0 ? std::clamp(d / EffectRadius, 0.0f, 1.0f) : 1.0f;
    // The turn limit grows with the inverse square of the relative distance. With EffectRadius 4,
    // Force 5 and d 2, k is 0.5 and the limit is 5 / 0.25 = 20 degrees, so a ray heading 90
    // degrees off the centre turns by 20.
    float maxTurnDeg = k > 0 ? Force / (k * k) : 180.0f;
    Vec2 target{(c.x - p.x) / d, (c.y - p.y) / d};
    float len = std::hypot(dir.x, dir.y);
    if (len <= 0) return dir;
    Vec2 unit{dir.x / len, dir.y / len};
    float between = BeamOptics::SignedAngle(unit, target);
    float turn = std::clamp(between, -maxTurnDeg, maxTurnDeg);
    Vec2 r = BeamOptics::Rotate(unit, turn);
    // Restores the incoming length, because GetNewPos scales its step by it.
    return Vec2{r.x * len, r.y * len};
}

std::optional<Vec2> BlackHole::GetNewPos(Vec2 p, Vec2 dir) {
    float sum = 0;
    size_t active = 0;
    for (BlackHole* h : Holes()) {
        if (!h->IsActiveAndEnabled()) continue;
        std::optional<Vec2> d = h->GetNewDir(p, dir);
        if (!d) return std::nullopt;
        dir = *d;
        // A hole out of reach leaves the direction alone but still counts in the average: DirStep
        // 0.1 and 0.3 give a step of 0.2.
        sum += h->DirStep;
        ++active;
    }
    if (active == 0) return p;
    float step = sum / static_cast<float>(active);
    return Vec2{p.x + dir.x * step, p.y + dir.y * step};
}

// ---------------------------------------------------------------------------------------------
// Portals
// ---------------------------------------------------------------------------------------------

Vec2 Portal::Centre() const {
    engine::Vec3 p = GetTransform().Position();
    return {p.x, p.y};
}

void Portal::ShowColorEffect() {
    // The order matters: each index is compared with Color's numeric value, and a value outside 0
    // to 4 turns every assigned effect off.
    engine::Ref<engine::SceneObject>* effects[] = {&GoldVFX, &PurpleVFX, &BlueVFX, &GreenVFX, &RedVFX};
    for (int i = 0; i < 5; ++i)
        if (engine::SceneObject* o = effects[i]->Get()) o->SetActive(i == static_cast<int>(Color));
}

Portal* Portal::LivePartner() const {
    Portal* o = Other.Get();
    if (!o || o->IsDestroying() || !o->IsActiveAndEnabled()) return nullptr;
    return o;
}

} // namespace Solvane
