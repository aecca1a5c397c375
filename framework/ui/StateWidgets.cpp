/*
 * Keeps small widgets in step with state properties and fits a rectangle to the screen. Each bound
 * widget subscribes to its property, redraws when it changes and stores in unbind_ the function
 * that ends the subscription, which OnDestroy calls. The first drawing is done by hand, since a
 * subscription reports only later changes. Callbacks and tweens hold Ref handles and test them,
 * because they can run after the widget or its note has gone.
 */
#include "framework/ui/StateWidgets.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIScreen.h"
#include "framework/ui/TweenExtensions.h"

namespace Zantic::Zanlib {

using engine::Ref;

std::string FormatIntTemplate(const std::string& templ, int value) {
    std::string out = templ;
    const std::string v = std::to_string(value);
    // The search resumes behind the inserted number, so inserted text is not scanned again.
    // "{0}/{0}" with 12 becomes "12/{0}", then the search goes on from index 2 and yields "12/12".
    for (size_t at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at + v.size())) out.replace(at, 3, v);
    return out;
}

namespace {

// A scale punch of (1.5, 1.5, 1.5) for 0.5 s times the time scale, vibrato 1, elasticity 1.
void Punch(engine::SceneObject& o) {
    // The tween reads and writes through a Ref, so an object destroyed in mid-punch is left alone
    // and the getter falls back to a zero vector.
    Ref<engine::SceneObject> r(&o);
    engine::Tweens::Punch([r] { return r ? r->GetTransform().LocalScale() : engine::Vec3{}; },
                          [r](engine::Vec3 v) { if (r) r->GetTransform().SetLocalScale(v); }, {1.5f, 1.5f, 1.5f},
                          0.5f * engine::Time::TimeScale(), 1, 1)
        .SetTarget(&o);
}

// Subscribes `fn(old, new)` to the property and returns how to end it.
std::function<void()> Bind(StatePropertyBase<int32_t>& p, std::function<void(int, int)> fn) {
    const engine::EventId id = p.OnChange.Subscribe([fn](int32_t o, int32_t n) { fn(o, n); });
    // The returned function keeps a plain pointer to the property, so the property must outlive
    // the widget that calls it.
    StatePropertyBase<int32_t>* prop = &p;
    return [prop, id] { (void)prop->OnChange.Unsubscribe(id); };
}

} // namespace

// ---------------------------------------------------------------- ToggleImageButton

void ToggleImageButton::Awake() {
    if (!image) image = Owner().GetComponent<engine::ui::Image>();
    if (!button) button = Owner().GetComponent<engine::ui::Button>();
    Ref<ToggleImageButton> self(this);
    if (auto* b = button.Get()) b->onClick.Subscribe([self] { if (self) self->OnClick(); });
    // A widget without a property name gets no subscription, and UpdateSprite leaves its image as
    // the layout set it.
    if (state.SerializedName.empty()) return;
    StatePropertyBase<bool>& p = state.StateProperty();
    const engine::EventId id = p.OnChange.Subscribe([self](bool, bool) { if (self) self->UpdateSprite(); });
    StatePropertyBase<bool>* prop = &p;
    unbind_ = [prop, id] { (void)prop->OnChange.Unsubscribe(id); };
}

void ToggleImageButton::OnDestroy() {
    if (unbind_) unbind_();
    unbind_ = nullptr;
}

void ToggleImageButton::OnClick() {
    StatePropertyBase<bool>& p = state.StateProperty();
    p.SetValue(!p.Value());
    UpdateSprite();
}

void ToggleImageButton::UpdateSprite() {
    if (state.SerializedName.empty()) return;
    if (auto* img = image.Get()) img->sprite = state.StateProperty().Value() ? OnImage : OffImage;
}

// ---------------------------------------------------------------- StateBasedIntBadge

void StateBasedIntBadge::Start() {
    if (!Text) Text = Owner().GetComponent<engine::ui::Text>();
    // The text's own content has to be saved as the template before the first UpdateValue below,
    // which overwrites the placeholder with a number.
    if (TextTemplate.empty() && Text && Text->text.find("{0}") != std::string::npos) TextTemplate = Text->text;
    StatePropertyBase<int32_t>& p = StatePropertyRef.StateProperty();
    Ref<StateBasedIntBadge> self(this);
    unbind_ = Bind(p, [self](int o, int n) { if (self) self->UpdateValue(o, n); });
    // Passing the same value as old and new draws the badge without a punch.
    UpdateValue(p.Value(), p.Value());
}

void StateBasedIntBadge::OnDestroy() {
    if (unbind_) unbind_();
    unbind_ = nullptr;
}

void StateBasedIntBadge::UpdateValue(int oldValue, int newValue) {
    // Hiding the object does not end the subscription, so a change from 0 to 3 still arrives here
    // and shows it again.
    Owner().SetActive(!(HideIfZero && newValue == 0));
    if (auto* t = Text.Get()) t->text = TextTemplate.empty() ? std::to_string(newValue) : FormatIntTemplate(TextTemplate, newValue);
    if (oldValue != newValue) PunchAnimation();
}

