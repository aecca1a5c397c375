/*
 * Runs a goal piece: it follows the fill of its light collector and turns it into win counts, a
 * hum, particles and drawn discs. Awake subscribes to the collector and builds the parts that are
 * missing. Update then counts the orb and hands ratio and growth to OrbEffects, which starts and
 * stops its particles from those two values, while LateUpdate sets colours and disc size.
 * Completion arrives through the collector's event. The counters are static and shared by all
 * orbs, and a stored frame number ties them to one frame.
 */
#include "game/look/Orb.h"

#include "game/board/Config.h"
#include "game/board/GameView.h"
#include "game/board/LightCollector.h"
#include "game/look/EffectPresets.h"
#include "game/look/MeshRenderer.h"
#include "game/look/ParticleEffect.h"

#include "framework/device/AudioSystem.h"
#include "framework/device/HapticSystem.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

#include <algorithm>
#include <string>
#include <type_traits>

namespace Solvane {

using Zantic::Zanlib::AudioSystem;
using Zantic::Zanlib::HapticSystem;

namespace {
// The frame the counters belong to. It starts at -1, which no real frame has, so the first orb to
// run resets them.
int64_t& CountedFrame() {
    static int64_t frame = -1;
    return frame;
}
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// A text setting as plain text (an unset one reads empty).
template <typename T> std::string TextOf(const T& v) {
    if constexpr (std::is_same_v<T, std::string>) return v;
    else return v.value_or("");
}
} // namespace

// ---------------------------------------------------------------------------------------------
// OrbEffects
// ---------------------------------------------------------------------------------------------

void OrbEffects::SetColor(engine::Color color) {
    for (ParticleEffect* p : {InProgress.Get(), Core.Get(), InnerStar.Get()})
        if (p) p->startColor = color;
}

void OrbEffects::CreateDefaultEffects() {
    // The root emits nothing itself; the parts below it start and stop with it.
    ParticleEffect& root = EffectPresets::MakeEffect(Owner(), "Root", [](ParticleEffect& fx) { fx.rateOverTime = 0; });
    Root = engine::Ref<ParticleEffect>(&root);
    InProgress = engine::Ref<ParticleEffect>(&EffectPresets::MakeEffect(root.Owner(), "InProgress", &EffectPresets::OrbInProgress));
    Done = engine::Ref<ParticleEffect>(&EffectPresets::MakeEffect(root.Owner(), "Done", &EffectPresets::OrbDone));
    Core = engine::Ref<ParticleEffect>(&EffectPresets::MakeEffect(root.Owner(), "Core", &EffectPresets::OrbCore));
    InnerStar = engine::Ref<ParticleEffect>(&EffectPresets::MakeEffect(root.Owner(), "InnerStar", &EffectPresets::OrbInnerStar));
}

void OrbEffects::Update() {
    if (ParticleEffect* p = InProgress.Get()) {
        // Needs growth as well as a ratio below 1: at 0.4 and rising the effect plays, at 0.4 and
        // steady or falling it stops. The IsPlaying tests keep a running effect from being started
        // again on each frame.
        if (Growing && Ratio < 1) {
            if (!p->IsPlaying()) {
                p->prewarm = true;
                p->Play();
            }
        } else if (p->IsPlaying()) {
            p->Stop();
        }
    }
    if (Ratio >= 1) {
        if (ParticleEffect* d = Done.Get(); d && !d->IsPlaying()) {
            d->prewarm = true;
            d->Play();
        }
        if (ParticleEffect* p = InProgress.Get(); p && p->IsPlaying()) {
            p->Stop();
            p->Clear();
        }
    } else if (ParticleEffect* d = Done.Get(); d && d->IsPlaying()) {
        // A full orb that loses light drops below 1 and ends the effect, which can start again at
        // the next fill.
        d->Stop();
    }
    // With the default rates a ratio of 0.5 gives 30. The clamp holds the rate between the two
    // limits.
    if (ParticleEffect* c = Core.Get()) c->rateOverTime = CoreMinRate + (CoreMaxRate - CoreMinRate) * Clamp01(Ratio);
}

// ---------------------------------------------------------------------------------------------
// Orb
// ---------------------------------------------------------------------------------------------

void Orb::ResetCounters() {
    TotalOrbs = 0;
    OrbsComplete = 0;
    // Stamping the frame matters when the frame start makes this call: the orbs then find their
    // own frame number and don't wipe the counts of those that ran before them.
    CountedFrame() = engine::Time::FrameCount();
}

void Orb::Awake() {
    lc_ = GetComponent<LightCollector>();
    // The handler captures `this`, so the subscription is kept for OnDestroy to remove.
    if (lc_) completeSub_ = lc_->OnComplete.Subscribe([this] { OnComplete(); });
    if (AudioSystem* audio = AudioSystem::instance.Get()) {
        energyAS_ = audio->Mixer().CreateSource(audio->SoundsMixerGroup());
        // If no sound has this name the source stays without a clip and is never started; if
        // several do, the last one wins.
        for (const auto& s : audio->sounds)
            if (s.name == "orb_hum") energyAS_->SetClip(s.clip);
        energyAS_->SetLoop(true);
        energyAS_->SetVolume(0);
        if (energyAS_->Clip()) energyAS_->Play();  // loops silently until the orb fills
    }
    if (!Effects) {
        Effects = engine::Ref<OrbEffects>(&Owner().AddComponent<OrbEffects>());
        Effects->CreateDefaultEffects();
    }
    if (!OrbCompleteEffect)
        OrbCompleteEffect = engine::Ref<ParticleEffect>(
            &EffectPresets::MakeEffect(Owner(), "OrbCompleteEffect", &EffectPresets::OrbComplete));
    // Orders 0, 1 and 2 stack body, fill and ring. The fill's radius of 0.42 is the ring's inner
    // radius, so a full disc just meets the ring.
    auto make = [&](const char* name, engine::Mesh mesh, int order) { return &AddMeshChild(Owner(), name, std::move(mesh), order); };
    back_ = make("OrbBody", engine::Mesh::Disc(0.5f, 48), 0);
    fill_ = make("OrbFill", engine::Mesh::Disc(0.42f, 48), 1);
    ring_ = make("OrbRing", engine::Mesh::Ring(0.42f, 0.5f, 48), 2);
}

void Orb::Start() {
    // Waits for Start because it recolours the effects that Awake creates.
    if (lc_) ApplyColorId(lc_->ColorId());
}

void Orb::OnEnable() {
    if (Effects && Effects->Root) Effects->Root->Play();
}

void Orb::OnDestroy() {
    // Without this, a collector that outlives the orb would call into a destroyed object.
    if (lc_ && completeSub_) lc_->OnComplete.Unsubscribe(completeSub_);
    completeSub_ = 0;
    // The hum loops and its pointer is shared, so letting go of the pointer is not sure to end the
    // sound.
    if (energyAS_) energyAS_->Stop();
}

void Orb::ApplyColorId(ColorID colorId) {
    if (!lc_) return;
    // The collector changes first, since the colour read on the next line comes from it.
    lc_->ApplyColorId(colorId);
    engine::Color c = lc_->Color();
    if (OrbCompleteEffect) OrbCompleteEffect->startColor = c;
    if (Effects) {
        Effects->SetColor(c);
        if (Effects->Root) {
            // The restart makes the set begin again with the new start colour.
            Effects->Root->Stop();
            Effects->Root->Play();
        }
    }
}

void Orb::SetHumVolume(float v) {
    if (energyAS_) energyAS_->SetVolume(v);
}

void Orb::Update() {
    // Comes before the interactive test, so a frame on a non-interactive board leaves both
    // counters at 0. Equal counts alone therefore don't mean a full board.
    if (CountedFrame() != engine::Time::FrameCount()) ResetCounters();
    if (!GameView::IsInteractive || !lc_) {
        // The source keeps looping, so without this the hum would stay at its last volume.
        SetHumVolume(0);
        return;
    }
    if (lc_->IsComplete()) ++OrbsComplete;
    ++TotalOrbs;
    float ratio = lc_->CompleteRatio();
    // Both directions make the hum sound, but only Increasing counts as Growing for the particles.
    bool changing = lc_->State == LightCollectorState::Increasing || lc_->State == LightCollectorState::Decreasing;
    if (Effects) {
        Effects->Ratio = ratio;
        Effects->Growing = lc_->State == LightCollectorState::Increasing;
    }
    AudioSystem* audio = AudioSystem::instance.Get();
    bool sounds = audio ? audio->SoundsEnabled() : true;
    if (changing && sounds) {
        // With energyMaxVolume at 0.5, a ratio of 0.1 gives volume 0.25 and pitch 1.2; from 0.2 on
        // the volume stays at 0.5 while the pitch climbs to 3.
        SetHumVolume(energyMaxVolume * Clamp01(ratio / 0.2f));
        if (energyAS_) energyAS_->SetPitch(1 + 2 * ratio);
    } else {
        SetHumVolume(0);
    }
}

void Orb::OnComplete() {
    if (OrbCompleteEffect) OrbCompleteEffect->Play();
    if (!GameView::WinLoseScreenVisible) {
        if (AudioSystem* audio = AudioSystem::instance.Get()) audio->Play("orb_complete");
        if (GameConf().haptic_type.value_or("").find("orb") != std::string::npos)
            if (HapticSystem* h = HapticSystem::instance.Get()) h->VibrateSuccess();
    }
    if (!OrbFull.Empty()) OrbFull.Invoke(this);
}

// The look: a dim body, a ring in the rule's colour, and a disc that grows with the fill.
void Orb::LateUpdate() {
    // Awake makes the three discs together, so testing one covers them all. The interactive state
    // isn't asked for, so the look stays current while play is halted.
    if (!lc_ || !fill_) return;
    engine::Color c = lc_->Color();
    engine::Color fill = c;
    if (lc_->ColorId() == ColorID::Black) {  // any colour fills it: a neutral ring, filled in the mix
        c = {0.85f, 0.86f, 0.9f, 1};
        // `c` is already the neutral grey here, so an orb that no light hits falls back to grey
        // and not to black.
        fill = lc_->GetHittingColorMix().value_or(c);
    }
    float ratio = Clamp01(lc_->CompleteRatio());
    back_->material.color = {c.r * 0.25f, c.g * 0.25f, c.b * 0.25f, 0.85f};
    ring_->material.color = {c.r, c.g, c.b, 1};
    fill_->material.color = {fill.r, fill.g, fill.b, 0.95f};
    fill_->enabled = ratio > 0.001f;
    // A ratio of 0.25 gives a scale of 0.5, and so a quarter of the full area.
    float k = std::sqrt(ratio);  // area follows the ratio
    fill_->Owner().GetTransform().SetLocalScale({k, k, 1});
}

} // namespace Solvane
