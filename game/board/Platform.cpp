/*
 * Moves a platform and its carried piece as a pair, by a looping tween along a rail and by a turn
 * each frame. Attach may come before or after Start: early, it only records the piece and Start
 * places it; late, it places the piece itself. Update then matches the tween to Active, turns
 * both, and lets the piece lead when interaction is allowed.
 */
#include "game/board/Platform.h"

#include "game/board/LightSource.h"
#include "game/board/Track.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Solvane {

void Platform::Attach(engine::Transform* target) {
    attached_ = target ? &target->Owner() : nullptr;
    // A piece that attaches after the start is put where the start would have put it.
    if (!started_ || !target) return;
    engine::Vec3 p = GetTransform().Position();
    // On a rail the piece takes the platform's z, as MoveTo gives both the same point; without one
    // it keeps its own depth.
    target->SetPosition({p.x, p.y, Track.Get() ? p.z : target->Position().z});
}

engine::Transform* Platform::AttachedTransform() const {
    engine::SceneObject* o = attached_.Get();
    return o ? &o->GetTransform() : nullptr;
}

bool Platform::IsMoving() const { return moveTween_.IsPlaying(); }

void Platform::MoveTo(engine::Vec3 p) {
    GetTransform().SetPosition(p);
    if (engine::Transform* piece = AttachedTransform()) piece->SetPosition(p);
}

void Platform::Start() {
    started_ = true;
    // The namespace is spelled out because the member Track hides the class name here.
    Solvane::Track* rail = Track.Get();
    if (!rail) {
        if (engine::Transform* piece = AttachedTransform()) {
            engine::Vec3 p = GetTransform().Position();
            piece->SetPosition({p.x, p.y, piece->Position().z});
        }
        return;
    }
    const engine::Vec3 from{rail->Min.x, rail->Min.y, 0};
    const engine::Vec3 to{rail->Max.x, rail->Max.y, 0};
    MoveTo(from);
    if (MoveDuration <= 0) return;
    // One value runs 0 -> 1 -> 0 with the ease on each way; the position follows it, so both
    // ways take the same curve whatever the ease.
    engine::Ref<engine::SceneObject> self(&Owner());
    // With from.x 2 and to.x 6, k = 0.25 gives x = 3. The reference is tested before MoveTo
    // because `this` alone cannot tell whether the object still exists.
    auto place = [this, self, from, to](float k) {
        if (!self.Get()) return;
        MoveTo({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k, 0});
    };
    moveTween_ = engine::Tweens::NewSequence();
    moveTween_.Append(engine::Tweens::Float(0, 1, MoveDuration, place).SetEase(MoveEase))
        .Append(engine::Tweens::Float(1, 0, MoveDuration, place).SetEase(MoveEase));
    moveTween_.SetLoops(-1);
    if (!Active) moveTween_.Pause();
}

void Platform::Update() {
    if (moveTween_.IsActive()) {
        if (!Active && moveTween_.IsPlaying()) moveTween_.Pause();
        else if (Active && !moveTween_.IsPlaying()) moveTween_.Play();
    }
    // A negative RotateSpeed counts as no turning.
    const bool turning = Active && RotateSpeed > 0;
    if (turning) {
        engine::Transform& t = GetTransform();
        t.SetRotation(engine::Quat::Euler(0, 0, RotateSpeed * engine::Time::DeltaTime()) * t.Rotation());
        if (engine::Transform* piece = AttachedTransform()) piece->SetRotation(t.Rotation());
    }
    if (AllowInteraction)
        if (engine::Transform* piece = AttachedTransform()) GetTransform().SetPosition(piece->Position());
    if (Active && (moveTween_.IsPlaying() || turning)) LightSource::SetDirty();
}

void Platform::OnDestroy() { moveTween_.Kill(); }

} // namespace Solvane
