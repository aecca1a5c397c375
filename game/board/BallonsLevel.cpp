/*
 * Fills the level with balloons when the script awakes and answers their pops with one extra drop.
 * Awake seeds a single generator, takes each random value from it, builds the copies through
 * MakeFromTemplate and last subscribes to the static pop event. Pop counts those events until they
 * meet boostAfter, and OnDestroy ends the subscription. A template that cannot be made comes back
 * as null: Awake then stops filling and Pop drops nothing.
 */
#include "game/board/BallonsLevel.h"

#include "game/board/Baloon.h"
#include "game/board/Colors.h"
#include "game/board/DragableWithRuler.h"
#include "game/board/LightCollector.h"

#include "framework/base/DebugX.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Quat.h"
#include "engine/platform/AssetsFolder.h"

#include <algorithm>
#include <exception>

namespace Solvane {

namespace {

// An item code: letters, digits, '_' and '-', nothing else (no folders, no dots).
bool IsPlainName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// The copy is part of the level, not a piece the board saves or the player picks.
void NotAPiece(engine::SceneObject& o) {
    // Runs before Dress, so the hook gets an object already stripped of these components.
    for (DragableWithRuler* d : o.GetComponentsInChildren<DragableWithRuler>(true)) engine::DestroyImmediate(d);
}

} // namespace

engine::SceneObject* BallonsLevel::MakeFromTemplate(const std::string& name, engine::SceneObject& parent) {
    if (!IsPlainName(name)) {
        Zantic::Zanlib::DebugX::LogError("balloon level: template name refused: " + name);
        return nullptr;
    }
    try {
        engine::SceneObject& o =
            engine::SceneLoader::InstantiateTemplate(engine::AssetsFolder::Path("templates") / (name + ".json"), &parent);
        NotAPiece(o);
        if (Dress) Dress(o);
        return &o;
    } catch (const std::exception& e) {
        Zantic::Zanlib::DebugX::LogError(std::string("balloon level: ") + e.what());
        return nullptr;
    }
}

void BallonsLevel::Awake() {
    rng_.seed(Seed != 0 ? static_cast<uint32_t>(Seed) : std::random_device{}());
    // The distribution includes both ends, hence the - 1: 10 and 20 give 10 to 19.
    boostAfter = BoostAfterMax > BoostAfterMin ? std::uniform_int_distribution<int>(BoostAfterMin, BoostAfterMax - 1)(rng_)
                                               : BoostAfterMin;
    // The distribution needs its lower bound first, so swapped corners are put in order.
    std::uniform_real_distribution<float> ux(std::min(MinX, MaxX), std::max(MinX, MaxX));
    std::uniform_real_distribution<float> uy(std::min(MinY, MaxY), std::max(MinY, MaxY));
    std::uniform_int_distribution<int> color(0, Colors::kPalletSize - 1);
    // A variance of 0.2 gives rates from 0.8 to 1; a negative one counts as 0.
    std::uniform_real_distribution<float> slower(0, std::max(0.0f, IntensityVariance));
    for (int i = 0; i < NBalloons; ++i) {
        // Drawn in a fixed order, so a seed gives the same board whatever the template holds.
        const float x = ux(rng_), y = uy(rng_);
        const int id = color(rng_);
        const float rate = 1 - slower(rng_);
        engine::SceneObject* b = MakeFromTemplate(BalloonTemplate, Owner());
        // Each round uses the same template, so going on would mostly repeat the logged error.
        if (!b) break;
        b->GetTransform().SetLocalPosition({x, y, 0});
        b->GetTransform().SetLocalRotation(engine::Quat::Identity());
        if (LightCollector* lc = b->GetComponent<LightCollector>()) {
            lc->ApplyColorId(static_cast<ColorID>(id));
            lc->IntensityToEnergyRate *= rate;
        }
    }
    // The event is static and can outlive the script, so the handler holds a Ref and checks it.
    popSub_ = Baloon::OnPop.Subscribe([self = engine::Ref<BallonsLevel>(this)](Baloon& b) {
        if (BallonsLevel* s = self.Get()) s->Pop(b);
    });
}

void BallonsLevel::OnDestroy() {
    if (popSub_) Baloon::OnPop.Unsubscribe(popSub_);
    popSub_ = 0;
}

void BallonsLevel::Pop(Baloon& balloon) {
    ++pops;
    // Equality makes the drop happen once as the count climbs; a boostAfter of 0 or less is never
    // met, since the first pop gives 1.
    if (pops != boostAfter) return;
    const engine::Vec3 at = balloon.Owner().GetTransform().Position();
    if (engine::SceneObject* ball = MakeFromTemplate(DiscoTemplate, Owner())) {
        ball->GetTransform().SetPosition(at);
        disco_ = engine::Ref<engine::SceneObject>(ball);
    }
}

} // namespace Solvane
