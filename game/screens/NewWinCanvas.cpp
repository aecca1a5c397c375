/*
 * Plays the win screen as timed tween sequences and moves the player on when a button is tapped.
 * SetData has to come before the activation, because OnEnable reads the star counts to choose the
 * message, the star steps and the buttons. The star steps play sound and burst, and feed
 * ProgressRank, which spends starsLeftToRankUp one star at a time and animates the rank bar.
 * Leaving by continue, restart or close goes through CleanUpTweens, which ends the running
 * animations and brings the rank up to date in one go. The coroutines hold a Ref to the screen or
 * only locals across a wait, since the screen may be gone afterwards.
 */
#include "game/screens/NewWinCanvas.h"

#include "game/board/Config.h"
#include "game/flow/Game.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/RankUpSystem.h"
#include "game/flow/StarsSystem.h"
#include "game/screens/ScreenTweens.h"
#include "game/screens/UIBurst.h"
#include "game/screens/UIManager.h"

#include "framework/boot/GameCentral.h"
#include "framework/device/AudioSystem.h"
#include "framework/state/InfraState.h"

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"

namespace Solvane {

using engine::Tweens;
using Zantic::Zanlib::InfraState;

namespace {

// An unset reference is skipped, so a layout may leave out optional objects.
void SetActive(const engine::Ref<engine::SceneObject>& o, bool active) {
    if (engine::SceneObject* obj = o.Get()) obj->SetActive(active);
}

// A missing InfraState counts as record mode off.
bool RecordMode() {
    InfraState* infra = InfraState::Instance;
    return infra && infra->RecordMode.Value();
}

// A rank's picture when the library has it, else the plain disc.
std::string RankSprite(const std::string& image) {
    return engine::ui::SpriteLibrary::Find(image) ? image : std::string("circle");
}

// Does nothing when the object is unset or carries no Button, so callers need no check of their
// own.
void OnClick(const engine::Ref<engine::SceneObject>& o, std::function<void()> fn) {
    if (auto* b = o.Get() ? o.Get()->GetComponent<engine::ui::Button>() : nullptr) b->onClick.Subscribe(std::move(fn));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Rank bar
// ---------------------------------------------------------------------------------------------

void ProgressBarAnim::UpdateLevelProgress(engine::SceneObject& root) {
    // Without a fill image the method ends here, and the bar does not bump either.
    engine::ui::Image* fill = ProgressFill.Get();
    if (!fill) return;
    if (engine::SceneObject* effect = Effect.Get()) {
        const auto corners = fill->Rect().Resolve().WorldCorners();
        // The vector along the bar's bottom edge, so the burst also lands right on a scaled or
        // rotated bar. With a centred pivot, a width of 200 and a fill of 0.25, the burst sits at
        // -100 + 50 = -50 from the centre, which is the tip of the fill.
        const engine::Vec2 w = corners[3] - corners[0];
        const engine::Vec2 at = fill->Rect().WorldPosition() - w * 0.5f + w * fill->fillAmount;
        engine::SceneObject& made = engine::Instantiate(*effect, &root);
        made.SetActive(true);
        engine::ui::EnsureRect(made).SetWorldPosition(at);
        if (auto* burst = made.GetComponent<UIBurst>()) burst->Play();
        // Remembered so that OnDisable can destroy the copies; they hang under the passed root and
        // would otherwise pile up there from star to star.
        toDestroy_.emplace_back(&made);
    }
    Bump();
}

void ProgressBarAnim::Bump() {
    if (!DoBump) return;
    if (engine::SceneObject* bar = Bar.Get()) {
        // Finishes a shake that still runs before the next one starts, so quick successive stars
        // do not shake the bar on top of each other.
        engine::TweenManager::Instance().Kill(bar, true);
        engine::Ref<engine::SceneObject> b(bar);
        Tweens::Shake([] { return engine::Vec3{}; },
                      [b](engine::Vec3 e) {
                          if (b) b->GetTransform().SetLocalRotation(engine::Quat::Euler(e));
                      },
                      rot_strength, rot_duration, int(rot_vibrato))
            .SetTarget(bar)
            .SetUpdate(true)
            .OnComplete([b] {
                // Puts the bar exactly upright again, whatever angle the last shake step left.
                if (b) b->GetTransform().SetLocalRotation(engine::Quat::Identity());
            });
    }
    if (auto* text = Text.Get()) {
        engine::ui::RectTransform& rect = text->Rect();
        engine::TweenManager::Instance().Kill(&rect, true);
        engine::Ref<engine::ui::Text> label(text);
        // Two yoyo loops of half the duration each: the label grows in the first and shrinks back
        // in the second, so the whole pulse takes scale_duration.
        ScreenTweens::Scale(rect, scale_strength * 1.2f, scale_duration * 0.5f)
            .SetLoops(2, engine::LoopType::Yoyo)
            .OnComplete([label] {
                if (label) label->Owner().GetTransform().SetLocalScale({1, 1, 1});
            });
    }
}

void ProgressBarAnim::OnLevelChanged(int oldLevel, int newLevel) {
    (void)oldLevel;
    if (auto* t = LevelTextNew.Get()) t->text = std::to_string(newLevel);
}

void ProgressBarAnim::OnDisable() {
    // The references are tested because a burst may already be gone with its parent.
    for (auto& e : toDestroy_)
        if (e) engine::Destroy(e.Get());
    toDestroy_.clear();
}

// ---------------------------------------------------------------------------------------------
// Win screen: creation and data
// ---------------------------------------------------------------------------------------------

void NewWinCanvas::Awake() {
    // With the option off both ways to close go away, the button and the tap area, which leaves
    // continue, restart and the double-stars offer.
    if (!GameConf().win_screen_close_btn) {
        SetActive(CloseArea, false);
        if (auto* close = CloseBtn.Get()) close->Owner().SetActive(false);
    }
    tweens_.clear();
    SetActive(RankRoot, GameConf().rank_system);
    // Stays null without a rank root or without the component; ProgressRank checks for that.
    rankBarAnim = RankRoot.Get() ? RankRoot.Get()->GetComponent<ProgressBarAnim>() : nullptr;
    engine::Ref<NewWinCanvas> self(this);
    // Turns a coroutine method into a plain click callback. It holds a Ref rather than `this`, so
    // a click that arrives after the screen was destroyed does nothing.
    auto run = [self](engine::Task<void> (NewWinCanvas::*step)()) {
        return [self, step] {
            if (!self) return;
            engine::Task<void> t = (self.Get()->*step)();
            (void)t;  // a button does not wait
        };
    };
    OnClick(ContiuneButton, run(&NewWinCanvas::ContinueClick));
    OnClick(TwoXButton, run(&NewWinCanvas::TwoXButtonClick));
    OnClick(RestartButton, run(&NewWinCanvas::RestarClick));
    // The reference is to the fading part, so the click is bound on its owner object. Declining
    // the offer is the same as continuing.
    if (auto* noThanks = NoThanksButton.Get())
        OnClick(engine::Ref<engine::SceneObject>(&noThanks->Owner()), run(&NewWinCanvas::ContinueClick));
    auto close = [self] { if (self) self->Close(); };
    OnClick(CloseArea, close);
    if (auto* c = CloseBtn.Get()) OnClick(engine::Ref<engine::SceneObject>(&c->Owner()), close);
}

// Kills without completing, unlike CleanUpTweens: nothing needs to reach its end state on a screen
// that is being destroyed.
void NewWinCanvas::OnDestroy() {
    for (engine::Tween& t : tweens_) t.Kill(false);  // the screen goes with its scene
    tweens_.clear();
}

void NewWinCanvas::SetData(int starsLit, int starsNew, const Zantic::Zanlib::LevelID& level) {
    stars = starsLit;
    newStars = starsNew;
    // The budget of rank steps for this win. Only newly earned stars count, not the ones lit from
    // an earlier play.
    starsLeftToRankUp = starsNew;
    levelId = level;
    if (auto* t = LevelNumText.Get())
        t->text = std::to_string(level.LevelSetID_.Num) + "-" + std::to_string(level.NumInLevelSet);
}

// For star 2 this gives "star2_A" with "orchestra" and "star2_B" with "perc". With another style,
// or none set, the result is empty and StarStep plays no sound.
std::optional<std::string> NewWinCanvas::GetStarAudioName(int n) {
    const std::string style = GameConf().sound_star_win.value_or("");
    if (style == "orchestra") return "star" + std::to_string(n) + "_A";
    if (style == "perc") return "star" + std::to_string(n) + "_B";
    return std::nullopt;
}

// The nudge needs both the option and a missing star: with a maximum of 3, two stars get it and
// three get "Well done!".
std::string NewWinCanvas::MessageFor(int starsLit) {
    return GameConf().win_do_better && starsLit < Game::GetMaxStarsInLevel() ? "But you can do better!" : "Well done!";
}

bool NewWinCanvas::OffersDoubleStars() const {
    const Config& conf = GameConf();
    InfraState* infra = InfraState::Instance;
    // The flat level number runs across the level sets. Without an InfraState it is 0, which
    // passes the interval test below.
    const int flat = infra ? infra->ActiveLevelNumFlat.Value() : 0;
    // The interval is tested above zero first, which also keeps the modulo from dividing by zero.
    // With an interval of 5, level 10 offers the video and level 11 does not, and then only when
    // at least three stars are new.
    return conf.rank_system && conf.offer_2x_stars_interval > 0 && flat % conf.offer_2x_stars_interval == 0 &&
           newStars > 2;
}

// ---------------------------------------------------------------------------------------------
// The win sequence
// ---------------------------------------------------------------------------------------------

void NewWinCanvas::OnEnable() {
    tweens_.clear();
    // Both flags are reset here because a screen that is shown again is the same object, and a
    // previous leave ended with leaving_ still set.
    leaving_ = false;
    awaitingReward_ = false;
    for (auto* star : {&Star1Image, &Star2Image, &Star3Image}) SetActive(*star, false);
    if (auto* msg = WinMessageText.Get()) msg->text = MessageFor(stars);

    engine::Sequence main = Tweens::NewSequence();
    // Marks the sequence for independent update, as for the other sequences of this screen, so the
    // win animation does not hang on the game's time scale.
    main.SetUpdate(true);
    if (auto* bg = Background.Get()) {
        bg->color.a = 0;
        main.Append(ScreenTweens::Alpha(*bg, 0.99f, BackgroundDuration));
    } else {
        // Keeps the same length when there is no background, so the texts still start at the time
        // the star delays are counted from.
        main.AppendInterval(BackgroundDuration);
    }
    if (auto* texts = Texts.Get()) {
        texts->alpha = 0;
        main.Append(ScreenTweens::Alpha(*texts, 1, TextsDuration));
    }
    // Star and confetti delays count from the end of the background fade. They are inserted at
    // absolute times, so they overlap the fade of the texts instead of waiting for it.
    const float from = BackgroundDuration;
    // In record mode no star steps are queued. ProgressRank is called from those steps, so the
    // rank bar does not move either.
    if (!RecordMode()) {
        if (stars > 0) StarStep(main, from + Star1Delay, 1);
        if (stars > 1) StarStep(main, from + Star2Delay, 2);
        if (stars > 2) StarStep(main, from + Star3Delay, 3);
    }
    const std::pair<engine::Ref<UIBurst>*, float> confetti[] = {
        {&Confetti1, Confetti1Delay}, {&Confetti2, Confetti2Delay}, {&Confetti3, Confetti3Delay}};
    for (const auto& [burst, delay] : confetti) {
        // Copies the reference for the callback; the array of pointers lives only as long as this
        // method.
        engine::Ref<UIBurst> b = *burst;
        main.InsertCallback(from + delay, [b] { if (b) b->Play(); });
    }
    Keep(main);

    // Off until the delay has passed, so the buttons can neither be seen nor tapped while the
    // first stars play.
    SetActive(engine::Ref<engine::SceneObject>(Buttons.Get() ? &Buttons.Get()->Owner() : nullptr), false);
    // Continue and the pair of double-stars and no-thanks exclude each other: with an offer the
    // player declines by no-thanks, without one he continues.
    const bool offer = OffersDoubleStars();
    SetActive(TwoXButton, offer);
    if (auto* noThanks = NoThanksButton.Get()) noThanks->Owner().SetActive(offer);
    SetActive(ContiuneButton, !offer);
    // TwoXButtonClick disables the button when it is tapped, so a later win has to enable it
    // again.
    if (auto* b = TwoXButton.Get() ? TwoXButton.Get()->GetComponent<engine::ui::Button>() : nullptr) b->interactable = true;

    engine::Sequence buttons = Tweens::NewSequence();
    buttons.SetUpdate(true);
    buttons.AppendInterval(GameConf().ui_win_buttons_delay);
    engine::Ref<engine::ui::CanvasGroup> group = Buttons;
    // Activates the group at alpha 0, so it fades in rather than appearing at full strength for a
    // frame.
    buttons.AppendCallback([group] {
        if (!group) return;
        group->Owner().SetActive(true);
        group->alpha = 0;
    });
    if (auto* g = Buttons.Get())
        buttons.Append(ScreenTweens::Alpha(*g, 1, ButtonsDuration).SetEase(engine::Ease::InOutQuad));
    // Appended after the fade of the button group, so no-thanks appears later than the offer
    // itself.
    if (auto* noThanks = NoThanksButton.Get()) {
        noThanks->alpha = 0;
        buttons.Append(ScreenTweens::Alpha(*noThanks, 1, NoThanksDuration));
    }
    Keep(buttons);

    if (GameConf().win_screen_close_btn)
        if (auto* close = CloseBtn.Get()) {
            close->alpha = 0;
            ScreenTweens::Alpha(*close, 1, CloseBtnDuration).SetDelay(CloseBtnDelay);
        }
    // Shows the rank as it stands before this win's stars are counted in; the star steps then move
    // it on from there.
    if (GameConf().rank_system) SetRankNow();
}

void NewWinCanvas::SetRankNow() {
    RankUpSystem* ranks = RankUpSystem::Instance.Get();
    // Without a rank system or ranks the layout's own picture, name and fill stay as they are.
    if (!ranks || ranks->Items.empty()) return;
    const RankItemSO& rank = ranks->RankItemSo();
    if (auto* img = RankImage.Get()) img->sprite = RankSprite(rank.Image);
    if (auto* name = RankText.Get()) name->text = rank.Name;
    if (auto* bar = RankProgressImage.Get()) bar->fillAmount = ranks->RankProgressIncremental();
}

// Queues one star at `at`: sound and burst at once, the rank step 0.2 s later and the lit star
// picture 0.5 s later. A star at 1.0 s thus moves the rank at 1.2 s and lights up at 1.5 s.
void NewWinCanvas::StarStep(engine::Sequence& seq, float at, int n) {
    engine::Ref<NewWinCanvas> self(this);
    seq.InsertCallback(at, [self, n] {
        if (!self) return;
        const std::string style = GameConf().sound_star_win.value_or("");
        if (style != "_none")
            if (auto* audio = Zantic::Zanlib::AudioSystem::instance.Get())
                if (std::optional<std::string> name = GetStarAudioName(n)) audio->Play(*name, std::nullopt, self->StarsVolume);
        engine::Ref<UIBurst> burst = n == 1 ? self->Star1 : n == 2 ? self->Star2 : self->Star3;
        if (burst) burst->Play();
    });
    seq.InsertCallback(at + 0.2f, [self] { if (self) self->ProgressRank(); });
    seq.InsertCallback(at + 0.5f, [self, n] {
        if (self) SetActive(n == 1 ? self->Star1Image : n == 2 ? self->Star2Image : self->Star3Image, true);
    });
}

void NewWinCanvas::ProgressRank() {
    RankUpSystem* ranks = RankUpSystem::Instance.Get();
    // Runs for lit stars, but only new ones have budget. With 3 stars lit and 1 new, the first
    // call moves the rank and the next two return here.
    if (!GameConf().rank_system || starsLeftToRankUp <= 0 || !ranks || ranks->Items.empty()) return;
    SetRankNow();
    // Read before CheckRankedUp, because the bar animates from this value to the one read after
    // the check.
    const float from = ranks->RankProgressIncremental();
    const bool rankedUp = ranks->CheckRankedUp(true, true);
    --starsLeftToRankUp;
    if (rankBarAnim && RankRoot.Get()) rankBarAnim->UpdateLevelProgress(*RankRoot.Get());
    engine::ui::Image* bar = RankProgressImage.Get();
    if (!rankedUp) {
        if (bar) {
            // Set back to the old value so that the fill visibly grows to the new one.
            bar->fillAmount = from;
            ScreenTweens::Fill(*bar, ranks->RankProgressIncremental(), RankProgressDuration);
        }
        return;
    }
    engine::Log::Info("Running rankupSequence START");
    if (auto* fx = RankEffect.Get()) fx->Play();
    if (auto* audio = Zantic::Zanlib::AudioSystem::instance.Get()) audio->Play("rank_up", std::nullopt, 1);
    // A copy, not a reference: the callbacks below run later and need the rank that was reached in
    // this step, even if another star has moved the rank since.
    const RankItemSO rank = ranks->RankItemSo();
    const float newFill = ranks->RankProgressIncremental();
    engine::Sequence seq = Tweens::NewSequence();
    seq.SetUpdate(true);
    // A rank-up first fills the bar to the end. At t1 it jumps to the progress within the new
    // rank, so it never appears to run backwards.
    if (bar) seq.Insert(0, ScreenTweens::Fill(*bar, 1, RankProgressDuration));
    engine::Ref<engine::ui::Image> emblem = RankImage;
    // The picture changes as the emblem starts to grow, and the emblem shrinks back with the new
    // picture on it.
    seq.InsertCallback(0.5f, [emblem, rank] { if (emblem) emblem->sprite = RankSprite(rank.Image); });
    if (auto* img = RankImage.Get()) {
        seq.Insert(0.5f, ScreenTweens::Scale(img->Rect(), RankImageScale, RankImageDuration));
        seq.Insert(0.5f + RankImageDuration, ScreenTweens::Scale(img->Rect(), 1, RankImageDuration));
    }
    const float t1 = 0.5f + 2 * RankImageDuration;  // 1.1 s with the defaults
    engine::Ref<engine::ui::Image> barRef = RankProgressImage;
    seq.InsertCallback(t1, [barRef, newFill] { if (barRef) barRef->fillAmount = newFill; });
    if (auto* name = RankText.Get()) {
        engine::ui::RectTransform& rect = name->Rect();
        // The resting position, read before the name slides away, as the target of the way back.
        const float x0 = rect.anchoredPosition.x;
        seq.Insert(t1, ScreenTweens::MoveX(rect, -300, RankTextDuration));
        seq.Insert(t1, ScreenTweens::Alpha(*name, 0, RankTextDuration));
        engine::Ref<engine::ui::Text> nameRef = RankText;
        // While the old name is faded out the text changes and jumps to the other side, so the new
        // name comes in from x = 300 after the old one left towards -300.
        seq.InsertCallback(t1 + RankTextDuration, [nameRef, rank] {
            if (!nameRef) return;
            nameRef->text = rank.Name;
            nameRef->Rect().anchoredPosition.x = 300;
        });
        seq.Insert(t1 + RankTextDuration, ScreenTweens::MoveX(rect, x0, RankTextDuration));
        seq.Insert(t1 + RankTextDuration, ScreenTweens::Alpha(*name, 1, RankTextDuration));
        // The name is back in place here, one slide out and one slide in after t1, and then pulses
        // once.
        const float t2 = t1 + 2 * RankTextDuration;
        seq.Insert(t2, ScreenTweens::Scale(rect, RankImageScale, TextsDuration * 0.5f));
        seq.Insert(t2 + TextsDuration * 0.5f, ScreenTweens::Scale(rect, 1, TextsDuration * 0.5f));
    }
    Keep(seq);
}

// ---------------------------------------------------------------------------------------------
// Leaving
// ---------------------------------------------------------------------------------------------

void NewWinCanvas::CleanUpTweens() {
    std::vector<engine::Tween> kept;
    // Swapped out first, so tweens_ is already empty during the kills and nothing they set off can
    // change the vector being walked.
    kept.swap(tweens_);
    for (engine::Tween& t : kept) t.Kill(true);  // jump to the end; pending callbacks do not run
    if (RankUpSystem* ranks = RankUpSystem::Instance.Get()) {
        // Star steps whose callbacks were cut off did not reach ProgressRank, so the rank is
        // synced here without animation.
        ranks->IncrementalSync();
        (void)ranks->CheckRankedUp(false, true);  // the rank after the sync, reported when it changed
    }
}

engine::Task<void> NewWinCanvas::ContinueClick() {
    if (leaving_) co_return;
    leaving_ = true;
    Game* g = Game::instance.Get();
    // Taken before the load so that the check at the end can tell whether the game moved on.
    const int levelBefore = g && g->Loader() ? g->Loader()->LevelNum() : 0;
    Owner().SetActive(false);
    if (UIManager* ui = UIManager::Get()) ui->CloseMenues();
    // Has to come before the wait: after it the screen may be destroyed, and the rest of the
    // method uses only locals and globals.
    CleanUpTweens();
    if (!g) co_return;
    // The game is looked up again after this wait, because the pointer from before may no longer
    // hold.
    co_await g->LoadNextLevel(true);
    // The move may end on the won board (no connection for the next level, a failed load):
    // the player gets the HUD back instead of a board without any screen.
    Game* after = Game::instance.Get();
    if (after && after->LevelWon() && after->Loader() && after->Loader()->LevelNum() == levelBefore &&
        !after->WinLoseScreenVisible())
        if (UIManager* ui = UIManager::Get()) {
            engine::Log::Info("screens: the game stayed on the won level; back to the board");
            ui->DoGameHudFromMenu(true);
        }
}

engine::Task<void> NewWinCanvas::RestarClick() {
    if (leaving_) co_return;
    leaving_ = true;
    engine::Ref<NewWinCanvas> self(this);
    // Unlike continue, the screen stays up while the level restarts; Close then ends the tweens,
    // hides it and shows the HUD.
    if (Game* g = Game::instance.Get()) co_await g->RestartLevel();
    if (self) self->Close();
}

engine::Task<void> NewWinCanvas::TwoXButtonClick() {
    if (awaitingReward_ || leaving_) co_return;  // one video at a time
    awaitingReward_ = true;
    engine::Ref<NewWinCanvas> self(this);
    auto* button = TwoXButton.Get() ? TwoXButton.Get()->GetComponent<engine::ui::Button>() : nullptr;
    if (button) button->interactable = false;
    bool rewarded = false;
    if (auto* hub = Zantic::Zanlib::GameCentral::Get()) rewarded = co_await hub->Game_Rewarded("2x stars");
    // The screen can go away while the video runs, so it is checked before a member is touched,
    // and from here on members are reached through `self`.
    if (!self) co_return;
    self->awaitingReward_ = false;
    // No reward counts as declining the offer, so the player moves straight on to the next level.
    if (!rewarded) {
        co_await self->ContinueClick();
        co_return;
    }
    SetActive(self->ContiuneButton, true);
    SetActive(self->TwoXButton, false);
    if (auto* noThanks = self->NoThanksButton.Get()) noThanks->Owner().SetActive(false);
    if (StarsSystem* starsSystem = StarsSystem::Instance.Get()) starsSystem->GrantBonusStars(self->newStars);
    // Adds the bonus to the rank budget, since the first round used it up star by star: with 3 new
    // stars it goes from 0 back to 3, and the replayed star steps spend it again.
    self->starsLeftToRankUp += self->newStars;
    engine::Sequence again = Tweens::NewSequence();
    again.SetUpdate(true);
    const float delays[] = {self->Star1Delay, self->Star2Delay, self->Star3Delay};
    // The delays count from zero here because the background is already in. The limit of 3 keeps
    // the index inside the delays array.
    for (int n = 1; n <= std::min(self->newStars, 3); ++n) self->StarStep(again, delays[n - 1], n);
    self->Keep(again);
}

void NewWinCanvas::Close() {
    // Runs before the screen is hidden, so the rank is settled by the time the HUD is back.
    CleanUpTweens();
    Owner().SetActive(false);
    if (UIManager* ui = UIManager::Get()) {
        ui->CloseMenues();
        ui->DoGameHudFromMenu(true);
    }
}

} // namespace Solvane
