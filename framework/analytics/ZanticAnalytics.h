// ZanticAnalytics.h: the one entry point for analytics events.
//
// An event has a name ("app.open", "level.won"), a level ("info", "warn", "error") and optional
// data, a JSON object whose keys keep their order. Each call hands the event to BeaconSender,
// which turns it into one telemetry record on the main thread; every call returns at once and may
// come from any thread. The named operations below spell each event's name and keys once, so
// callers never do. Every named event is urgent (flushed at once) except "app.touches".
//
//   ZanticAnalytics::Info("level.custom", {{"score", 3}});
//   ZanticAnalytics::Level_Won(levelNumFlat, {{"score", 3}});
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

class ZanticAnalytics {
public:
    // Event data: an ordered JSON object, or null for none (sent as "{}").
    using Data = nlohmann::ordered_json;

    // Ad kinds as the ad system numbers them; the video kinds feed the external fan-out.
    static constexpr int32_t AdTypeVideoInterstitial = 2;
    static constexpr int32_t AdTypeVideoRewarded = 3;

    // ---- Plain events ----
    // An "info" record.
    static void Info(const std::string& eventName, Data data = nullptr, bool urgent = true);
    // A "warn" record.
    static void Warn(const std::string& eventName, Data data = nullptr, bool urgent = true);
    // An "error" record; before the sender is activated also one debug beacon.
    static void Error(const std::string& eventName, Data data = nullptr, bool urgent = true);
    // Error("ex." + suffix, {err: {type, message}}).
    static void Exception(const std::string& eventNameSuffix, const std::exception& ex);
    // The same for a captured failure (an unknown one has type and message "unknown").
    static void Exception(const std::string& eventNameSuffix, const std::exception_ptr& ex);
    // An "info" record whose data is the level block followed by `data`'s keys.
    static void InfoWithLevelData(const std::string& eventName, Data data = nullptr, bool urgent = true);

    // ---- Data helpers ----
    // A new object: `first`'s entries, then `second`'s (a present key keeps its place).
    static Data Merge(const Data& first, const Data& second);
    // The same, written into `first` itself (null becomes an object); returns it.
    static Data& MergeInto(Data& first, const Data& second);
    // Null entries dropped; none left: null; one left: it unchanged; else the left fold of Merge.
    static Data MergeAll(const std::vector<Data>& all);
    // Seconds since the last "level.ready"; none before the first one of the run.
    static std::optional<float> GetLevelDuration();
    // The level block: level_num .. all_levels (eleven keys).
    static Data LevelBlock();
    // The 106 device facts of "device_data", or {err} when a fact fails.
    static Data GetRunProps();
    // {missionName, missionID} of the active level; sent nowhere.
    static Data DDNA_LevelData();

    // ---- App, session, screen and game events ----
    static void App_Open();
    static void App_FirstOpen();
    static void App_Pause();
    static void App_Resume();
    static void App_LoseFocus();
    static void App_GainFocus();
    static void App_Close(const std::string& source);
    static void App_Uninstall();
    static void App_Keepalive();
    static void Session_Start();
    static void DeviceData();
    static void ButtonPressed(const std::string& name);
    static void ScreenOpen(const std::string& name);
    static void ScreenClose(const std::string& name);
    static void Game_Ready();
    static void Game_Complete();
    static void Game_RewardedStart(const std::string& source);
    static void Game_RewardedResult(const std::string& source, bool rewardAchieved);
    static void SettingSet(const std::string& name, const Data& defaultValue, const Data& setValue);
    static void RankUp(const std::string& newRankName, int32_t newRankNumber);
    static void GameServices_LoginRequest();
    static void GameServices_LoginSuccess();
    static void GameServices_LoginFailure();
    static void GameServices_LeaderboardOpen();
    static void GameServices_LeaderboardNotLoggedIn();
    // Sends nothing (the game calls it when it unlocks content).
    static void FeatureUnlocked(const std::string& featureName, const std::string& featureType);

    // ---- Level events (level block first) ----
    static void Level_Ready();
    static void Level_Start();
    static void Level_Won(int32_t activeLevelNumFlat, const Data& stats);
    static void Level_Lost(const Data& stats);
    static void Level_Skipped();
    static void Level_InTrouble(int32_t score);
    static void Level_RecoverFromTrouble();
    static void Level_Restart();
    static void Level_Next();
    static void Level_Prev();
    static void Level_Quit();
    static void Level_Skip();
    static void Level_Load(int32_t levelNum);
    static void Level_Solution(const Data& solution, const Data& state);
    static void Level_Recording(const Data& serData, const Data& state);
    static void Level_Rate(bool good);
    static void Level_Rate_Comment(bool good, const std::string& comment);

    // ---- Ad events (the ad system's data object) ----
    static void Ads_Ready(const Data& data);
    // Adds virtualValueUSD from the `ecpms` setting and the stored country; bad parts are skipped.
    static void Ads_RequestShow(int32_t adType, const Data& data);
    static void Ads_Start(int32_t adType, const Data& data);
    static void Ads_Finish(int32_t adType, const Data& data);
    static void Ads_Error(const Data& data);
    static void Ads_Abort(const Data& data);
    static void Ads_NotReady(const Data& data);
    static void Ads_Overlapping(const Data& data);
    static void Ads_Click(int32_t adType, const Data& data);
    static void Ads_PaidRevenue(const Data& data);
    static void Ads_ViewData(const Data& data);
    static void Ads_LeavingApp(const Data& data);
    static void Ads_UserEarnedReward(const Data& data);
    static void Ads_NoShow(const Data& data);
    static void Ads_BannerFullscreenShow(const Data& data);
    static void Ads_BannerFullscreenClose(const Data& data);
    static void Ads_ShowDelayed(const Data& data);
    static void Ads_NotReadyWithDelay(const Data& data);
    static void Ads_NotReadyDelayTooShort(const Data& data);

    // Forgets the level-ready time (a fresh run in tests).
    static void ResetForTests();
};

} // namespace Zantic::Zanlib
