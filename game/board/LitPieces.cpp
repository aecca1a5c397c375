/*
 * Turns a collector's complete and empty events into a sound followed by a virtual hook. The base
 * class owns both subscriptions from Awake to OnDestroy, while the overridden hooks switch a
 * target source or destroy their own object, then mark light dirty.
 */
#include "game/board/LitPieces.h"

#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"

#include "framework/device/AudioSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Solvane {

void CollectorPiece::Awake() {
    lc_ = GetComponent<LightCollector>();
    if (!lc_) return;
    completeSub_ = lc_->OnComplete.Subscribe([this] {
        Play(CompleteSound());
        Completed();
    });
    // The sound also decides the subscription: a piece without an empty sound does not get its
    // Emptied hook called either.
    if (*EmptySound())
        emptySub_ = lc_->OnEmpty.Subscribe([this] {
            Play(EmptySound());
            Emptied();
        });
}

void CollectorPiece::OnDestroy() {
    if (!lc_) return;
    if (completeSub_) lc_->OnComplete.Unsubscribe(completeSub_);
    if (emptySub_) lc_->OnEmpty.Unsubscribe(emptySub_);
    completeSub_ = emptySub_ = 0;
}

void CollectorPiece::Play(const char* sound) {
    if (!*sound) return;
    if (auto* audio = Zantic::Zanlib::AudioSystem::instance.Get()) audio->Play(sound);
}

void PoweredLightSource::Awake() {
    CollectorPiece::Awake();
    if (LightSource* t = Target.Get()) t->Active = false;
}

// A target set after creation (by the level) starts inactive too.
void PoweredLightSource::Start() {
    // Awake can only switch off a target that is already set. The IsComplete test leaves the
    // source on when the collector has filled before this step.
    if (LightSource* t = Target.Get(); t && !(Collector() && Collector()->IsComplete())) t->Active = false;
}

void PoweredLightSource::Completed() {
    if (LightSource* t = Target.Get()) t->Active = true;
    LightSource::SetDirty();
}

void PoweredLightSource::Emptied() {
    if (LightSource* t = Target.Get()) t->Active = false;
    LightSource::SetDirty();
}

// The beams it stopped run on once it is gone: light is marked dirty with the removal.
void Rocket::Completed() {
    engine::Destroy(&Owner());
    LightSource::SetDirty();
}

void Fireworks::Completed() {
    engine::Destroy(&Owner());
    LightSource::SetDirty();
}

} // namespace Solvane
