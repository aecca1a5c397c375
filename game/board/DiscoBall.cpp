/*
 * Runs the ball as a small state machine driven from two sides: events of the collector beside it
 * switch the ring of beams and the music, while Update polls the board's interactivity to pause,
 * fade or resume the music. Awake must find the collector first, because Start puts it on each
 * light's ignore list and reads the colours already hitting it. The lights are recoloured or
 * switched in place and never rebuilt, and each such change ends by marking the light sources
 * dirty. The flag discoPlaying_ and the timer fadeElapsed_ are shared by the event handlers and
 * Update, so a new event also cancels a running fade.
 */
#include "game/board/DiscoBall.h"

#include "game/board/BoardHost.h"
#include "game/board/GameView.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"

#include "framework/device/AudioSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quat.h"

#include <algorithm>

namespace Solvane {

namespace {

constexpr const char* kMusic = "disco";
constexpr float kWinVolume = 0.3f;    // share of the volume kept after a win
constexpr float kWinFadeSeconds = 1;  // the fade's length

Zantic::Zanlib::AudioSystem* Audio() { return Zantic::Zanlib::AudioSystem::instance.Get(); }

// Null when there is no audio system, no sound under this key, or no source for it yet, so each
// caller tests the result before touching the volume.
engine::AudioSource* MusicSource() {
    auto* audio = Audio();
    Zantic::Zanlib::SoundConfig* s = audio ? audio->GetSound(kMusic) : nullptr;
    return s ? s->source.get() : nullptr;
}

} // namespace

void DiscoBall::Awake() {
    lc_ = GetComponent<LightCollector>();
    if (!lc_) return;
    subs_[0] = lc_->OnComplete.Subscribe([this] { Completed(); });
    subs_[1] = lc_->OnEmpty.Subscribe([this] { Emptied(); });
    subs_[2] = lc_->OnColorsHitChanged.Subscribe([this] { ColorsHitChanged(); });
}

void DiscoBall::Start() {
    const int n = std::max(0, NumLights);
    for (int i = 0; i < n; ++i) {
        engine::SceneObject& o = engine::SceneObject::Create("lightSource", &Owner());
        // Even steps round the ring: 16 lights stand 22.5 degrees apart, light 3 at 67.5. A zero
        // or negative NumLights gives n = 0, so the loop and its division never run.
        o.GetTransform().SetLocalRotation(engine::Quat::AngleAxis(360.0f / float(n) * float(i), {0, 0, 1}));
        // Inactive before its first step, so it never traces before the ball is full.
        auto& ls = o.AddComponent<LightSource>();
        ls.Active = false;
        ls.Origin = engine::Ref<engine::SceneObject>(&o);
        if (lc_) ls.ignoreList.insert(lc_);
        lights_.emplace_back(&ls);
    }
    // Colours that arrived before the ring existed (a ball dropped into a beam).
    if (lc_ && !lc_->ColorsHit().empty()) ColorsHitChanged();
    if (auto* audio = Audio())
        if (Zantic::Zanlib::SoundConfig* s = audio->GetSound(kMusic)) volume_ = s->volume;
}

// The subscribed lambdas capture this object, so they are removed before it goes away.
void DiscoBall::OnDestroy() {
    if (lc_) {
        lc_->OnComplete.Unsubscribe(subs_[0]);
        lc_->OnEmpty.Unsubscribe(subs_[1]);
        lc_->OnColorsHitChanged.Unsubscribe(subs_[2]);
        lc_ = nullptr;
    }
    if (auto* audio = Audio()) audio->Stop(kMusic);
}

void DiscoBall::ColorsHitChanged() {
    if (!lc_) return;
    std::vector<int> colors;
    for (const auto& [id, share] : lc_->ColorsHit()) colors.push_back(static_cast<int>(id));
    // Returning here leaves the lights their last colours and keeps the modulo below from dividing
    // by zero.
    if (colors.empty()) {
        if (engine::ParticleSystem* fx = OnEffect.Get()) {
            fx->Stop();
            fx->Clear();
        }
        return;
    }
    if (engine::ParticleSystem* fx = OnEffect.Get(); fx && !fx->IsPlaying()) fx->Play();
    if (std::find(colors.begin(), colors.end(), static_cast<int>(ColorID::White)) != colors.end()) {
        colors.clear();
        for (int id = 0; id < Colors::kPalletSize; ++id) colors.push_back(id);
    }
    // Sorting makes the ring independent of the order in which the collector lists its colours.
    // With colours 2 and 5, lights 0, 1, 2, 3 take 2, 5, 2, 5.
    std::sort(colors.begin(), colors.end());
    for (size_t i = 0; i < lights_.size(); ++i)
        if (LightSource* ls = lights_[i].Get()) ls->ApplyColorId(static_cast<ColorID>(colors[i % colors.size()]));
    LightSource::SetDirty();
}

void DiscoBall::Completed() {
    if (auto* audio = Audio()) audio->Play(kMusic);
    discoPlaying_ = true;
    fadeElapsed_ = -1;
    scaleDuration_ = 0.5f;
    SetLightsActive(true);
}

void DiscoBall::Emptied() {
    if (auto* audio = Audio()) audio->Stop(kMusic);
    discoPlaying_ = false;
    fadeElapsed_ = -1;
    scaleDuration_ = 0;
    if (engine::SceneObject* vfx = DiscoBallVFX.Get()) vfx->GetTransform().SetLocalScale({1, 1, 1});
    SetLightsActive(false);
}

void DiscoBall::SetLightsActive(bool active) {
    for (const auto& l : lights_)
        if (LightSource* ls = l.Get()) ls->Active = active;
    LightSource::SetDirty();
}

void DiscoBall::Update() {
    if (!lc_) return;
    const bool interactive = GameView::IsInteractive;
    // Clearing discoPlaying_ makes this block run once per interruption. A fade started here takes
    // its first step in the same frame, in the block below.
    if (discoPlaying_ && !interactive) {
        if (BoardHost::Current().LevelWon()) {
            engine::AudioSource* src = MusicSource();
            fadeFrom_ = src ? src->Volume() : volume_;
            fadeElapsed_ = 0;
        } else if (auto* audio = Audio()) {
            audio->Stop(kMusic);
        }
        discoPlaying_ = false;
    }
    if (fadeElapsed_ >= 0) {
        fadeElapsed_ += engine::Time::DeltaTime();
        const float t = std::min(1.0f, fadeElapsed_ / kWinFadeSeconds);
        // The target is a share of the normal volume, not of the volume at the start. With both at
        // 1, half a second in gives 1 + (0.3 - 1) x 0.5 = 0.65.
        if (engine::AudioSource* src = MusicSource()) src->SetVolume(fadeFrom_ + (volume_ * kWinVolume - fadeFrom_) * t);
        if (t >= 1) fadeElapsed_ = -1;
    }
    // Resuming needs no new collector event, because the collector's state is polled. The volume
    // is set back since a fade may have lowered it, and the timer is cleared so that an unfinished
    // fade cannot lower it again.
    if (interactive && lc_->State == LightCollectorState::Complete && !discoPlaying_) {
        if (auto* audio = Audio()) audio->Play(kMusic);
        if (engine::AudioSource* src = MusicSource()) src->SetVolume(volume_);
        discoPlaying_ = true;
        fadeElapsed_ = -1;
    }
}

} // namespace Solvane
