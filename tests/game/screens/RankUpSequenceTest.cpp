// The win screen's rank-up sub-sequence on the manual clock: a star that passes a rank fills the
// bar, swaps and pulses the emblem at 0.5 s, sets the new fill at 1.1 s, slides the name out to
// x -300 and brings the new name in from x +300 at 1.2 s, back at its own x by 1.3 s; a star that
// passes no rank only fills the bar.
#include "tests/game/screens/WinScreenFixture.h"

#include "game/flow/RankUpSystem.h"
#include "game/flow/StarsSystem.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

#include <cmath>

using screenstest::WinScreenFixture;

namespace {

class RankUpSequence : public WinScreenFixture {
protected:
    void SetUp() override {
        WinScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        ranks_ = Solvane::RankUpSystem::Instance.Get();
        ASSERT_NE(ranks_, nullptr);
        // Two stars to pass the first rank; "rank_b" is drawn, so the emblem takes it.
        engine::ui::SpriteLibrary::Add(engine::ui::Sprite{"rank_b", engine::Image(4, 4), {}});
        ranks_->Items = {{"Spark", "circle", 2}, {"Beam", "rank_b", 4}, {"Prism", "circle", 8}};
    }
    // The star total at `stars` with the screen's counter one star behind it (both within the
    // first rank), then the win screen for that one new star, run until its rank step: the frames
    // after that step are the sub-sequence's time.
    void WinOneStarTowards(int stars) {
        Stars().GrantBonusStars(stars - ranks_->TotalRankPoints());
        ASSERT_EQ(ranks_->TotalRankPoints(), stars);
        ranks_->totalRankPointsIncremental = stars - 1;
        ranks_->RankIndex = 0;
        ranks_->currRankBasePoints = 0;
        win_->SetData(1, 1, {});
        UI().ShowPanel("NewWinCanvas");
        ASSERT_EQ(Name().text, "Spark");
        ASSERT_TRUE(PumpUntil([&] { return win_->starsLeftToRankUp == 0; }, 120)) << "no rank step ran";
    }
    engine::ui::Image& Emblem() { return *win_->RankImage.Get(); }
    engine::ui::Text& Name() { return *win_->RankText.Get(); }
    float Fill() { return win_->RankProgressImage.Get()->fillAmount; }

    Solvane::RankUpSystem* ranks_ = nullptr;
};

// One sample of the sequence: what shows `t` seconds after the rank step (ranges, as a frame
// more or less moves an eased value a long way).
struct Sample {
    float t;
    const char* emblem;          // the emblem's sprite
    float scaleMin, scaleMax;    // its scale
    const char* name;            // the rank name shown
    enum { Rest, Out, In } slide;  // at its own x, on the way to -300, on the way from +300
    float alphaMin, alphaMax;    // its alpha
};

TEST_F(RankUpSequence, ARankPassedPlaysTheEmblemAndTheNameAtTheirTimes) {
    const float x0 = Name().Rect().anchoredPosition.x;
    WinOneStarTowards(2);  // the second star passes "Spark"
    if (HasFatalFailure()) return;
    EXPECT_EQ(ranks_->RankIndex, 1);

    const Sample samples[] = {
        {0.25f, "circle", 1.0f, 1.0f, "Spark", Sample::Rest, 1, 1},       // only the bar fills so far
        {0.65f, "rank_b", 1.1f, 1.5f, "Spark", Sample::Rest, 1, 1},       // the new emblem pulses up
        {0.80f, "rank_b", 1.4f, 1.5f, "Spark", Sample::Rest, 1, 1},       // at its peak
        {1.05f, "rank_b", 1.0f, 1.2f, "Spark", Sample::Rest, 1, 1},       // back down
        {1.15f, "rank_b", 1.0f, 1.0f, "Spark", Sample::Out, 0, 0.9f},     // the old name slides out
        {1.25f, "rank_b", 1.0f, 1.0f, "Beam", Sample::In, 0.1f, 1},       // the new one comes in from the right
        {1.40f, "rank_b", 1.0f, 1.0f, "Beam", Sample::Rest, 1, 1},        // at rest
    };
    float now = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE("t = " + std::to_string(s.t));
        Step(int(std::lround((s.t - now) * 60)));
        now = s.t;
        EXPECT_EQ(Emblem().sprite, s.emblem);
        const float scale = Emblem().Owner().GetTransform().LocalScale().x;
        EXPECT_GE(scale, s.scaleMin - 1e-3f);
        EXPECT_LE(scale, s.scaleMax + 1e-3f);
        EXPECT_EQ(Name().text, s.name);
        const float x = Name().Rect().anchoredPosition.x;
        if (s.slide == Sample::Rest) {
            EXPECT_NEAR(x, x0, 1e-3f);
        }
        if (s.slide == Sample::Out) {
            EXPECT_GE(x, -300.0f - 1e-3f);
            EXPECT_LT(x, x0 - 10);
        }
        if (s.slide == Sample::In) {
            EXPECT_GT(x, x0 + 5);
            EXPECT_LE(x, 300.0f + 1e-3f);
        }
        EXPECT_GE(Name().color.a, s.alphaMin - 1e-3f);
        EXPECT_LE(Name().color.a, s.alphaMax + 1e-3f);
        if (s.t < 1.1f) {
            EXPECT_GT(Fill(), 0.2f) << "the bar runs to full before the new fill";
        }
    }
    EXPECT_NEAR(Fill(), 0.0f, 1e-4f) << "the new rank starts empty (two stars, both spent on the first)";
    EXPECT_FLOAT_EQ(Name().Rect().anchoredPosition.x, x0);
}

TEST_F(RankUpSequence, AStarWithinTheRankOnlyFillsTheBar) {
    const float x0 = Name().Rect().anchoredPosition.x;
    WinOneStarTowards(1);  // one of the two stars of "Spark"
    if (HasFatalFailure()) return;
    EXPECT_EQ(ranks_->RankIndex, 0);
    Step(90);  // past every time of a rank-up
    EXPECT_NEAR(Fill(), 0.5f, 1e-3f);
    EXPECT_EQ(Name().text, "Spark");
    EXPECT_EQ(Emblem().sprite, "circle");
    EXPECT_FLOAT_EQ(Name().Rect().anchoredPosition.x, x0);
}

} // namespace