void StateBasedIntBadge::PunchAnimation() { Punch(Owner()); }

// ---------------------------------------------------------------- StateIntDisplay

void StateIntDisplay::Awake() { text_ = Owner().GetComponent<engine::ui::Text>(); }

void StateIntDisplay::Start() {
    StatePropertyBase<int32_t>& p = StatePropertyRef.StateProperty();
    Ref<StateIntDisplay> self(this);
    unbind_ = Bind(p, [self](int o, int n) { if (self) self->UpdateValue(o, n); });
    // Equal old and new values fill in the text at start without sending a note flying.
    UpdateValue(p.Value(), p.Value());
}

void StateIntDisplay::OnDestroy() {
    if (unbind_) unbind_();
    unbind_ = nullptr;
}

void StateIntDisplay::PunchAnimation() { Punch(Owner()); }

void StateIntDisplay::UpdateValue(int oldValue, int newValue) {
    Owner().SetActive(!(HideIfZero && newValue == 0));
    engine::ui::Text* t = text_.Get();
    const std::string shown = std::to_string(newValue);
    // When the text already shows the number, nothing more happens and no note flies.
    if (!t || t->text == shown) return;
    t->text = shown;
    if (oldValue == newValue || !ChangeNotifications || !ChangeNotificationTemplate) return;
    // Going from 5 to 8 gives d = 3, a note "+3" and an upward flight; going from 8 to 5 gives
    // "-3" and a downward one. Zero cannot occur here, as equal values returned above.
    const int d = newValue - oldValue;
    engine::SceneObject& note = engine::Instantiate(*ChangeNotificationTemplate, &t->Owner());
    note.SetActive(true);
    if (auto* r = engine::ui::RectOf(note)) r->SetLocalPosition(changeNotificationStartPosShift.XY());
    else note.GetTransform().SetLocalPosition(changeNotificationStartPosShift);
    Ref<engine::ui::Text> noteText(note.GetComponentInChildren<engine::ui::Text>(true));
    if (noteText) noteText->text = d >= 1 ? "+" + std::to_string(d) : std::to_string(d);
    Ref<engine::SceneObject> n(&note);
    // The flight and the fade take half the duration each and run one after the other: with a
    // duration of 1 and time scale 1, 0.5 s of rising and then 0.5 s of fading.
    const float time = changeNotificationsFlightDuration * 0.5f * engine::Time::TimeScale();
    const float dy = d > 0 ? changeNotificationsFlightDelta : -changeNotificationsFlightDelta;
    // The start position is local but the flight is in world units, so the target can be worked
    // out only after the note has been parented and placed.
    const float targetY = TweenExtensions::WorldPositionOf(note).y + dy;
    engine::Sequence seq = engine::Tweens::NewSequence();
    seq.Append(engine::Tweens::To([n] { return n ? TweenExtensions::WorldPositionOf(*n).y : 0.0f; },
                                  [n](float y) {
                                      if (!n) return;
                                      // Position is read afresh at each step and only y is
                                      // replaced, so the note keeps following sideways movement of
                                      // its parent.
                                      engine::Vec3 p = TweenExtensions::WorldPositionOf(*n);
                                      p.y = y;
                                      TweenExtensions::SetWorldPositionOf(*n, p);
                                  },
                                  targetY, time)
                   .SetEase(engine::Ease::OutQuint))
        .Append(engine::Tweens::To([noteText] { return noteText ? noteText->color.a : 0.0f; },
                                   [noteText](float a) { if (noteText) noteText->color.a = a; }, 0.0f, time)
                    .SetEase(engine::Ease::OutQuint))
        .AppendCallback([n] { if (n) engine::Destroy(n.Get()); });
}

// ---------------------------------------------------------------- CanvasAspectFit

void CanvasAspectFit::Awake() {
    initialSize_ = engine::ui::EnsureRect(Owner()).Size();
    UpdateSize();
}

// Sizes are worked out from initialSize_ and not from the current size, so repeated calls do not
// add up. On a 2000 x 1000 screen an initial 800 x 600 becomes 1200 x 600 with the vertical axis
// fixed, and 800 x 300 with the horizontal one, where the initial height is multiplied by H / W.
void CanvasAspectFit::UpdateSize() {
    const float W = float(engine::ui::UIScreen::Width()), H = float(engine::ui::UIScreen::Height());
    engine::ui::RectTransform& r = engine::ui::EnsureRect(Owner());
    const engine::Vec2 size = FixedAxis == AspectAxis::Vertical ? engine::Vec2{initialSize_.y * W / H, initialSize_.y}
                                                                : engine::Vec2{initialSize_.x, initialSize_.y * H / W};
    r.SetSizeWithCurrentAnchors(engine::ui::Axis::Horizontal, size.x);
    r.SetSizeWithCurrentAnchors(engine::ui::Axis::Vertical, size.y);
}

} // namespace Zantic::Zanlib
