/*
 * Runs two rating flows: a verdict prompt for a level and a five-star dialog for the app. In the
 * prompt a verdict click reaches RateThisLevel::Rate, which reports it, animates both LikeBtns and
 * then either opens the comment box or fades the prompt out; enabling the object again rewinds all
 * of this, so one instance can serve many levels. In the dialog, pointer events from the star
 * areas pass through StarsBegin, StarsUpdate and StarsEnd, which share currentlyRating and
 * StarsRating with ColorStars. The two dialog buttons then turn the outcome into a user action
 * before closing, and ShowOurRatingDialog passes both results to the store review system.
 */
#include "game/menus/RatingScreens.h"

#include "game/board/Config.h"
#include "game/screens/UIManager.h"

#include "framework/analytics/ZanticAnalytics.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIScreen.h"

#include <algorithm>
#include <cctype>

namespace Solvane {

using Zantic::Zanlib::ZanticAnalytics;
using RatingUserAction = Zantic::Zanlib::RatingUserAction;

namespace {

// A 1080x1920 screen gives 1.778 and passes; a 1536x2048 one gives 1.333 and does not.
constexpr float kMinAspect = 1.7666667f;  // screen height / width that leaves room for the prompt

std::string RateLevelText() { return GameConf().rate_level_text.value_or(""); }

// Tweens a graphic's alpha.
engine::Tween FadeAlpha(engine::ui::Graphic* g, float to, float duration) {
    // Both lambdas hold a Ref and test it at each step, so a graphic destroyed in mid-tween reads
    // as 0 and is no longer written to.
    engine::Ref<engine::ui::Graphic> r(g);
    return engine::Tweens::To([r] { return r ? r->color.a : 0.0f; },
                              [r](float a) { if (auto* x = r.Get()) x->color.a = a; }, to, duration);
}
// Tweens an object's x scale.
engine::Tween ScaleX(engine::SceneObject* o, float to, float duration) {
    engine::Ref<engine::SceneObject> r(o);
    return engine::Tweens::To([r] { return r ? r->GetTransform().LocalScale().x : 0.0f; },
                              [r](float x) {
                                  if (auto* obj = r.Get()) {
                                      // The scale is read back at each step so that y and z keep
                                      // whatever values they have.
                                      engine::Vec3 s = obj->GetTransform().LocalScale();
                                      s.x = x;
                                      obj->GetTransform().SetLocalScale(s);
                                  }
                              },
                              to, duration);
}
// The first `n` code points of UTF-8 text.
std::string Utf8Prefix(const std::string& s, size_t n) {
    // Each round takes one lead byte and then its continuation bytes (10xxxxxx), so a character is
    // not cut in half. For the bytes C3 A9 21 and n = 1, i moves to 1, skips A9 and stops at 2. An
    // n beyond the end gives the whole text.
    size_t i = 0;
    for (size_t count = 0; i < s.size() && count < n; ++count) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return s.substr(0, i);
}
bool IsBlank(const std::string& s) {
    // The unsigned char parameter matters: isspace is undefined for the negative values that UTF-8
    // bytes can have as plain char. Empty text counts as blank too.
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

} // namespace

std::optional<std::string> RateQuestionFor(const std::string& rateLevelText) {
    // The match is exact and case-sensitive, so "Rate" falls through to nullopt. A new word needs
    // an entry here and in LikeLabelsFor, or the question and the button labels will not belong
    // together.
    if (rateLevelText == "rate") return "How would you rate this level?";
    if (rateLevelText == "like") return "How did you like this level?";
    if (rateLevelText == "cool") return "How was this level?";
    return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> LikeLabelsFor(const std::string& rateLevelText) {
    if (rateLevelText == "rate") return std::pair<std::string, std::string>{"good", "bad"};
    if (rateLevelText == "like") return std::pair<std::string, std::string>{"like", "dislike"};
    if (rateLevelText == "cool") return std::pair<std::string, std::string>{"cool", "uncool"};
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// LikeBtn
// ---------------------------------------------------------------------------------------------

void LikeBtn::Awake() {
    if (auto* g = GoodImage.Get()) g->SetEnabled(IsGood);
    if (auto* b = BadImage.Get()) b->SetEnabled(!IsGood);
    // The animations and Reset work on this one image, so they need not ask for the verdict again.
    image = IsGood ? GoodImage : BadImage;
    if (auto labels = LikeLabelsFor(RateLevelText()))
        if (auto* t = Text.Get()) t->text = IsGood ? labels->first : labels->second;
    // A button set in the layout wins over the one on this object. RateThisLevel::Awake subscribes
    // through this field, so it must be filled by then for the verdict to be heard.
    if (!button) button = engine::Ref<engine::ui::Button>(Owner().GetComponent<engine::ui::Button>());
    engine::Ref<engine::ui::Button> b = button;
    // The button stays disabled until Reset, which keeps a second press from reaching Rate while
    // the animation runs.
    if (auto* own = button.Get()) own->onClick.Subscribe([b] { if (auto* x = b.Get()) x->interactable = false; });
}

void LikeBtn::OnDestroy() {
    for (auto& t : tweens_) t.Kill(false);
}

void LikeBtn::AnimateNotChosen() {
    if (auto* i = image.Get()) tweens_.push_back(FadeAlpha(i, 0, FadeDuration));
    if (auto* t = Text.Get()) tweens_.push_back(FadeAlpha(t, 0, FadeDuration));
}

// The chosen button takes twice as long to go as the other, 0.6 s against 0.3 s at the default
// FadeDuration, so it is the last one seen. InBack makes it swell slightly before it shrinks to
// nothing.
void LikeBtn::AnimateChosen() {
    engine::Ref<engine::SceneObject> self(&Owner());
    tweens_.push_back(engine::Tweens::To([self] { return self ? self->GetTransform().LocalScale() : engine::Vec3{}; },
                                         [self](engine::Vec3 s) { if (auto* o = self.Get()) o->GetTransform().SetLocalScale(s); },
                                         engine::Vec3{0, 0, 0}, 2 * FadeDuration)
                          .SetEase(engine::Ease::InBack));
    if (auto* i = image.Get()) tweens_.push_back(FadeAlpha(i, 0, 2 * FadeDuration));
    if (auto* t = Text.Get()) tweens_.push_back(FadeAlpha(t, 0, 2 * FadeDuration));
}

void LikeBtn::Reset() {
    if (!image) return;
    // Running tweens must stop before the values are restored, or their next step would overwrite
    // the colours and the scale set below.
    for (auto& t : tweens_) t.Kill(false);
    tweens_.clear();
    // White leaves the picture untinted, and its full alpha undoes the fade.
    image->color = engine::Color::White();
    if (auto* t = Text.Get()) t->color = engine::Color::White();
    Owner().GetTransform().SetLocalScale({1, 1, 1});
    if (auto* b = button.Get()) b->interactable = true;
}

// ---------------------------------------------------------------------------------------------
// RateThisLevel
// ---------------------------------------------------------------------------------------------

void RateThisLevel::Awake() {
    // The fade at the end drives this colour's alpha to 0, so the designed value is kept for
    // OnEnable to put back.
    if (auto* bg = Background.Get()) backColor = bg->color;
    if (auto* t = RateText.Get()) rateTextStr = t->text;
    if (auto q = RateQuestionFor(RateLevelText())) rateTextStr = *q;
    // OnEnable and Rate test this copy instead of the configuration, so they agree with the
    // subscriptions made below.
    commentsOn_ = GameConf().rate_level_comment2;
    if (auto* box = InputField.Get()) {
        box->SetActive(commentsOn_);
        if (commentsOn_) {
            // The open size has to be read before OnEnable collapses the box; read later, it would
            // have width 0 and the box could not open again. A 600x120 box gets a closed size of
            // 0x120.
            inputSizeDelta = engine::ui::EnsureRect(*box).sizeDelta;
            inputSizeDeltaClosed = {0, inputSizeDelta.y};
            engine::Ref<RateThisLevel> self(this);
            // The field's own submit event and the submit button both end in the same
            // FeedbackSubmit(comment).
            if (auto* field = InputFieldText.Get())
                field->onSubmit.Subscribe([self](const std::string& c) { if (self) self->FeedbackSubmit(c); });
            if (auto* b = SubmitButton.Get()) b->onClick.Subscribe([self] { if (self) self->FeedbackSubmit(); });
        }
    }
    engine::Ref<RateThisLevel> self(this);
    if (auto* g = Good.Get())
        if (auto* b = g->button.Get()) b->onClick.Subscribe([self] { if (self) self->Rate(true); });
    if (auto* g = Bad.Get())
        if (auto* b = g->button.Get()) b->onClick.Subscribe([self] { if (self) self->Rate(false); });
    const engine::Vec2 screen = engine::ui::UIScreen::Size();
    // Judged once at creation; OnEnable acts on the stored answer.
    allowed = screen.y / screen.x >= kMinAspect;
}

void RateThisLevel::OnDestroy() { KillTweens(); }

// Clearing the list as well keeps finished tweens from piling up over repeated showings.
void RateThisLevel::KillTweens() {
    for (auto& t : tweens_) t.Kill(false);
    tweens_.clear();
}

void RateThisLevel::OnEnable() {
    // The object switches itself off again here, so whoever activates the prompt need not check
    // the screen's shape.
    if (!allowed) {
        engine::Log::Info("Rate level is not supported on wide screens");
        Owner().SetActive(false);
        return;
    }
    // Tweens of the last showing go first. A leftover fade would write over the values restored
    // below, and its completion handler would switch the object off again.
    KillTweens();
    if (auto* t = RateText.Get()) {
        t->Owner().GetTransform().SetLocalScale({1, 1, 1});
        t->text = rateTextStr;
    }
    if (auto* bg = Background.Get()) bg->color = backColor;
    if (commentsOn_) {
        // The box starts at width 0 and is widened in Rate, once there is a verdict to comment on.
        if (auto* box = InputField.Get()) engine::ui::EnsureRect(*box).sizeDelta = inputSizeDeltaClosed;
        if (auto* field = InputFieldText.Get()) field->SetText("");
    }
    if (auto* g = Good.Get()) g->Reset();
    if (auto* b = Bad.Get()) b->Reset();
}

void RateThisLevel::Rate(bool good) {
    // Kept because a comment sent later is reported together with this verdict.
    rate_good = good;
    ZanticAnalytics::Level_Rate(good);
    LikeBtn* chosen = good ? Good.Get() : Bad.Get();
    LikeBtn* other = good ? Bad.Get() : Good.Get();
    if (chosen) chosen->AnimateChosen();
    if (other) other->AnimateNotChosen();
    if (commentsOn_) {
        // The question is typed out anew, the box opens.
        const std::string saved = "Rating saved!\nYou can also leave a comment:";
        engine::Ref<engine::ui::Text> text = RateText;
        // The tween counts code points, not bytes, to match Utf8Prefix. The text has 43 of them;
        // at n = 13.7 the cast gives 13 and the label shows "Rating saved!".
        const size_t length = engine::ui::CodePointCount(saved);
        tweens_.push_back(engine::Tweens::Float(0, float(length), AnimDuration, [text, saved](float n) {
            if (auto* t = text.Get()) t->text = Utf8Prefix(saved, size_t(n));
        }));
        if (auto* p = PlaceholderText.Get())
            p->text = good ? "What did you like most about this level?" : "What could be improved in this level?";
        if (auto* box = InputField.Get()) {
            engine::Ref<engine::SceneObject> b(box);
            tweens_.push_back(engine::Tweens::To([b] { return b ? engine::ui::EnsureRect(*b.Get()).sizeDelta : engine::Vec2{}; },
                                                 [b](engine::Vec2 v) { if (auto* o = b.Get()) engine::ui::EnsureRect(*o).sizeDelta = v; },
                                                 inputSizeDelta, AnimDuration));
        }
        // The prompt stays active here and waits for the comment; FeedbackSubmit closes it.
        return;
    }
    // Without comments the question shrinks while the background fades over the same time.
    if (auto* t = RateText.Get()) tweens_.push_back(ScaleX(&t->Owner(), 0, AnimDuration));
    if (auto* bg = Background.Get()) {
        engine::Ref<engine::SceneObject> self(&Owner());
        // The end of the background's fade is what hides the prompt. With no background there is
        // no such end to wait for, so the object is switched off at once.
        tweens_.push_back(FadeAlpha(bg, 0, AnimDuration).OnComplete([self] { if (auto* o = self.Get()) o->SetActive(false); }));
    } else {
        Owner().SetActive(false);
    }
}

void RateThisLevel::FeedbackSubmit() {
    FeedbackSubmit(InputFieldText ? InputFieldText->text : std::string());
}

void RateThisLevel::FeedbackSubmit(const std::string& comment) {
    // A blank comment goes unreported, but the prompt still closes below.
    if (!IsBlank(comment)) ZanticAnalytics::Level_Rate_Comment(rate_good, comment);
    engine::Ref<RateThisLevel> self(this);
    // The delayed call is kept in tweens_ too, so KillTweens cancels a pending close when the
    // prompt is enabled anew or destroyed.
    tweens_.push_back(engine::Tweens::DelayedCall(0.2f, [self] {
        RateThisLevel* me = self.Get();
        if (!me) return;
        // Reverses the opening in Rate: the width runs back to 0 while the height stays.
        if (auto* box = me->InputField.Get()) {
            engine::Ref<engine::SceneObject> b(box);
            me->tweens_.push_back(engine::Tweens::To([b] { return b ? engine::ui::EnsureRect(*b.Get()).sizeDelta : engine::Vec2{}; },
                                                     [b](engine::Vec2 v) { if (auto* o = b.Get()) engine::ui::EnsureRect(*o).sizeDelta = v; },
                                                     me->inputSizeDeltaClosed, me->AnimDuration));
        }
        if (auto* t = me->RateText.Get()) me->tweens_.push_back(ScaleX(&t->Owner(), 0, me->AnimDuration));
        // The owner gets its own Ref because this handler runs AnimDuration later than the delayed
        // call.
        engine::Ref<engine::SceneObject> owner(&me->Owner());
        if (auto* bg = me->Background.Get())
            me->tweens_.push_back(FadeAlpha(bg, 0, me->AnimDuration).OnComplete([owner] { if (auto* o = owner.Get()) o->SetActive(false); }));
        else
            me->Owner().SetActive(false);
    }));
}

// ---------------------------------------------------------------------------------------------
// RatingDialogCanvas
// ---------------------------------------------------------------------------------------------

void RatingDialogCanvas::Awake() {
    // Star n sits at index n - 1; ColorStars relies on this order.
    stars = {StarImage1, StarImage2, StarImage3, StarImage4, StarImage5};
    const engine::Ref<engine::SceneObject>* areas[] = {&StarDrag1, &StarDrag2, &StarDrag3, &StarDrag4, &StarDrag5};
    engine::Ref<RatingDialogCanvas> self(this);
    for (int i = 0; i < 5; ++i) {
        engine::SceneObject* area = areas[i]->Get();
        // The number comes from the position in the array, so a missing third area leaves the
        // others as 1, 2, 4 and 5.
        if (!area) continue;
        starMap[area] = i + 1;
        // A trigger already on the area is reused, which keeps its other subscribers.
        auto* trigger = area->GetComponent<engine::ui::EventTrigger>();
        if (!trigger) trigger = &area->AddComponent<engine::ui::EventTrigger>();
        // The area is captured as a plain pointer and used just as a key into starMap;
        // OnPointerEnterStar does not dereference it.
        trigger->onPointerEnter.Subscribe([self, area](engine::ui::PointerEventData&) {
            if (self) self->OnPointerEnterStar(area);
        });
        trigger->onPointerDown.Subscribe([self](engine::ui::PointerEventData& e) { if (self) self->OnPointerDown(e); });
        trigger->onPointerUp.Subscribe([self](engine::ui::PointerEventData& e) { if (self) self->OnPointerUp(e); });
    }
    if (auto* b = MainButton.Get()) b->onClick.Subscribe([self] { if (self) self->OnMainClick(); });
    if (auto* b = SubButton.Get()) b->onClick.Subscribe([self] { if (self) self->OnSubClick(); });
}

void RatingDialogCanvas::OnActivated() {
    ZWindow::OnActivated();
    if (auto* t = TitleText.Get()) t->text = Title;
    if (auto* t = SubtitleText.Get()) t->text = Subtitle_Start;
    if (auto* t = BtnMainText.Get()) t->text = MainBtn_Start;
    if (auto* t = BtnSubText.Get()) t->text = SubBtn_Start;
    // These are cleared before ColorStars(0), which skips no repaint when currentlyRating is false
    // and so paints all the stars in StarOffColor.
    IsGoodRating = currentlyRating = performedStarSelection = false;
    StarsRating = 0;
    UserAction = RatingUserAction::Postpone;
    ColorStars(0);
}

int RatingDialogCanvas::StarUnder(const engine::ui::PointerEventData& e) const {
    // The pointer may be over a child of a touch area, so the search climbs the parents until one
    // is in starMap. A result of 0 means that no star was hit, and OnPointerDown then starts
    // nothing.
    for (const engine::SceneObject* o = e.pointerEnter.Get(); o; o = o->Parent()) {
        auto it = starMap.find(o);
        if (it != starMap.end()) return it->second;
    }
    return 0;
}

void RatingDialogCanvas::OnPointerDown(engine::ui::PointerEventData& e) {
    if (const int n = StarUnder(e); n > 0) StarsBegin(n);
}

void RatingDialogCanvas::OnPointerEnterStar(const engine::SceneObject* area) {
    // A pointer moving over the stars without a press changes nothing.
    if (!currentlyRating) return;
    auto it = starMap.find(area);
    if (it != starMap.end()) StarsUpdate(it->second);
}

void RatingDialogCanvas::OnPointerUp(engine::ui::PointerEventData& e) {
    (void)e;
    // A release that follows no press on a star is ignored. If one release arrives both from an
    // area's trigger and through the dialog's own handler, the second finds the flag cleared, so
    // the selection is not raised twice.
    if (currentlyRating) StarsEnd(StarsRating);
}

void RatingDialogCanvas::StarsBegin(int n) {
    // The -1 matches no star, so ColorStars repaints even when the same star is pressed again.
    // With an old rating of 3 and a new press on 3 it would otherwise return early and leave stars
    // 4 and 5 in StarOffColor.
    StarsRating = -1;
    currentlyRating = true;
    performedStarSelection = true;
    ColorStars(n);
    StarsRating = n;
}

void RatingDialogCanvas::StarsUpdate(int n) {
    // ColorStars compares n with the old StarsRating, so the assignment has to come after it; the
    // other way round every repaint would be skipped.
    ColorStars(n);
    StarsRating = n;
}

void RatingDialogCanvas::StarsEnd(int n) {
    // Cleared before ColorStars: n usually equals StarsRating by now, and the early return would
    // leave the unlit stars in StarRateableColor.
    currentlyRating = false;
    ColorStars(n);
    StarsRating = n;
    // With the default MinStars of 4, three stars bring up the feedback texts and four the store
    // texts.
    IsGoodRating = n >= MinStars;
    if (auto* t = SubtitleText.Get()) t->text = IsGoodRating ? Subtitle_GoodRating : Subtitle_BadRating;
    if (auto* t = BtnMainText.Get()) t->text = IsGoodRating ? MainBtn_GoodRating : MainBtn_BadRating;
    if (auto* t = BtnSubText.Get()) t->text = IsGoodRating ? SubBtn_GoodRating : SubBtn_BadRating;
    OnStarsSelection.Invoke(StarsRating);
}

void RatingDialogCanvas::ColorStars(int n) {
    if (currentlyRating && n == StarsRating) return;
    // During a drag at n = 3, stars 1 to 3 get StarOnColor and 4 and 5 StarRateableColor; after
    // the release those two turn to StarOffColor.
    for (int i = 1; i <= int(stars.size()); ++i)
        if (auto* img = stars[size_t(i - 1)].Get())
            img->color = n >= i ? StarOnColor : currentlyRating ? StarRateableColor : StarOffColor;
}

void RatingDialogCanvas::SetUserAction(RatingUserAction action) {
    UserAction = action;
    if (!OnUserAction.Empty()) OnUserAction.Invoke(action);
}

void RatingDialogCanvas::OnMainClick() {
    // Without a star there is nothing to send, so the main button merely postpones and closes with
    // false.
    if (!performedStarSelection) {
        SetUserAction(RatingUserAction::Postpone);
        Close(false);
        return;
    }
    // The action is raised before Close because ShowOurRatingDialog removes its handlers once the
    // window has completed.
    SetUserAction(IsGoodRating ? RatingUserAction::Rate : RatingUserAction::Feedback);
    Close(true);
}

void RatingDialogCanvas::OnSubClick() {
    // The same button means two things: a refusal before a star is chosen, a postponement after.
    SetUserAction(performedStarSelection ? RatingUserAction::Postpone : RatingUserAction::Refuse);
    Close(false);
}

// ---------------------------------------------------------------------------------------------
// The dialog for the store review
// ---------------------------------------------------------------------------------------------

engine::Task<void> ShowOurRatingDialog(bool manual) {
    // A missing manager, panel or component all end as a null dialog, so one check covers the
    // three.
    UIManager* ui = UIManager::Find();
    engine::SceneObject* panel = ui ? ui->Panel("RatingDialogCanvas") : nullptr;
    auto* dialog = panel ? panel->GetComponent<RatingDialogCanvas>() : nullptr;
    if (!dialog) {
        engine::Log::Warning("screens: no app rating dialog to show");
        co_return;
    }
    // The dialog may be destroyed during the wait, so it is reached through this Ref afterwards
    // and not through the raw pointer.
    engine::Ref<RatingDialogCanvas> d(dialog);
    // The handlers are attached for this showing and removed by their ids at the end; left in
    // place, a second showing would report each choice twice. The review system is looked up when
    // the event fires, and a missing one is skipped.
    const engine::EventId stars = dialog->OnStarsSelection.Subscribe([](int n) {
        if (auto* review = Zantic::Zanlib::StoreReviewSystem::instance.Get()) review->RatingDialogCanvasOnOnStarsSelection(n);
    });
    const engine::EventId action = dialog->OnUserAction.Subscribe([manual](RatingUserAction a) {
        if (auto* review = Zantic::Zanlib::StoreReviewSystem::instance.Get()) review->HandleUserAction(a, manual);
    });
    dialog->Owner().SetActive(true);
    (void)co_await dialog->WaitForCompletion();
    if (auto* still = d.Get()) {
        (void)still->OnStarsSelection.Unsubscribe(stars);
        (void)still->OnUserAction.Unsubscribe(action);
    }
}

// ShowOurDialog is a static hook, so setting it needs no StoreReviewSystem instance.
void UseOurRatingDialog() { Zantic::Zanlib::StoreReviewSystem::ShowOurDialog = ShowOurRatingDialog; }

} // namespace Solvane
