/*
 * Turns collector events into changes of other level pieces. A Switch passes its state to one
 * component of its target, a Door scales its leaf over several frames, and a LightGroup forwards
 * the state to its child sources. A Door can be driven by its own collector and by a Switch, both
 * through SetActive. The event handlers capture `this`, so Door and Switch unsubscribe in
 * OnDestroy.
 */
#include "game/board/Switches.h"

#include "game/board/GameView.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"
#include "game/board/Platform.h"
#include "game/board/Spawner.h"
#include "game/board/SwitchIndicator.h"

#include "framework/base/DebugX.h"
#include "framework/device/AudioSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <string>

namespace Solvane {

namespace {

void PlaySound(const char* sound) {
    if (auto* audio = Zantic::Zanlib::AudioSystem::instance.Get()) audio->Play(sound);
}

// Light sources among the children of `root` (itself excluded), in tree order.
std::vector<LightSource*> ChildSources(const engine::SceneObject& root) {
    std::vector<LightSource*> out;
    for (LightSource* s : root.GetComponentsInChildren<LightSource>(true))
        if (&s->Owner() != &root) out.push_back(s);
    return out;
}

// Recolours the collector of `owner` through its indicator, else directly.
void RecolourCollector(engine::Component& owner, LightCollector* lc, ColorID colorId) {
    // The indicator finds the collector itself and passes the rule on, so only one of the two
    // calls is needed.
    if (auto* indicator = owner.GetComponent<SwitchIndicator>()) indicator->ApplyColorId(colorId);
    else if (lc) lc->ApplyColorId(colorId);
    LightSource::SetDirty();
}

} // namespace

// ---- Door ----

void Door::ApplyColorId(ColorID colorId) { RecolourCollector(*this, lc_ ? lc_ : GetComponent<LightCollector>(), colorId); }

void Door::Awake() {
    lc_ = GetComponent<LightCollector>();
    if (!lc_) return;
    completeSub_ = lc_->OnComplete.Subscribe([this] { SetActive(true); });
    // Closing begins as soon as the fill drops, without waiting for the collector to empty.
    decreasingSub_ = lc_->OnDecreasing.Subscribe([this] { SetActive(false); });
}

void Door::OnDestroy() {
    if (!lc_) return;
    lc_->OnComplete.Unsubscribe(completeSub_);
    lc_->OnDecreasing.Unsubscribe(decreasingSub_);
    lc_ = nullptr;
}

void Door::SetActive(bool value) {
    active_ = value;
    PlaySound(value ? "door_opening" : "door_closing");
    engine::SceneObject* leaf = MovingDoor.Get();
    if (!leaf) {
        moving_ = false;
        return;
    }
    // A change replaces the one under way, starting from where the leaf is.
    from_ = leaf->GetTransform().LocalScale().x;
    to_ = value ? 0.0f : 1.0f;
    // The full duration applies whatever distance is left: a door reversed at x scale 0.4 with
    // CloseDuration 1 takes a whole second to reach 1.
    duration_ = value ? OpenDuration : CloseDuration;
    elapsed_ = 0;
    moving_ = true;
    // With no duration, Update computes t = 1 and puts the leaf at its end scale within this call.
    if (duration_ <= 0) Update();
}

void Door::Update() {
    if (!moving_) return;
    engine::SceneObject* leaf = MovingDoor.Get();
    if (!leaf) {
        moving_ = false;
        return;
    }
    elapsed_ += engine::Time::DeltaTime();
    // The cap stops a long frame from overshooting, and the test avoids dividing by zero. Opening
    // from 1 to 0 with 0.5 of 2 seconds spent gives t = 0.25 and x scale 0.75.
    float t = duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f;
    engine::Vec3 s = leaf->GetTransform().LocalScale();
    s.x = from_ + (to_ - from_) * t;
    leaf->GetTransform().SetLocalScale(s);
    // Beams see the leaf move.
    LightSource::SetDirty();
    if (t >= 1) moving_ = false;
}

// ---- LightGroup ----

void LightGroup::Start() {
    std::vector<LightSource*> sources = ChildSources(Owner());
    for (size_t i = 0; i < sources.size(); ++i) {
        LightSource* s = sources[i];
        // The palette holds eight colours: a larger group repeats them.
        int id = static_cast<int>(i % 8);
        // The index advances past white sources too: coloured, white, coloured gives ids 0 and 2,
        // and the ninth source starts again at 0.
        if (s->IsWhite) continue;
        s->ColorID = static_cast<ColorID>(id);
        s->Color = Colors::GetByID(id);
    }
}

void LightGroup::SetActive(bool value) {
    for (LightSource* s : ChildSources(Owner())) s->Active = value;
    LightSource::SetDirty();
}

// ---- Switch ----

void Switch::Awake() {
    lc_ = GetComponent<LightCollector>();
    if (lc_) {
        // Inverse is read when an event fires, so changing it later affects the next event but
        // does not itself move the target. A normal switch is on only from full until the first
        // loss; an inverse one goes off at the first gain and returns when empty.
        subs_[0] = lc_->OnComplete.Subscribe([this] { if (!Inverse) Turn(true); });
        subs_[1] = lc_->OnEmpty.Subscribe([this] { if (Inverse) Turn(true); });
        subs_[2] = lc_->OnDecreasing.Subscribe([this] { if (!Inverse) Turn(false); });
        subs_[3] = lc_->OnIncreasing.Subscribe([this] { if (Inverse) Turn(false); });
    }
    // Calling this instead of Turn keeps the switch sound out of creation, though a Door target
    // still plays its own.
    SetTargetState(Inverse);
}

void Switch::OnDestroy() {
    if (!lc_) return;
    lc_->OnComplete.Unsubscribe(subs_[0]);
    lc_->OnEmpty.Unsubscribe(subs_[1]);
    lc_->OnDecreasing.Unsubscribe(subs_[2]);
    lc_->OnIncreasing.Unsubscribe(subs_[3]);
    lc_ = nullptr;
}

void Switch::ApplyColorId(ColorID colorId) { RecolourCollector(*this, lc_ ? lc_ : GetComponent<LightCollector>(), colorId); }

void Switch::Turn(bool on) {
    if (GameView::LevelStarted) PlaySound(on ? "switch_on" : "switch_off");
    SetTargetState(on);
}

void Switch::SetTargetState(bool active) {
    engine::SceneObject* target = Target.Get();
    if (target) {
        if (auto* platform = target->GetComponent<Platform>()) {
            // Platform and Spawner read Active in their own Update, so setting the field is
            // enough; a light source also needs light marked dirty.
            platform->Active = active;
            return;
        }
        // On an object carrying both a group and a source, the group wins and only the children
        // change, since ChildSources leaves out the root.
        if (auto* group = target->GetComponent<LightGroup>()) {
            group->SetActive(active);
            return;
        }
        if (auto* source = target->GetComponent<LightSource>()) {
            source->Active = active;
            LightSource::SetDirty();
            return;
        }
        if (auto* spawner = target->GetComponent<Spawner>()) {
            spawner->Active = active;
            return;
        }
        if (auto* door = target->GetComponent<Door>()) {
            door->SetActive(active);
            return;
        }
    }
    Zantic::Zanlib::DebugX::LogError("unknown target for switch: " + (target ? target->Name() : std::string("null")));
}

} // namespace Solvane
