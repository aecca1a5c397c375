/*
 * Turns the fill events of a light collector into a bomb's fuse, smoke, sound and glow, ending in
 * a single explosion. Awake subscribes four handlers to the collector; these switch the effects,
 * while Update blends the glow between events. Without a collector nothing is subscribed, and only
 * the sound is silenced on removal.
 */
#include "game/board/Bomb.h"

#include "game/board/BoardHost.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"

#include "framework/base/ColorUtils.h"
#include "framework/device/AudioSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Solvane {

namespace {

Zantic::Zanlib::AudioSystem* Audio() { return Zantic::Zanlib::AudioSystem::instance.Get(); }

engine::Color Blend(engine::Color a, engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void Play(const engine::Ref<engine::ParticleSystem>& fx) {
    if (engine::ParticleSystem* p = fx.Get()) p->Play();
}

void Stop(const engine::Ref<engine::ParticleSystem>& fx) {
    if (engine::ParticleSystem* p = fx.Get()) p->Stop();
}

} // namespace

void Bomb::Awake() {
    lc_ = GetComponent<LightCollector>();
    if (!lc_) return;
    subs_[0] = lc_->OnIncreasing.Subscribe([this] { Heating(); });
    subs_[1] = lc_->OnDecreasing.Subscribe([this] { Cooling(); });
    subs_[2] = lc_->OnEmpty.Subscribe([this] { Cold(); });
    subs_[3] = lc_->OnComplete.Subscribe([this] { Explode(); });
}

void Bomb::Start() {
    if (lc_) ApplyColorId(lc_->ColorId());
}

void Bomb::OnDestroy() {
    // Each id goes back to the event that issued it, in the slot order Awake filled.
    if (lc_) {
        lc_->OnIncreasing.Unsubscribe(subs_[0]);
        lc_->OnDecreasing.Unsubscribe(subs_[1]);
        lc_->OnEmpty.Unsubscribe(subs_[2]);
        lc_->OnComplete.Unsubscribe(subs_[3]);
        lc_ = nullptr;
    }
    // A bomb removed while hot (the level closed) leaves no fuse sound behind.
    if (auto* audio = Audio()) audio->Stop("bomb_hot");
}

// The collector takes the new rule first because its Color() is read right after; the other order
// would derive maxColor_ from the old rule.
void Bomb::ApplyColorId(ColorID colorId) {
    if (!lc_) return;
    lc_->ApplyColorId(colorId);
    maxColor_ = Zantic::Zanlib::SetLuminance(lc_->Color(), 0.75f);
}

engine::Color Bomb::ColorMaterialColor() const {
    if (lc_ && lc_->ColorId() == ColorID::Black) return lc_->Color();
    return maxColor_;
}

// With maxColor_ at (0.75, 0, 0, 1) and a fill ratio of 0.5, the glow is (0.375, 0, 0, 1). After
// the explosion the early return leaves heat_ at maxColor_.
void Bomb::Update() {
    if (!lc_ || exploded_) return;
    if (lc_->State == LightCollectorState::Increasing || lc_->State == LightCollectorState::Decreasing)
        heat_ = Blend({0, 0, 0, 1}, maxColor_, lc_->CompleteRatio());
}

void Bomb::Heating() {
    Play(FuseEffect1);
    Stop(SmokeEffect);
    if (auto* audio = Audio()) audio->Play("bomb_hot");
}

void Bomb::Cooling() {
    Stop(FuseEffect1);
    Play(SmokeEffect);
    if (auto* audio = Audio()) audio->Stop("bomb_hot");
}

void Bomb::Cold() {
    Stop(FuseEffect1);
    Stop(SmokeEffect);
    heat_ = {0, 0, 0, 1};
}

// The flag is set before OnExplode runs, so a listener that leads back here returns at once.
// Destroy comes last because the listeners and the host still work with the bomb's object.
void Bomb::Explode() {
    if (exploded_) return;
    exploded_ = true;
    heat_ = maxColor_;
    OnExplode.Invoke();
    if (auto* audio = Audio()) audio->Stop("bomb_hot");
    BoardHost::Current().BombExploded(Owner());
    LightSource::SetDirty();
    engine::Destroy(&Owner());
}

} // namespace Solvane
