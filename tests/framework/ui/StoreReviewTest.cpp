// Store review: the rating conditions as a table (win rules by ad views, the general rule, the
// quick rule, game-time minimum and interval, the platform's refusal, the ask-first answer), the
// parse of the rules, and the ask-first message answered in the in-game dialog.
#include "tests/framework/ui/UIFixture.h"

#include "framework/state/ZanticPrefs.h"
#include "framework/ui/AlertDialog.h"
#include "framework/ui/StoreReviewSystem.h"

using namespace Zantic::Zanlib;
using namespace uifwtest;

namespace {

// Each table row becomes one test: the configuration goes in first, the system runs its first
// frame, then prefs, session counters and game time are filled in and the system's answer is
// compared with the row. Game time comes through a static hook shared by the process, so the
// fixture swaps in its own number and puts the old hook back. The rule parser is tested apart,
// without the fixture.
struct RatingCase {
    const char* name;
    const char* winsAds3;        // rating_wins_ads3 (null: unset)
    // Zero turns the quick rule off. Were it live at zero, a session without wins would qualify
    // and NoneMeansNoRules would fail.
    int quick = 0;               // rating_quick
    float minimumMn = 0;         // rating_gametime_minimum_mn
    // Zero turns the interval off too; otherwise 0 seconds since the last request would already
    // count as passed.
    float intervalMn = 0;        // rating_gametime_interval_mn
    bool askFirst = false;       // rating_ask_first
    bool notEnjoying = false;    // "ask_first_not_enjoying"
    bool canRequest = true;      // the platform prompt can request now
    double gameSeconds = 0;      // game-screen time
    float lastRequestAt = 0;     // "rating.last_request_gametime"
    int adViews = 0;             // "ad_view_count"
    int winsSinceNag = 0;        // "win_count"
    int winsThisSession = 0;     // win_count_since_session_start
    bool shownThisSession = false;
    bool allowed = false;        // expected answer
};

// In "3|5_2|8_4", 3 is the general rule, 5_2 asks 5 wins at exactly 2 ad views, and 8_4 asks 8 at
// 4; 3 ad views match no entry and fall back to 3 wins. Limits are inclusive: 10 minutes is met at
// 600 seconds, and 30 minutes at 1900 - 100 = 1800 but not at 1799. In QuickShort, 50 wins would
// satisfy the rule "1", yet the answer is no: a quick value replaces the win rules.
const RatingCase kCases[] = {
    {.name = "ByAdViewsMet", .winsAds3 = "3|5_2|8_4", .adViews = 2, .winsSinceNag = 5, .allowed = true},
    {.name = "ByAdViewsShort", .winsAds3 = "3|5_2|8_4", .adViews = 2, .winsSinceNag = 4},
    {.name = "OtherEntryShort", .winsAds3 = "3|5_2|8_4", .adViews = 4, .winsSinceNag = 7},
    {.name = "OtherEntryMet", .winsAds3 = "3|5_2|8_4", .adViews = 4, .winsSinceNag = 8, .allowed = true},
    {.name = "NoEntryGeneralRule", .winsAds3 = "3|5_2|8_4", .adViews = 3, .winsSinceNag = 3, .allowed = true},
    {.name = "NoEntryGeneralShort", .winsAds3 = "3|5_2|8_4", .adViews = 3, .winsSinceNag = 2},
    {.name = "NoGeneralRuleIsOutOfReach", .winsAds3 = "5_2", .adViews = 0, .winsSinceNag = 500},
    {.name = "NoneMeansNoRules", .winsAds3 = "none", .winsSinceNag = 500},
    {.name = "UnsetMeansNoRules", .winsAds3 = nullptr, .winsSinceNag = 500},
    {.name = "BadItemEndsTheParse", .winsAds3 = "3|x_2|8_4", .adViews = 4, .winsSinceNag = 3, .allowed = true},
    {.name = "PlatformCannotRequest", .winsAds3 = "1", .canRequest = false, .winsSinceNag = 5},
    {.name = "NotEnjoyingWithAskFirst", .winsAds3 = "1", .askFirst = true, .notEnjoying = true, .winsSinceNag = 5},
    {.name = "NotEnjoyingWithoutAskFirst", .winsAds3 = "1", .notEnjoying = true, .winsSinceNag = 5, .allowed = true},
    {.name = "BelowGameTimeMinimum", .winsAds3 = "1", .minimumMn = 10, .gameSeconds = 599, .winsSinceNag = 5},
    {.name = "AtGameTimeMinimum", .winsAds3 = "1", .minimumMn = 10, .gameSeconds = 600, .winsSinceNag = 5, .allowed = true},
    {.name = "IntervalPassedNeedsNoWins", .winsAds3 = "none", .intervalMn = 30, .gameSeconds = 1900, .lastRequestAt = 100, .allowed = true},
    {.name = "IntervalNotPassedFallsToWins", .winsAds3 = "none", .intervalMn = 30, .gameSeconds = 1899, .lastRequestAt = 100, .winsSinceNag = 99},
    {.name = "IntervalStillNeedsTheMinimum", .winsAds3 = "none", .minimumMn = 60, .intervalMn = 30, .gameSeconds = 1900, .lastRequestAt = 100},
    {.name = "QuickMet", .winsAds3 = "none", .quick = 2, .winsThisSession = 2, .allowed = true},
    {.name = "QuickShort", .winsAds3 = "1", .quick = 2, .winsSinceNag = 50, .winsThisSession = 1},
    {.name = "QuickOncePerSession", .winsAds3 = "none", .quick = 2, .winsThisSession = 5, .shownThisSession = true},
};

class StoreReviewTest : public UIFixture, public ::testing::WithParamInterface<RatingCase> {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        gameSeconds_ = StoreReviewSystem::GameScreenSeconds();
        // The lambda reads gameScreen_ at each call, so a test can move game time after the system
        // is built.
        StoreReviewSystem::GameScreenSeconds() = [this] { return gameScreen_; };
    }
    void TearDown() override {
        // Restored before the fixture object goes, because the installed lambda holds its this
        // pointer.
        StoreReviewSystem::GameScreenSeconds() = gameSeconds_;
        UIFixture::TearDown();
    }
    // The system after its first frame, with the configuration set first.
    StoreReviewSystem& Make(const RatingCase& c) {
        ConfigBase& conf = *Conf();
        // Null becomes an unset option, which is a different input from the text "none", though
        // both rows expect no rules.
        conf.rating_wins_ads3 = c.winsAds3 ? std::optional<std::string>(c.winsAds3) : std::nullopt;
        conf.rating_quick = c.quick;
        conf.rating_gametime_minimum_mn = c.minimumMn;
        conf.rating_gametime_interval_mn = c.intervalMn;
        conf.rating_ask_first = c.askFirst;
        // The qualifier is needed because this class's own Make hides the base template.
        auto& s = UIFixture::Make<StoreReviewSystem>("StoreReview");
        Step();
        return s;
    }

