/*
 * Decides when to ask the player for a store rating, runs the request and records what came of it.
 * Start subscribes to sessions, wins, ads and ready levels; these feed the counters that the two
 * rule checks compare with the configuration. RequestRatingIfNeeded goes through the checks, an
 * optional first question, Request and the wait for the dialog to close. Counters that must
 * outlast a run live in ZanticPrefs and the last request time in a state property, while the
 * session flags are plain members cleared when a session starts.
 */
#include "framework/ui/StoreReviewSystem.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Time.h"
#include "framework/analytics/SessionService.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/DebugX.h"
#include "framework/device/AppInfo.h"
#include "framework/device/OSUtils.h"
#include "framework/state/RCBase.h"
#include "framework/state/ZanticPrefs.h"
#include "framework/ui/BaseUISystem.h"
#include "framework/ui/NativeAlertUtil.h"

#include <cctype>
#include <charconv>

namespace Zantic::Zanlib {

using Json = nlohmann::ordered_json;

namespace {

// These are the keys of stored values; changing one makes players start again from the defaults.
constexpr const char* kAdViews = "ad_view_count";
constexpr const char* kWins = "win_count";
constexpr const char* kAskShown = "ask_first_shown";
constexpr const char* kNotEnjoying = "ask_first_not_enjoying";

float Now() { return static_cast<float>(engine::Time::RealtimeSinceStartup()); }

// Throws when there is no configuration. RequestRatingIfNeeded catches that and reports it;
// AutoRequestRating and ManualRequestRating let it through to their caller.
const ConfigBase& Conf() {
    const ConfigBase* c = RCBase::conf();
    if (!c) throw std::logic_error("store review needs the configuration");
    return *c;
}

std::string Lower(std::string s) {
    // The cast to unsigned char matters, since tolower is undefined for negative char values other
    // than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Accepts only a string that is a number from end to end and fits an int: "12" passes, while "", "
// 12", "+12" and "12x" fail. On failure the content of out must not be used.
bool ParseInt(std::string_view s, int& out) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

// Yields at least one piece, even for empty text, so callers may read element 0 unchecked. Empty
// pieces are kept: "3||8" split at '|' gives "3", "" and "8".
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

} // namespace

// Items are separated by '|', and a pair is written wins_ads. "3_0|5_2|8" asks for 3 wins at 0 ad
// views, 5 wins at 2, and 8 at any other count. If an ad count is repeated, the later item wins.
// Absent or empty text and "none" leave the table unset, which differs from an empty table: the
// win check then refuses outright.
RatingRules ParseRatingRules(const std::optional<std::string>& text) {
    RatingRules r;
    if (!text || text->empty() || *text == "none") return r;
    r.requiredWinsByAdViews.emplace();
    for (std::string_view item : Split(*text, '|')) {
        const auto parts = Split(item, '_');
        int wins = 0;
        if (!ParseInt(parts[0], wins)) {
            r.error = std::string(item);
            return r;  // the entries before it stay
        }
        if (parts.size() == 2) {
            int ads = 0;
            if (!ParseInt(parts[1], ads)) {
                // Reading stops at the first bad item: "3_0|x|8" keeps the rule for 0 ad views,
                // reports "x" and never reaches the 8.
                r.error = std::string(item);
                return r;
            }
            (*r.requiredWinsByAdViews)[ads] = wins;
        } else {
            r.generalRequiredWinCount = wins;
        }
    }
    return r;
}

// ---------------------------------------------------------------- persisted values

StoreReviewSystem::StoreReviewSystem()
    : lastRequestTime_(std::make_unique<FloatStateProperty>(nullptr, "rating.last_request_gametime")) {}
StoreReviewSystem::~StoreReviewSystem() = default;

int StoreReviewSystem::prefs_cumulative_ad_view_count() { return ZanticPrefs::GetInt(kAdViews, 0); }
int StoreReviewSystem::prefs_win_count_since_last_nag() { return ZanticPrefs::GetInt(kWins, 0); }
void StoreReviewSystem::SetWinCountSinceLastNag(int n) { ZanticPrefs::SetInt(kWins, n); }
bool StoreReviewSystem::ask_first_shown() { return ZanticPrefs::GetBool(kAskShown, false); }
bool StoreReviewSystem::ask_first_not_enjoying() { return ZanticPrefs::GetBool(kNotEnjoying, false); }
FloatStateProperty& StoreReviewSystem::lastRatingRequestGameScreenTime() { return *lastRequestTime_; }

// Handed out by reference so that the clock can be replaced; GameScreenSeconds()() fetches the
// function and then calls it. The default turns the session service's milliseconds into seconds.
std::function<double()>& StoreReviewSystem::GameScreenSeconds() {
    static std::function<double()> f = [] { return double(SessionService::Instance().GameScreenTimeMs()) / 1000.0; };
    return f;
}

// ---------------------------------------------------------------- rules

bool StoreReviewSystem::CheckReasonWhyWeArentAllowedToShowRatingRequest() {
    // True means that asking is allowed, whatever the name suggests; each refusal logs its reason
    // and returns false.
    const ConfigBase& c = Conf();
    if (!engine::ReviewPrompt::CanRequestRating()) {
        DebugX::Log("rating: can't request");
        return false;
    }
    if (c.rating_ask_first && ask_first_not_enjoying()) {
        DebugX::Log("rating: not asking again as player replied he is not enjoying the game");
        return false;
    }
    // A minimum of 0 or less means no limit. Otherwise it is in minutes: a value of 5 needs 300
    // seconds of game screen time.
    if (!(c.rating_gametime_minimum_mn > 0)) return true;
    if (GameScreenSeconds()() < double(c.rating_gametime_minimum_mn) * 60.0) {
        DebugX::Log("rating: not enough GameTime");
        return false;
    }
    return true;
}

bool StoreReviewSystem::CheckIfConditionsAreRipeToAskForRatingNow() {
    const ConfigBase& c = Conf();
    const double now = GameScreenSeconds()();
    // Enough time since the last request is sufficient by itself, without looking at wins or at
    // whether a dialog was shown this session. With an interval of 60 and a last request at 1000
    // s, this holds from 4600 s on.
    if (c.rating_gametime_interval_mn > 0 &&
        now - double(lastRatingRequestGameScreenTime().Value()) >= double(c.rating_gametime_interval_mn) * 60.0)
        return true;
    const int ads = prefs_cumulative_ad_view_count();
    if (c.rating_quick < 1) {
        if (!rules.requiredWinsByAdViews) {
            DebugX::Log("rating: required_wins_views_dict is null");
            return false;
        }
        DebugX::Log("rating: prefs_cumulative_ad_view_count: " + std::to_string(ads));
        // The ad count must match a table entry exactly. With the rules "3_0|5_2|8", 2 views need
        // 5 wins, but 1 or 3 views fall back to the general 8.
        auto it = rules.requiredWinsByAdViews->find(ads);
        const int required = it != rules.requiredWinsByAdViews->end() ? it->second : rules.generalRequiredWinCount;
        const int wins = prefs_win_count_since_last_nag();
        if (wins >= required) {
            ZanticAnalytics::Info("store_rating.auto_wins", Json{{"n_wins", required}, {"n_ads", ads}});
            return true;
        }
        DebugX::Log("rating: prefs_win_count_since_last_nag < required_win_count_between_nags " + std::to_string(wins) +
                    " < " + std::to_string(required));
        return false;
    }
    // From here rating_quick is at least 1 and is itself the number of wins needed, counted within
    // this session, with one dialog per session at most.
    if (UserWasShownRatingDialogThisSession) {
        DebugX::Log("rating: rating_quick > 0 and rating dialog already shown this sessions");
        return false;
    }
    if (win_count_since_session_start >= c.rating_quick) {
        ZanticAnalytics::Info("store_rating.auto_wins", Json{{"n_wins", win_count_since_session_start}, {"n_ads", ads}});
        return true;
    }
    DebugX::Log("rating: win_count_since_session_start < rating_quick. " + std::to_string(win_count_since_session_start) +
                " < " + std::to_string(c.rating_quick));
    return false;
}

bool StoreReviewSystem::CheckShouldShowRatingsRequest() {
    return CheckReasonWhyWeArentAllowedToShowRatingRequest() && CheckIfConditionsAreRipeToAskForRatingNow();
}

// ---------------------------------------------------------------- the road

engine::Task<bool> StoreReviewSystem::RequestRatingIfNeeded(std::optional<bool> ourDialog, bool force) {
    // The coroutine can outlive the component, so self is tested after each wait before members
    // are touched again.
    engine::Ref<StoreReviewSystem> self(this);
    std::unique_ptr<BusyMarker> busy;
    bool failed = false;
    try {
        UserWasPromptedForRatingJustNow = false;
        UserAskedIfTheyLikeThisGameJustNow = false;
        const ConfigBase& c = Conf();
        lastOurDialog = ourDialog.value_or(c.rating_our_dialog);
        lastUserAction.reset();
        // The checks run even when force is set, so their logs and events still appear. Force
        // overrides only their verdict, not the first question below or a refusal in Request.
        if (!CheckShouldShowRatingsRequest() && !force) co_return false;
        if (c.rating_ask_first && !ask_first_shown() && c.rating_quick < 1) {
            const bool yes = co_await ShowDoYouLikeThisGameMessage();
            if (!self) co_return false;
            if (!yes) co_return false;
        }
        RatingDialogOpen = true;
        // The marker lives in the coroutine's frame, so the busy state lasts until the coroutine
        // ends by whichever path.
        busy = BaseUISystem::Busy(true);
        if (!Request(false, lastOurDialog)) {
            RatingDialogOpen = false;
            co_return false;
        }
        // The wins are used up only once the request has gone through; a blocked one leaves them
        // in place.
        SetWinCountSinceLastNag(0);
        const float start = Now();
        // The platform's dialog offers no task to await here, so it is polled every 100 ms. Our
        // own dialog is awaited directly, and if no ShowOurDialog hook is set the code goes
        // straight on.
        if (!lastOurDialog)
            while (engine::ReviewPrompt::IsDialogShowing()) co_await engine::DelayRealtime(100);
        else if (ShowOurDialog)
            co_await ShowOurDialog(false);
        if (!self) co_return false;
        const float now = Now();
        ZanticAnalytics::Info("store_rating.dialog_closed",
                              Json{{"stars", nullptr},
                                   {"action", lastUserAction ? engine::RatingActionName(*lastUserAction) : "unknown"},
                                   {"our_dialog", lastOurDialog},
                                   {"duration", now - start},
                                   {"duration_req_rating", now - startRequestRating}});
        RatingDialogOpen = false;
        // This flag covers the whole session, so a rating given earlier in the session also makes
        // the result true.
        co_return UserChoseToRateThisSession;
    } catch (const std::exception& e) {
        failed = true;
        ZanticAnalytics::Exception("rating", e);
    }
    if (failed && self) self->RatingDialogOpen = false;
    co_return false;
}

// Asks the question chosen by rating_ask_text and stores the answer. An unknown or absent kind
// returns false before anything is recorded, so the question still counts as not shown and the
// caller ends there.
engine::Task<bool> StoreReviewSystem::ShowDoYouLikeThisGameMessage() {
    engine::Ref<StoreReviewSystem> self(this);
    const std::string kind = Conf().rating_ask_text.value_or("");
    std::string message;
    if (kind == "rate") message = "Would you like to rate this game?";
    else if (kind == "enjoy") message = "Are you enjoying " + AppInfo::game_name + "?";
    else if (kind == "devs") message = "We are 2 passionate developers. You would help us a lot by rating this game :)";
    else co_return false;
    ZanticAnalytics::Info("store_rating.ask_first_show");
    // Stored before the answer arrives, so a player who quits with the alert open is not asked
    // this question again.
    ZanticPrefs::SetBool(kAskShown, true);
    UserAskedIfTheyLikeThisGameJustNow = true;
    SetWinCountSinceLastNag(0);
    const bool devs = kind == "devs";
    const bool yes = co_await NativeAlertUtil::ShowTwoButtonAlert("Thanks for playing", message, devs ? "Later" : "no",
                                                                  devs ? "Rate" : "yes");
    if (yes) {
        ZanticAnalytics::Info("store_rating.ask_first_res_yes");
        ZanticPrefs::SetBool(kNotEnjoying, false);
        co_return true;
    }
    ZanticAnalytics::Info("store_rating.ask_first_res_no");
    // While rating_ask_first is on, this stored answer makes the permission check refuse in later
    // runs too; a yes clears it.
    ZanticPrefs::SetBool(kNotEnjoying, true);
    co_return false;
}

// Starts a request and tells whether it went ahead. For our own dialog it only prepares the state,
// and the caller has to show the dialog; otherwise the platform's prompt is opened and answers
// through a callback.
bool StoreReviewSystem::Request(bool manual, bool ourDialog) {
    // The time is stored before the platform is consulted, so a blocked request restarts the
    // interval as well.
    lastRatingRequestGameScreenTime().SetValue(static_cast<float>(GameScreenSeconds()()));
    const Json payload{{"manual", manual}, {"our_dialog", ourDialog}};
    if (!engine::ReviewPrompt::CanRequestRating()) {
        ZanticAnalytics::Info("store_rating.blocked", payload);
        return false;
    }
    ZanticAnalytics::Info("store_rating.request", payload);
    UserWasShownRatingDialogThisSession = true;
    UserWasPromptedForRatingJustNow = true;
    if (ourDialog) {
        starsSelectionNum = 0;
        return true;
    }
    startRequestRating = Now();
    engine::Ref<StoreReviewSystem> self(this);
    if (manual)
        engine::ReviewPrompt::RequestRating(engine::ReviewPrompt::Content{"No Thanks"}, [self](RatingUserAction a) {
            if (self) self->ManualRatingCallback(a);
        });
    else
        engine::ReviewPrompt::RequestRating(std::nullopt, [self](RatingUserAction a) {
            if (self) self->AutoRatingCallback(a);
        });
    return true;
}

void StoreReviewSystem::AutoRequestRating() { (void)Request(false, Conf().rating_our_dialog); }
void StoreReviewSystem::ManualRequestRating() {
    const bool ours = Conf().rating_our_dialog;
    // Our dialog is shown only if Request succeeded, and its task is not awaited, so this returns
    // while the dialog is still open.
    if (Request(true, ours) && ours && ShowOurDialog) (void)ShowOurDialog(true);
}

void StoreReviewSystem::HandleUserAction(RatingUserAction action, bool manualRequest) {
    lastUserAction = action;
    ReportAction(action);
    // The player's real choice has already been recorded and reported. For a manual request a
    // refusal is then carried out as a postponement.
    const RatingUserAction effective = action == RatingUserAction::Refuse && manualRequest ? RatingUserAction::Postpone : action;
    engine::ReviewPrompt::PerformDefault(effective);
    if (effective == RatingUserAction::Feedback) engine::ReviewPrompt::DisableRequests();
}

// Sets the session flag that matches the action and sends an event named after it in lower case.
void StoreReviewSystem::ReportAction(RatingUserAction action) {
    switch (action) {
    case RatingUserAction::Refuse: UserChoseToRefuseThisSession = true; break;
    case RatingUserAction::Postpone: UserChoseToPostponeThisSession = true; break;
    case RatingUserAction::Feedback: UserChoseToGiveFeedbackThisSession = true; break;
    case RatingUserAction::Rate: UserChoseToRateThisSession = true; break;
    }
    ZanticAnalytics::Info("store_rating.action_" + Lower(engine::RatingActionName(action)),
                          Json{{"stars", nullptr}, {"our_dialog", lastOurDialog}});
}

void StoreReviewSystem::RatingDialogCanvasOnOnStarsSelection(int stars) {
    UserPerformedInnerRatingThisSession = true;
    // The selection number is sent before it is raised: the first pick after a request reports 0,
    // and a changed mind reports 1.
    ZanticAnalytics::Info("store_rating.stars_select", Json{{"stars", stars}, {"sel_num", starsSelectionNum}, {"our_dialog", true}});
    ++starsSelectionNum;
}

void StoreReviewSystem::ReportStorePageButtonVisible(const Json& meta) { ZanticAnalytics::Info("store_rating.store_page_view", meta); }

// Opens the page directly without going through HandleUserAction, so it sets the flag itself and
// sends no action event.
void StoreReviewSystem::OpenStoreReviewPage(const Json& meta) {
    ZanticAnalytics::Info("store_rating.store_page_click", meta);
    engine::ReviewPrompt::PerformDefault(RatingUserAction::Rate);
    UserChoseToRateThisSession = true;
}

// Another message to the player counts like a rating request: the wins since the last one start
// again from 0.
void StoreReviewSystem::UserMessageShown() { SetWinCountSinceLastNag(0); }

// ---------------------------------------------------------------- counters

void StoreReviewSystem::ClearSessionFlags() {
    UserChoseToRateThisSession = UserChoseToRefuseThisSession = UserChoseToPostponeThisSession = false;
    UserChoseToGiveFeedbackThisSession = UserPerformedInnerRatingThisSession = UserWasShownRatingDialogThisSession = false;
    win_count_since_session_start = 0;
}

// Connects the counters to their sources and keeps an unsubscribe function for each one in
// subscriptions_. Hooks that are not set are skipped, and the rating rules are read from the
// configuration once, here.
void StoreReviewSystem::Start() {
    engine::Ref<StoreReviewSystem> self(this);
    SessionService& sessions = SessionService::Instance();
    const uint64_t sessionId = sessions.OnSessionStarted.Subscribe([self] {
        if (self) self->ClearSessionFlags();
    });
    subscriptions_.push_back([sessionId] { SessionService::Instance().OnSessionStarted.Unsubscribe(sessionId); });
    const UIHooks& hooks = UIHooks::Current();
    if (hooks.onLevelWon)
        subscriptions_.push_back(hooks.onLevelWon([self] {
            if (!self) return;
            // One win raises two counters: the stored one for the win table and the session one
            // for rating_quick.
            SetWinCountSinceLastNag(prefs_win_count_since_last_nag() + 1);
            ++self->win_count_since_session_start;
        }));
    if (hooks.onAdFinished)
        subscriptions_.push_back(hooks.onAdFinished([] {
            DebugX::Log("rating: OnAdFinished");
            // Only stored values change here, so this callback needs no handle to the component.
            ZanticPrefs::SetInt(kAdViews, prefs_cumulative_ad_view_count() + 1);
        }));
    if (hooks.onLevelReady)
        subscriptions_.push_back(hooks.onLevelReady([self] {
            if (!self || OSUtils::GetPlatform() != "ios") return;
            const int views = UIHooks::Current().adViewCount ? UIHooks::Current().adViewCount() : 0;
            // Asks only if no ad was viewed since the previous ready level. With 4 views then and
            // 4 now it asks; with 5 now it skips, remembers 5 and may ask at the next level.
            if (views == self->prevAdViewCount) (void)self->RequestRatingIfNeeded();
            self->prevAdViewCount = views;
        }));
    const ConfigBase* c = RCBase::conf();
    // A missing configuration is tolerated here, unlike in Conf, and gives rules without a win
    // table.
    rules = ParseRatingRules(c ? c->rating_wins_ads3 : std::nullopt);
    if (!rules.error.empty()) DebugX::LogError("rating: rating_wins_ads3 item '" + rules.error + "' is not a number");
}

void StoreReviewSystem::OnDestroy() {
    // A hook may have returned an empty function, and calling one would throw, hence the test.
    for (auto& u : subscriptions_)
        if (u) u();
    subscriptions_.clear();
}

} // namespace Zantic::Zanlib
