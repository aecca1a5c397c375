// The win screen's timeline on the manual clock: when each star shows, when the confetti and
// the buttons come, how many rank steps run, the double-stars offer, and what leaving mid-way
// leaves behind; the lose screen's skip in record mode.
#include "tests/game/screens/WinScreenFixture.h"

#include "game/flow/RankUpSystem.h"
#include "game/screens/NewLoseCanvas.h"
#include "game/screens/UIBurst.h"

#include "framework/state/InfraState.h"

#include "engine/ui/Canvas.h"

using screenstest::WinScreenFixture;

namespace {

// Each recorded time starts at -1, which stands for "not seen yet", and keeps the first frame at
// which Run saw the thing.
class WinTimeline : public WinScreenFixture {
protected:
    void Configure(Solvane::Config& conf) override {
        WinScreenFixture::Configure(conf);
        conf.ui_win_buttons_delay = 1.0f;
        conf.sound_star_win = "orchestra";
    }
    // Shows the screen for these stars and runs it until `seconds`, noting when each thing began.
    void Run(int stars, int newStars, float seconds) {
        // The play counts are read before the panel is shown, so bursts played by an earlier Run
        // in the same test are not taken for new ones.
        win_->SetData(stars, newStars, {});
        int base[3];
        for (int n = 0; n < 3; ++n) base[n] = Confetti(n)->PlayCount();
        UI().ShowPanel("NewWinCanvas");
        // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not
        // lose one: 1.6 s gives 96 frames and 0.6 s gives 36.
        const int frames = int(seconds * 60 + 0.5f);
        for (int f = 1; f <= frames; ++f) {
            Step();
            // Time is counted in steps since ShowPanel rather than read from a clock. The state is
            // looked at after the step, so the earliest time that can be noted is 1/60 s.
            const float t = float(f) / 60;
            for (int n = 0; n < 3; ++n) {
                engine::SceneObject* img = n == 0 ? win_->Star1Image.Get() : n == 1 ? win_->Star2Image.Get() : win_->Star3Image.Get();
                if (img->ActiveSelf() && starAt[n] < 0) starAt[n] = t;
                if (Confetti(n)->PlayCount() > base[n] && confettiAt[n] < 0) confettiAt[n] = t;
            }
            if (win_->Buttons.Get()->Owner().ActiveSelf() && buttonsAt < 0) buttonsAt = t;
        }
    }
    Solvane::UIBurst* Confetti(int n) const {
        return n == 0 ? win_->Confetti1.Get() : n == 1 ? win_->Confetti2.Get() : win_->Confetti3.Get();
    }
    float starAt[3] = {-1, -1, -1}, confettiAt[3] = {-1, -1, -1}, buttonsAt = -1;
};

// The tolerance is one frame, since a change is noticed only once its step has ended, plus a
// millisecond for float rounding: about 0.0177 s.
constexpr float kFrame = 1.0f / 60 + 1e-3f;

TEST_F(WinTimeline, ThreeStarsShowAt1_0_1_2_1_4AndConfettiAt0_4_0_6_0_8) {
    Run(3, 1, 1.6f);
    const float stars[] = {1.0f, 1.2f, 1.4f}, confetti[] = {0.4f, 0.6f, 0.8f};
    for (int n = 0; n < 3; ++n) {
        EXPECT_NEAR(starAt[n], stars[n], kFrame) << "star " << n + 1;
        EXPECT_NEAR(confettiAt[n], confetti[n], kFrame) << "confetti " << n + 1;
    }
    // This is the ui_win_buttons_delay of 1.0 that Configure sets, so the two must change
    // together.
    EXPECT_NEAR(buttonsAt, 1.0f, kFrame);
    EXPECT_EQ(win_->starsLeftToRankUp, 0) << "one new star: one rank step";
    EXPECT_TRUE(win_->ContiuneButton.Get()->ActiveSelf());
    EXPECT_FALSE(win_->TwoXButton.Get()->ActiveSelf());
}

TEST_F(WinTimeline, NoStarsOrRecordModeRunNoStarStepButTheConfetti) {
    // Both passes share one screen, so the panel is hidden to make the next ShowPanel start
    // afresh. The times go back to -1 because Run writes a time only while it is negative.
    for (bool record : {false, true}) {
        SCOPED_TRACE(record ? "record mode" : "no stars");
        Zantic::Zanlib::InfraState::Instance->RecordMode.SetValue(record);
        UI().HidePanel("NewWinCanvas");
        std::fill(std::begin(starAt), std::end(starAt), -1.0f);
        std::fill(std::begin(confettiAt), std::end(confettiAt), -1.0f);
        // Record mode is given three new stars, so their absence can come only from the mode and
        // not from having nothing to show.
        Run(record ? 3 : 0, record ? 3 : 0, 1.6f);
        for (int n = 0; n < 3; ++n) EXPECT_LT(starAt[n], 0) << "star " << n + 1;
        EXPECT_NEAR(confettiAt[2], 0.8f, kFrame);
        EXPECT_EQ(win_->starsLeftToRankUp, record ? 3 : 0) << "no rank step ran";
    }
    Zantic::Zanlib::InfraState::Instance->RecordMode.SetValue(false);
}

TEST_F(WinTimeline, ContinuingMidSequenceLeavesTheRankCounterAtTheStarTotal) {
    // 0.6 s is 36 frames: confetti has begun, but the first star is due only at 1.0 s.
    Run(3, 3, 0.6f);  // before any rank step
    auto* ranks = Solvane::RankUpSystem::Instance.Get();
    ASSERT_NE(ranks, nullptr);
    // No frame is stepped between the click and the checks below, so hiding the panel, dropping
    // the tweens and bringing the counter up to the total must all happen within the call itself.
    // The task is awaited afterwards.
    engine::Task<void> next = win_->ContinueClick();
    EXPECT_FALSE(win_->Owner().ActiveSelf());
    EXPECT_EQ(win_->KeptTweens(), 0u);
    EXPECT_EQ(ranks->totalRankPointsIncremental, ranks->TotalRankPoints());
    ASSERT_TRUE(Await(next));
}

TEST_F(WinTimeline, TheDoubleStarsOfferNeedsThreeNewStarsOnAnIntervalLevel) {
    Solvane::GameConf().offer_2x_stars_interval = 1;  // every level is on the interval
    // One condition changes at a time: three new stars get the offer, two do not, and three with
    // the rank system off do not either.
    win_->SetData(3, 3, {});
    EXPECT_TRUE(win_->OffersDoubleStars());
    win_->SetData(3, 2, {});
    EXPECT_FALSE(win_->OffersDoubleStars());
    Solvane::GameConf().rank_system = false;
    win_->SetData(3, 3, {});
    EXPECT_FALSE(win_->OffersDoubleStars());
}

TEST_F(WinTimeline, StarSoundsAndMessagesByTheirSettings) {
    // Configure chose "orchestra", which gives the _A names. "perc" gives the _B names, and a
    // setting that is neither gives no sound name at all.
    EXPECT_EQ(Solvane::NewWinCanvas::GetStarAudioName(2), std::optional<std::string>("star2_A"));
    Solvane::GameConf().sound_star_win = "perc";
    EXPECT_EQ(Solvane::NewWinCanvas::GetStarAudioName(3), std::optional<std::string>("star3_B"));
    Solvane::GameConf().sound_star_win = "other";
    EXPECT_EQ(Solvane::NewWinCanvas::GetStarAudioName(1), std::nullopt);
    // Even with the setting on, three stars still get "Well done!", as there is nothing better to
    // reach.
    Solvane::GameConf().win_do_better = true;
    EXPECT_EQ(Solvane::NewWinCanvas::MessageFor(2), "But you can do better!");
    EXPECT_EQ(Solvane::NewWinCanvas::MessageFor(3), "Well done!");
    Solvane::GameConf().win_do_better = false;
    EXPECT_EQ(Solvane::NewWinCanvas::MessageFor(1), "Well done!");
}

TEST_F(WinTimeline, TheLoseScreenHasNoSkipInRecordMode) {
    auto* lose = UI().NewLoseCanvas.Get()->GetComponent<Solvane::NewLoseCanvas>();
    ASSERT_NE(lose, nullptr);
    // The ordinary mode is checked first, so the hidden button further down is known to come from
    // record mode. SetData is called again after the mode changes, before the button is read.
    lose->SetData({});
    EXPECT_TRUE(lose->SkipButton.Get()->ActiveSelf());
    Zantic::Zanlib::InfraState::Instance->RecordMode.SetValue(true);
    lose->SetData({});
    EXPECT_FALSE(lose->SkipButton.Get()->ActiveSelf());
    Zantic::Zanlib::InfraState::Instance->RecordMode.SetValue(false);
}

} // namespace
