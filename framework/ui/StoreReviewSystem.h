// StoreReviewSystem.h: when to ask the player to rate the app, the ask-first message, the
// request through the platform's review prompt (or a record of one for the game's own rating
// screen), and the session flags the ad policy reads.
//
// Rules, from rating_wins_ads3 ("W|W_A|..."): an item W_A requires W wins since the last
// prompt at A cumulative ad views, any other item W is the general requirement (99999 when none
// is given). A game-screen time minimum and an interval come first; rating_quick >= 1 replaces
// the win rules by "that many wins this session, once per session". Counters follow the session
// starts, the levels won and the ads finished (through the UI hooks); on iOS a level that gets
// ready with no new ad view since the last one checks by itself.
//
// Persisted: "ad_view_count", "win_count", "ask_first_shown", "ask_first_not_enjoying" and the
// state property "rating.last_request_gametime". Events "store_rating.*" as the table of the
// rating road says. A kept singleton. Main thread.
#pragma once

#include "engine/async/Task.h"
#include "engine/platform/ReviewPrompt.h"
#include "framework/base/Singleton.h"
#include "framework/state/StateProperty.h"
#include "framework/ui/UIHooks.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

using RatingUserAction = engine::RatingAction;

// The parsed rating_wins_ads3.
struct RatingRules {
    std::optional<std::map<int, int>> requiredWinsByAdViews;  // none for "" and "none"
    int generalRequiredWinCount = 99999;
    std::string error;  // the item that did not parse ("" when all did)
};
// Parses rating_wins_ads3; a malformed number ends the parse at that item, keeping the ones before.
RatingRules ParseRatingRules(const std::optional<std::string>& text);

class StoreReviewSystem : public SingletonDontDestroy<StoreReviewSystem> {
public:
    StoreReviewSystem();
    ~StoreReviewSystem() override;

    // ---- The rating road ----
    engine::Task<bool> RequestRatingIfNeeded(std::optional<bool> ourDialog = std::nullopt, bool force = false);
    bool CheckShouldShowRatingsRequest();
    bool CheckReasonWhyWeArentAllowedToShowRatingRequest();
    bool CheckIfConditionsAreRipeToAskForRatingNow();
    engine::Task<bool> ShowDoYouLikeThisGameMessage();
    bool Request(bool manual, bool ourDialog);
    void AutoRequestRating();
    void ManualRequestRating();
    void AutoRatingCallback(RatingUserAction action) { HandleUserAction(action, false); }
    void ManualRatingCallback(RatingUserAction action) { HandleUserAction(action, true); }
    void HandleUserAction(RatingUserAction action, bool manualRequest);
    void ReportAction(RatingUserAction action);
    void RatingDialogCanvasOnOnStarsSelection(int stars);
    void ReportStorePageButtonVisible(const nlohmann::ordered_json& meta);
    void OpenStoreReviewPage(const nlohmann::ordered_json& meta);
    void UserMessageShown();

    // ---- Flags (the ad policy reads them) ----
    bool RatingDialogOpen = false;
    bool UserWasPromptedForRatingJustNow = false;
    bool UserAskedIfTheyLikeThisGameJustNow = false;
    bool UserChoseToRateThisSession = false;
    bool UserChoseToRefuseThisSession = false;
    bool UserChoseToPostponeThisSession = false;
    bool UserChoseToGiveFeedbackThisSession = false;
    bool UserPerformedInnerRatingThisSession = false;
    bool UserWasShownRatingDialogThisSession = false;
    int win_count_since_session_start = 0;
    int prevAdViewCount = 0;
    std::optional<RatingUserAction> lastUserAction;
    bool lastOurDialog = false;
    int starsSelectionNum = 0;
    float startRequestRating = 0;
    RatingRules rules;

    // The persisted values.
    static int prefs_cumulative_ad_view_count();
    static int prefs_win_count_since_last_nag();
    static void SetWinCountSinceLastNag(int n);
    static bool ask_first_shown();
    static bool ask_first_not_enjoying();
    FloatStateProperty& lastRatingRequestGameScreenTime();

    // Game-screen seconds (the session service); replaceable in tests.
    static std::function<double()>& GameScreenSeconds();
    // Shows the game's own rating dialog and completes once it closed; the game's screens set it
    // (its answers come back through HandleUserAction). Without it a request for our dialog is
    // only recorded.
    static inline std::function<engine::Task<void>(bool manual)> ShowOurDialog;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void ClearSessionFlags();
    std::unique_ptr<FloatStateProperty> lastRequestTime_;  // "rating.last_request_gametime"
    std::vector<Unsubscribe> subscriptions_;              // session, win, ad and level notices
};

} // namespace Zantic::Zanlib
