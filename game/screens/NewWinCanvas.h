// NewWinCanvas.h: the win screen of the current generation, with its rank bar (ProgressBarAnim).
//
// Every activation plays the win sequence (times from the activation, defaults): the backdrop
// fades to 0.99 over 0-0.2 s, then the texts over 0.2-0.4 s; from 0.2 s the star steps (star N
// bursts at 0.2 + StarNDelay: sound, burst, a rank step 0.2 s later, its sprite 0.3 s after
// that; none in record mode) and confetti at 0.2 + ConfettiNDelay whatever the stars; the
// buttons after `ui_win_buttons_delay`. The first `newStars` star steps advance the rank bar one
// point each; a step that ranks up plays the rank-up sequence. Leaving (continue, close,
// restart, a declined double-stars video) kills the kept tweens, completing them without their
// pending callbacks, and resynchronises the rank counter to the star total.
//
// Buttons: continue (next level; back to the won board when the game stays on it), restart,
// double stars (a rewarded "2x stars"; while it waits the button takes no second tap), no
// thanks (continue), close and the close area. Main thread.
#pragma once

#include "game/screens/PanelInterfaces.h"

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tween.h"

#include <optional>
#include <string>
#include <vector>

namespace engine::ui {
class Button;
class CanvasGroup;
class Image;
class Text;
}

namespace Solvane {

class UIBurst;

class ProgressBarAnim : public engine::Component {
public:
    engine::Ref<engine::ui::Text> LevelTextNew, LevelProgressTextNew;  // texts
    engine::Ref<engine::ui::Image> ProgressFill;   // the bar's fill
    engine::Ref<engine::SceneObject> Effect;       // template thrown at the fill's leading edge
    engine::Ref<engine::ui::Text> Text;            // pulsed by Bump
    engine::Ref<engine::SceneObject> Bar;          // shaken by Bump
    bool DoBump = true;
    float rot_duration = 1, rot_vibrato = 10;      // rotation shake
    engine::Vec3 rot_strength{0, 0, 3};
    float pos_duration = 1, pos_vibrato = 10;      // position shake
    engine::Vec3 pos_strength{0, 0, 0};
    float scale_duration = 1, scale_strength = 1;  // text pulse

    // An effect at the fill's leading edge under `root`, then Bump.
    void UpdateLevelProgress(engine::SceneObject& root);
    void Bump();
    void OnLevelChanged(int oldLevel, int newLevel);
    size_t EffectCount() const { return toDestroy_.size(); }

protected:
    void OnDisable() override;

private:
    std::vector<engine::Ref<engine::SceneObject>> toDestroy_;  // effects made here
};

class NewWinCanvas : public engine::Component, public IWinScreen {
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;
    using GroupRef = engine::Ref<engine::ui::CanvasGroup>;

    engine::Ref<engine::ui::Image> Background;  // full-screen backdrop
    float BackgroundDuration = 0.2f;
    GroupRef Texts;                             // the texts block
    float TextsDuration = 0.2f;
    ObjectRef Star1Image, Star2Image, Star3Image;      // earned stars, hidden until their step
    engine::Ref<UIBurst> Star1, Star2, Star3;          // burst per star
    float Star1Delay = 0.3f, Star2Delay = 0.5f, Star3Delay = 0.7f;
    float StarsVolume = 0.6f;
    engine::Ref<UIBurst> Confetti1, Confetti2, Confetti3;
    float Confetti1Delay = 0.2f, Confetti2Delay = 0.4f, Confetti3Delay = 0.6f;
    ObjectRef CloseArea;                        // tap area that closes
    GroupRef CloseBtn;                          // close button
    float CloseBtnDelay = 1.5f, CloseBtnDuration = 0.3f;
    engine::Ref<engine::ui::Text> WinMessageText, LevelNumText;
    GroupRef Buttons;                           // the buttons block
    float ButtonsDuration = 0.2f;
    ObjectRef ContiuneButton, TwoXButton, RestartButton;
    GroupRef NoThanksButton;
    float NoThanksDuration = 0.3f;
    ObjectRef RankRoot;                         // emblem, name, bar
    engine::Ref<engine::ui::Text> RankText;
    engine::Ref<engine::ui::Image> RankProgressImage, RankImage;
    float RankProgressDuration = 0.5f, RankImageScale = 1.5f, RankImageDuration = 0.3f, RankTextDuration = 0.1f;
    engine::Ref<UIBurst> RankEffect;
    ProgressBarAnim* rankBarAnim = nullptr;     // found on RankRoot at creation

    int stars = 3;                              // lit in the level
    int newStars = 0;                           // new to the star total in this win
    int starsLeftToRankUp = 0;                  // rank steps still to run
    Zantic::Zanlib::LevelID levelId;            // the finished level

    // ---- IWinScreen ----
    void SetData(int starsLit, int starsNew, const Zantic::Zanlib::LevelID& level) override;

    // ---- Buttons ----
    engine::Task<void> ContinueClick();
    engine::Task<void> RestarClick();
    engine::Task<void> TwoXButtonClick();
    void Close();
    // "star{N}_A" (orchestra), "star{N}_B" (perc), else none.
    static std::optional<std::string> GetStarAudioName(int n);
    // The message for these stars.
    static std::string MessageFor(int starsLit);
    // Whether this win offers double stars.
    bool OffersDoubleStars() const;
    // Tweens kept for the clean-up (tests).
    size_t KeptTweens() const { return tweens_.size(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void StarStep(engine::Sequence& seq, float at, int n);
    void ProgressRank();
    void CleanUpTweens();
    void SetRankNow();
    void Keep(const engine::Tween& t) { tweens_.push_back(t); }

    std::vector<engine::Tween> tweens_;  // sequences stopped on leaving
    bool leaving_ = false;               // continue or close runs (a second tap does nothing)
    bool awaitingReward_ = false;        // the double-stars video runs
};

} // namespace Solvane
