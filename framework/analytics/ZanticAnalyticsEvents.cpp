// ZanticAnalyticsEvents.cpp: the named events, each spelling its name and keys once.
#include "framework/analytics/AnalyticsHooks.h"
#include "framework/analytics/BeaconRecords.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/TimeUtils.h"
#include "framework/state/ConfigForms.h"
#include "framework/state/InfraState.h"

#include <charconv>
#include <map>

namespace Zantic::Zanlib {

using Data = ZanticAnalytics::Data;

namespace {
// A missing value becomes an explicit JSON null rather than a dropped key, so without a deep link
// the data of app.first_open still holds deepLink, set to null.
template <typename T> Data OrNull(const std::optional<T>& v) { return v ? Data(*v) : Data(nullptr); }

// A stored text of the framework state, or none while the state does not exist.
std::optional<std::string> StateText(StringStateProperty InfraState::*member) {
    // The member pointer may be applied only to an existing instance. None then becomes null in
    // Session_Start, through OrNull, and leaves the virtual value at 0 in Ads_RequestShow.
    if (!InfraState::Instance) return std::nullopt;
    return (InfraState::Instance->*member).Value();
}

// Decides which ads reach the outside hooks: Ads_RequestShow and Ads_Click send their event for
// each ad type, but call externalAdViewed and externalAdClicked for these two alone.
bool IsVideo(int32_t adType) {
    return adType == ZanticAnalytics::AdTypeVideoInterstitial || adType == ZanticAnalytics::AdTypeVideoRewarded;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// App, session, screen and game events
// ---------------------------------------------------------------------------------------------

void ZanticAnalytics::App_Open() { Info("app.open"); }

void ZanticAnalytics::App_FirstOpen() {
    auto hooks = AnalyticsHooks::Current();
    // An unset hook and a hook that finds no link both end as null, so the event does not tell the
    // two apart.
    Info("app.first_open", Data{{"deepLink", OrNull(hooks->deepLinkUrl ? hooks->deepLinkUrl() : std::nullopt)}});
    // Runs after Info has returned, so an exception thrown by the hook cannot keep the event from
    // being handed over.
    if (hooks->externalFirstOpen) hooks->externalFirstOpen();
}

void ZanticAnalytics::App_Pause() { Info("app.pause"); }
void ZanticAnalytics::App_Resume() { Info("app.resume"); }
void ZanticAnalytics::App_LoseFocus() { Info("app.lose_focus"); }
void ZanticAnalytics::App_GainFocus() { Info("app.gain_focus"); }
void ZanticAnalytics::App_Close(const std::string& source) { Info("app.close", Data{{"source", source}}); }
void ZanticAnalytics::App_Uninstall() { Info("app.uninstall"); }
void ZanticAnalytics::App_Keepalive() { Info("app.keepalive"); }

void ZanticAnalytics::Session_Start() {
    auto hooks = AnalyticsHooks::Current();
    Data data = Data::object();
    // The hook is tested first because calling an empty std::function throws
    // std::bad_function_call, and session start would then send no event.
    data["kochava_attrib"] = OrNull(hooks->attribution ? hooks->attribution() : std::nullopt);
    data["advertising_id"] = OrNull(StateText(&InfraState::AdvertisingId));
    data["install_referrer"] = OrNull(StateText(&InfraState::InstallReferrer));
    Info("app.session_start", std::move(data));
}

// The whole result of GetRunProps is the event's data, so a property added there also shows up in
// this event.
void ZanticAnalytics::DeviceData() { Info("device_data", GetRunProps()); }
void ZanticAnalytics::ButtonPressed(const std::string& name) { Info("ui.button_click", Data{{"name", name}}); }
void ZanticAnalytics::ScreenOpen(const std::string& name) { Info("screen.open", Data{{"screen_name", name}}); }
void ZanticAnalytics::ScreenClose(const std::string& name) { Info("screen.close", Data{{"screen_name", name}}); }

void ZanticAnalytics::Game_Ready() {
    // The clock is read during this call, so a caller that reports readiness late sends a larger
    // number.
    Info("game.ready", Data{{"realtimeSinceStartup", FloatJson(TimeUtils::RealtimeSinceStartup())}});
}

void ZanticAnalytics::Game_Complete() { Info("game.complete"); }
void ZanticAnalytics::Game_RewardedStart(const std::string& source) { Info("game.rewarded_start", Data{{"source", source}}); }

// Shares the source key with game.rewarded_start. A start and its result can be matched only if
// the caller passes the same text to both; nothing here checks that.
void ZanticAnalytics::Game_RewardedResult(const std::string& source, bool rewardAchieved) {
    Info("game.rewarded_result", Data{{"source", source}, {"rewardAchieved", rewardAchieved}});
}

// Both values are JSON, so a setting keeps its own kind, such as a bool, a number or text. The
// event is sent even when the two are equal.
void ZanticAnalytics::SettingSet(const std::string& name, const Data& defaultValue, const Data& setValue) {
    Info("setting.set", Data{{"name", name}, {"def_val", defaultValue}, {"set_val", setValue}});
}

void ZanticAnalytics::RankUp(const std::string& newRankName, int32_t newRankNumber) {
    Info("rank.up", Data{{"rank_name", newRankName}, {"rank_num", newRankNumber}});
}

void ZanticAnalytics::GameServices_LoginRequest() { Info("gameservices.login_request"); }
void ZanticAnalytics::GameServices_LoginSuccess() { Info("gameservices.login_ok"); }
void ZanticAnalytics::GameServices_LoginFailure() { Info("gameservices.login_fail"); }
void ZanticAnalytics::GameServices_LeaderboardOpen() { Info("gameservices.leaderboard.open"); }
void ZanticAnalytics::GameServices_LeaderboardNotLoggedIn() { Info("gameservices.leaderboard.not_logged_in"); }
void ZanticAnalytics::FeatureUnlocked(const std::string&, const std::string&) {}

// ---------------------------------------------------------------------------------------------
// Level events
// ---------------------------------------------------------------------------------------------

void ZanticAnalytics::Level_Start() { InfoWithLevelData("level.start"); }

// The level number goes to the hook alone; the data passed for the event is just the caller's
// stats.
void ZanticAnalytics::Level_Won(int32_t activeLevelNumFlat, const Data& stats) {
    InfoWithLevelData("level.won", stats);
    auto hooks = AnalyticsHooks::Current();
    // Among the level events only a win reaches this hook: Level_Lost, Level_Skipped and
    // Level_Quit send their event and stop there.
    if (hooks->externalLevelEnded) hooks->externalLevelEnded(activeLevelNumFlat);
}

void ZanticAnalytics::Level_Lost(const Data& stats) { InfoWithLevelData("level.lost", stats); }
// A separate event from level.skip, which Level_Skip sends; giving both the same name would mix
// two counts.
void ZanticAnalytics::Level_Skipped() { InfoWithLevelData("level.skipped"); }
void ZanticAnalytics::Level_InTrouble(int32_t score) { InfoWithLevelData("level.in_trouble", Data{{"score", score}}); }
void ZanticAnalytics::Level_RecoverFromTrouble() { InfoWithLevelData("level.recover_from_trouble"); }
void ZanticAnalytics::Level_Restart() { InfoWithLevelData("level.restart"); }
void ZanticAnalytics::Level_Next() { InfoWithLevelData("level.next"); }
void ZanticAnalytics::Level_Prev() { InfoWithLevelData("level.prev"); }
void ZanticAnalytics::Level_Quit() { InfoWithLevelData("level.quit"); }
void ZanticAnalytics::Level_Skip() { InfoWithLevelData("level.skip"); }
void ZanticAnalytics::Level_Load(int32_t levelNum) { InfoWithLevelData("level.load", Data{{"loaded_level", levelNum}}); }

void ZanticAnalytics::Level_Solution(const Data& solution, const Data& state) {
    // Both values are nested whole under their own keys instead of being merged, so equal key
    // names inside them cannot overwrite each other.
    InfoWithLevelData("level.solution", Data{{"solution", solution}, {"state", state}});
}

void ZanticAnalytics::Level_Recording(const Data& serData, const Data& state) {
    InfoWithLevelData("level.recording", Data{{"ser_data", serData}, {"state", state}});
}

void ZanticAnalytics::Level_Rate(bool good) { InfoWithLevelData("level.rate", Data{{"good", good}}); }

// Sends level.rate_comment only, not level.rate, which is why good is repeated here. A caller that
// wants both events has to call both methods.
void ZanticAnalytics::Level_Rate_Comment(bool good, const std::string& comment) {
    InfoWithLevelData("level.rate_comment", Data{{"good", good}, {"comment", comment}});
}

// ---------------------------------------------------------------------------------------------
// Ad events
// ---------------------------------------------------------------------------------------------

void ZanticAnalytics::Ads_Ready(const Data& data) { Info("ads.ready", data); }

void ZanticAnalytics::Ads_RequestShow(int32_t adType, const Data& data) {
    float virtualValueCents = 0;
    // The kind is tested before get, which fails on a JSON value that is not text. With no usable
    // setting the value stays 0 and the event is still sent.
    if (auto ecpms = AnalyticsHooks::Config("ecpms"); ecpms && ecpms->is_string()) {
        auto table = ParseCountryNumbersLenient(ecpms->get<std::string>());
        if (auto country = StateText(&InfraState::CountryCode)) {
            // Dividing by 10 here and by 100 below makes 1000 in all, turning dollars per thousand
            // shows into the worth of one. An entry of 50 gives 5 cents, sent as 0.05 USD. An
            // unknown country, or one not in the table, leaves 0.
            if (auto it = table.find(*country); it != table.end()) virtualValueCents = it->second / 10;
        }
    }
    Info("ads.request_show", Merge(data, Data{{"virtualValueUSD", FloatJson(virtualValueCents / 100)}}));
    if (IsVideo(adType)) {
        auto hooks = AnalyticsHooks::Current();
        // The hook takes cents while the event carries dollars, so keep the two units apart. It is
        // called with 0 too, when no price was found.
        if (hooks->externalAdViewed) hooks->externalAdViewed(virtualValueCents);
    }
}

// The ad type is accepted but not sent; if it is wanted in the event, the caller has to put it
// into data. Ads_Finish does the same.
void ZanticAnalytics::Ads_Start(int32_t, const Data& data) { Info("ads.start", data); }
void ZanticAnalytics::Ads_Finish(int32_t, const Data& data) { Info("ads.finish", data); }
void ZanticAnalytics::Ads_Error(const Data& data) { Info("ads.error", data); }
void ZanticAnalytics::Ads_Abort(const Data& data) { Info("ads.abort", data); }
void ZanticAnalytics::Ads_NotReady(const Data& data) { Info("ads.not_ready", data); }
void ZanticAnalytics::Ads_Overlapping(const Data& data) { Info("ads.overlapping", data); }

void ZanticAnalytics::Ads_Click(int32_t adType, const Data& data) {
    Info("ads.click", data);
    if (IsVideo(adType)) {
        auto hooks = AnalyticsHooks::Current();
        // Unlike externalAdViewed, this hook gets no value, only the fact of the click.
        if (hooks->externalAdClicked) hooks->externalAdClicked();
    }
}

void ZanticAnalytics::Ads_PaidRevenue(const Data& data) { Info("ads.revenue", data); }
void ZanticAnalytics::Ads_ViewData(const Data& data) { Info("ads.view_data", data); }
void ZanticAnalytics::Ads_LeavingApp(const Data& data) { Info("ads.leaving_app", data); }
void ZanticAnalytics::Ads_UserEarnedReward(const Data& data) { Info("ads.user_earn_reward", data); }
void ZanticAnalytics::Ads_NoShow(const Data& data) { Info("ads.no_show", data); }
void ZanticAnalytics::Ads_BannerFullscreenShow(const Data& data) { Info("ads.banner_fs_show", data); }
void ZanticAnalytics::Ads_BannerFullscreenClose(const Data& data) { Info("ads.banner_fs_close", data); }
void ZanticAnalytics::Ads_ShowDelayed(const Data& data) { Info("ads.show_delayed", data); }
// The event text here and in the next method differs from the method name, so look up recorded
// events by the text.
void ZanticAnalytics::Ads_NotReadyWithDelay(const Data& data) { Info("ads.not_ready_attempting_delay", data); }
void ZanticAnalytics::Ads_NotReadyDelayTooShort(const Data& data) { Info("ads.not_ready_after_delay", data); }

} // namespace Zantic::Zanlib
