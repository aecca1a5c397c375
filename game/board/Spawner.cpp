#include "game/board/Spawner.h"

#include "game/board/DragableWithRuler.h"
#include "game/board/Track.h"

#include "framework/base/DebugX.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/AssetsFolder.h"
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <filesystem>

namespace Solvane {

void Spawner::Fixes(engine::SceneObject& piece) {
    if (auto* d = piece.GetComponent<DragableWithRuler>()) FixPiece(*d);
    for (const auto& fix : ExtraFixes)
        if (fix) fix(piece);
}

void Spawner::Start() {
    started_ = true;
    wait_ = 0;
}

void Spawner::Update() {
    if (!started_) return;
    // A little slack for the sum of frame times, so a wait of whole frames ends on its frame.
    constexpr float kSlack = 1e-4f;
    if (wait_ > kSlack) {
        wait_ -= engine::Time::DeltaTime();
        if (wait_ > kSlack) return;
    }
    if (!Active) {
        wait_ = kInactivePoll;
        return;
    }
    if (interval > 0 && !Template.empty()) (void)SpawnOne();
    // The next wait counts from when this one was due, so the interval does not drift; at most
    // one copy a frame. A spawner without copies to make keeps looking once a frame.
    wait_ = interval > 0 ? std::max(wait_ + interval, 0.0f) : 0;
}

engine::SceneObject* Spawner::SpawnOne() {
    const std::filesystem::path file = engine::AssetsFolder::Path("templates") / (Template + ".json");
    // Item codes are plain names: nothing outside the templates folder is read.
    const bool plainName = !Template.empty() && Template.find_first_of("/\\") == std::string::npos && Template != "." &&
                           Template != "..";
    if (!plainName || !std::filesystem::is_regular_file(file)) {
        if (!reported_) Zantic::Zanlib::DebugX::LogError("spawner " + Owner().Name() + ": no piece template '" + Template + "'");
        reported_ = true;
        return nullptr;
    }
    engine::SceneObject* at = SpawnPoint.Get() ? SpawnPoint.Get() : &Owner();
    const engine::Vec3 position = at->GetTransform().Position();
    const engine::Quat rotation = at->GetTransform().Rotation();
    // The copy lives beside the spawner: under its parent, or as a root of its scene.
    engine::SceneObject* parent = Owner().Parent();
    engine::World& world = engine::World::Current();
    engine::Scene* home = Owner().GetScene();
    engine::Scene* active = &world.ActiveScene();
    if (!parent && home && home != active) world.SetActiveScene(*home);
    engine::SceneObject* piece = nullptr;
    try {
        piece = &engine::SceneLoader::InstantiateTemplate(file, parent);
    } catch (const engine::SceneError& e) {
        if (!reported_) Zantic::Zanlib::DebugX::LogError("spawner " + Owner().Name() + ": " + e.what());
        reported_ = true;
    }
    if (&world.ActiveScene() != active) world.SetActiveScene(*active);
    if (!piece) return nullptr;
    ++spawned_;
    engine::Transform& t = piece->GetTransform();
    t.SetPositionAndRotation(position, rotation);
    Fixes(*piece);
    const engine::Vec3 scale = t.LocalScale();
    if (ScaleDuration > 0) {
        t.SetLocalScale({0, 0, 0});
        engine::Ref<engine::SceneObject> grown(piece);
        engine::Tweens::Float(0, 1, ScaleDuration, [grown, scale](float k) {
            if (engine::SceneObject* o = grown.Get()) o->GetTransform().SetLocalScale(scale * k);
        });
    }
    AutoMover& mover = piece->AddComponent<AutoMover>();
    mover.Velocity = velocity;
    mover.Direction = t.Up();
    return piece;
}

} // namespace Solvane
