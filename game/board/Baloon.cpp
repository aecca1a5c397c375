/*
 * Turns a light collector's progress into a balloon's colour, motion and end. Awake subscribes to
 * the collector, Start settles the colour, and Update follows the collector's state until the pop.
 * Colour changes go through UpdateColor, which remembers the last S and L to skip repeated work.
 * Without a collector no events are wired and Update does nothing.
 */
#include "game/board/Baloon.h"

#include "game/board/BoardHost.h"
#include "game/board/GameView.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"

#include "framework/base/ColorUtils.h"
#include "framework/device/AudioSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Solvane {

std::mt19937& Baloon::Random() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

void Baloon::Awake() {
    lc_ = GetComponent<LightCollector>();
    if (engine::SceneObject* gfx = GFX.Get()) gfxLocalPos_ = gfx->GetTransform().LocalPosition();
    if (!lc_) return;
    // The handlers capture a bare this, so OnDestroy has to unsubscribe them before the balloon is
    // gone.
    subs_[0] = lc_->OnIncreasing.Subscribe([this] {
        UpdateColor(onColorS, onColorL);
        StopAutoMove();
    });
    subs_[1] = lc_->OnDecreasing.Subscribe([this] {
        UpdateColor(offColorS, offColorL);
        StartAutoMove();
    });
    subs_[2] = lc_->OnComplete.Subscribe([this] { Pop(); });
}

void Baloon::Start() {
    if (!lc_) return;
    ColorID id = lc_->ColorId();
    if (RandomColor) id = static_cast<ColorID>(std::uniform_int_distribution<int>(0, Colors::kPalletSize - 1)(Random()));
    ApplyColorId(id);
}

void Baloon::OnDestroy() {
    if (!lc_) return;
    lc_->OnIncreasing.Unsubscribe(subs_[0]);
    lc_->OnDecreasing.Unsubscribe(subs_[1]);
    lc_->OnComplete.Unsubscribe(subs_[2]);
    lc_ = nullptr;
}

void Baloon::ApplyColorId(ColorID colorId) {
    if (!lc_) return;
    // The collector goes first because UpdateColor reads the colour back from it.
    lc_->ApplyColorId(colorId);
    // A new colour is shown even when the look's S and L stay.
    currS_ = currL_ = -1;
    UpdateColor(offColorS, offColorL);
}

void Baloon::UpdateColor(float S, float L) {
    if (!lc_ || (S == currS_ && L == currL_)) return;
    currS_ = S;
    currL_ = L;
    const engine::Color c = lc_->Color();
    if (lc_->ColorId() == ColorID::Black) {
        shown_ = c;
        return;
    }
    // White has no hue, so it stays at saturation 0 even when S is 1.
    const float s = lc_->ColorId() == ColorID::White ? 0.0f : S;
    shown_ = Zantic::Zanlib::SetLuminance(Zantic::Zanlib::SetSaturation(c, s), L);
}

void Baloon::StartAutoMove() {
    GfxHome();
    autoMove_ = true;
    OnAutoMove.Invoke(true);
}

void Baloon::StopAutoMove() {
    // The drift is told to end before GFX goes home; StartAutoMove resets GFX first, then starts
    // it.
    autoMove_ = false;
    OnAutoMove.Invoke(false);
    GfxHome();
}

void Baloon::GfxHome() {
    if (engine::SceneObject* gfx = GFX.Get()) gfx->GetTransform().SetLocalPosition(gfxLocalPos_);
}

void Baloon::Update() {
    if (!lc_ || popped_) return;
    if (lc_->State == LightCollectorState::Increasing) {
        vibrating_ = true;
        std::uniform_real_distribution<float> off(-VibrateRange, VibrateRange);
        const float dx = off(Random());
        const float dy = off(Random());
        // Offsets start from the stored place, not the current one, so trembling cannot wander.
        if (engine::SceneObject* gfx = GFX.Get()) gfx->GetTransform().SetLocalPosition(gfxLocalPos_ + engine::Vec3{dx, dy, 0});
        return;
    }
    if (lc_->IsHitBySpecificColor()) UpdateColor(onColorS, onColorL);
    else UpdateColor(offColorS, offColorL);
    // Only the first frame after trembling resets GFX; doing so every frame would undo the drift.
    if (vibrating_) {
        vibrating_ = false;
        GfxHome();
    }
}

void Baloon::Pop() {
    if (popped_) return;
    // Set before any listener runs, so a nested call returns at once.
    popped_ = true;
    OnPopped.Invoke();
    if (GameView::IsInteractive)
        if (auto* audio = Zantic::Zanlib::AudioSystem::instance.Get()) audio->Play("baloon_pop");
    BoardHost::Current().BalloonPopped(Owner());
    LightSource::SetDirty();
    // Listeners still need the object: BallonsLevel reads its position, so Destroy comes last.
    OnPop.Invoke(*this);
    engine::Destroy(&Owner());
}

} // namespace Solvane