    double gameScreen_ = 0;
    std::function<double()> gameSeconds_;
};

} // namespace

TEST_P(StoreReviewTest, ConditionsDecideTheRequest) {
    const RatingCase& c = GetParam();
    StoreReviewSystem& s = Make(c);
    engine::ReviewPrompt::SetCanRequest(c.canRequest);
    ZanticPrefs::SetBool("ask_first_not_enjoying", c.notEnjoying);
    ZanticPrefs::SetInt("ad_view_count", c.adViews);
    ZanticPrefs::SetInt("win_count", c.winsSinceNag);
    // In seconds on the same clock as gameScreen_, while the configured limits are in minutes.
    s.lastRatingRequestGameScreenTime().SetValue(c.lastRequestAt);
    s.win_count_since_session_start = c.winsThisSession;
    s.UserWasShownRatingDialogThisSession = c.shownThisSession;
    gameScreen_ = c.gameSeconds;
    EXPECT_EQ(s.CheckShouldShowRatingsRequest(), c.allowed);
}

// The row name becomes the test name, so it must be unique and hold only characters googletest
// accepts.
INSTANTIATE_TEST_SUITE_P(Table, StoreReviewTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RatingCase>& p) { return std::string(p.param.name); });

TEST(RatingRulesTest, ItemsSetEntriesOrTheGeneralRuleAndABadItemKeepsWhatCameBefore) {
    RatingRules r = ParseRatingRules(std::string("3|5_2|8_4|6"));
    ASSERT_TRUE(r.requiredWinsByAdViews);
    // The map is keyed by ad views with wins as the value, the reverse of the written order: 5_2
    // is stored as {2, 5}.
    EXPECT_EQ(*r.requiredWinsByAdViews, (std::map<int, int>{{2, 5}, {4, 8}}));
    EXPECT_EQ(r.generalRequiredWinCount, 6);  // later items overwrite
    EXPECT_TRUE(r.error.empty());

    r = ParseRatingRules(std::string("5_2|7_x|9"));
    EXPECT_EQ(*r.requiredWinsByAdViews, (std::map<int, int>{{2, 5}}));
    // Parsing stopped at 7_x, so the 9 was never read and the general rule keeps its default, too
    // high for the 500 wins in the table to reach.
    EXPECT_EQ(r.generalRequiredWinCount, 99999);
    EXPECT_EQ(r.error, "7_x");

    EXPECT_FALSE(ParseRatingRules(std::string("")).requiredWinsByAdViews);
    EXPECT_FALSE(ParseRatingRules(std::nullopt).requiredWinsByAdViews);
    // Three parts are not an ad-view entry: the first part is the general rule.
    EXPECT_EQ(ParseRatingRules(std::string("4_1_1")).generalRequiredWinCount, 4);
}
