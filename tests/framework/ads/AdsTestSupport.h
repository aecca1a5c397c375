// AdsTestSupport.h: the advertising fixture over real parts: telemetry to the loopback endpoint,
// the framework state in a temp prefs store, a manual clock and frames, the simulated ad SDKs,
// and hooks that record what the ad layer asks of the screens, the hub and the rating prompt.
#pragma once

#include "engine/core/Time.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/NativeAlert.h"
#include "engine/sdk/MediationSdk.h"
#include "engine/sdk/MobileAdsSdk.h"
#include "framework/ads/AdMobAds.h"
#include "framework/ads/AdsHooks.h"
#include "framework/ads/AdsSystem.h"
#include "framework/ads/BaseAds.h"
#include "framework/ads/ISAds.h"
#include "framework/base/IGameSystem.h"
#include "framework/device/AppInfo.h"
#include "framework/device/PrivacySystem.h"
#include "framework/state/ConfigBase.h"
#include "framework/state/ZanticPrefs.h"
#include "tests/framework/boot/StartupTestSupport.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

namespace adstest {

using Json = nlohmann::ordered_json;
using namespace Zantic::Zanlib;

// The rating prompt's flags as plain fields.
struct RatingFlags {
    bool ratingDialogOpen = false, promptedJustNow = false, askedIfLikeJustNow = false, refusedThisSession = false,
         innerRatingThisSession = false, ratedThisSession = false, feedbackThisSession = false;
};

class AdsFixture : public startuptest::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        DebugXHooks dh; // the debug log active (country unknown)
        dh.countryCode = [] { return std::optional<std::string>(); };
        DebugX::SetHooks(dh);
        logListener_ = engine::Log::AddListener([this](const std::string& line, const std::string&, engine::LogType) {
            std::lock_guard lock(logMu_);
            logs_.push_back(line);
        });
        engine::SimMediationSdk::Shared().Reset();
        engine::SimMobileAdsSdk::Shared().Reset();
        engine::SimAdNetwork::SetPresenter(nullptr);
        // Answers inside the SDK calls unless a test asks for another delivery.
        engine::SimMediationSdk::Shared().Network().SetDelivery(engine::SimDelivery::Inline);
        engine::SimMobileAdsSdk::Shared().Network().SetDelivery(engine::SimDelivery::Inline);
        engine::NativeAlert::Reset();
        ISAds::ResetForTests();
        AdMobAds::ResetForTests();
        BaseAds::SetHost(nullptr);
        BaseAds::ShowWatchdogSeconds() = {};
        PrivacySystem::ResetForTests();
        PrivacySystem::AllowedToCollectPII().SetValue(true);
        AdsSystem::DrawUniform = [this] { return draw_; };
        AdsSystem::DrawIndex = [this](int n) { return pick_ < n ? pick_ : 0; };
        StoreInstall(true);
        ZanticPrefs::SetBool(AdsSystem::kSourceDrawnKey, true); // an install past its first-run draw
        infra_->ActiveLevelNumFlat.SetValue(1);
        SetIds();
        SetPermissiveConfig();
        InstallAdsHooks();
    }
    void TearDown() override {
        StartupFixture::TearDown();
        EXPECT_EQ(AdsSystem::Get(), nullptr) << "the test's AdsSystem outlived it";
        engine::Log::RemoveListener(logListener_);
        AdsEnvironment::Reset();
        BaseAds::SetHost(nullptr);
        ISAds::ResetForTests();
        AdMobAds::ResetForTests();
        engine::SimMediationSdk::Shared().Reset();
        engine::SimMobileAdsSdk::Shared().Reset();
        engine::NativeAlert::Reset();
        engine::DeviceInfo::Reset();
        AppInfo::ResetForTests();
        AdsSystem::DrawUniform = nullptr;
        AdsSystem::DrawIndex = nullptr;
    }

    // A store install (ads allowed), or a direct one ("bad_app_store").
    static void StoreInstall(bool store) {
        engine::DeviceFacts f = engine::DeviceInfo::Get();
        f.installerName = store ? "com.android.vending" : "";
        engine::DeviceInfo::Set(f);
    }

    // Every ad-unit id and key set (the simulated networks accept any).
    static void SetIds() {
#define ADSTEST_ID(n) AppInfo::n = "unit-" #n;
        ZAN_APPINFO_IDS(ADSTEST_ID)
#undef ADSTEST_ID
        AppInfo::ironsource_appKey_ios = "0000000a";
        AppInfo::ironsource_appKey_android = "0000000b";
        AppInfo::ironsource_appKey_android_B = "000000bb";
        AppInfo::ironsource_appKey_android_C = "000000cc";
    }

    // A configuration that lets every ad through at once.
    void SetPermissiveConfig() {
        conf_ = ConfigBase{};
        conf_.ads_enabled = true;
        conf_.ads_auto_init = true;
        conf_.ads_source = std::string("AdMob");
        conf_.ads_admob_fail_max_retries = 3;
        conf_.ads_admob_fail_sleep_sec = 5;
        conf_.ads_expected_response_sec = 10;
        conf_.ads_show_video_ads = true;
        conf_.ads_show_rewarded = true;
        conf_.ads_show_interstitial = true;
        conf_.ads_show_banner_ads = true;
        conf_.ads_video_min_cooldown_sec = std::string("0");
        conf_.ads_video_min_cooldown_sec_after_rewarded = std::string("0");
        conf_.ads_video_show_for_replayed_level = true;
    }

    void InstallAdsHooks() {
        AdsHooks h;
        h.config = [this] { return &conf_; };
        h.changeExperimentValue = [this](const std::string& key, const ConfigValue& value) {
            changes_.push_back({key, ConfigValueText(value)});
            (void)conf_.SetFieldValue(key, value);
        };
        h.onConfigLoaded = [this](std::function<void()> fn) {
            auto id = configLoaded_.Subscribe(fn);
            return [this, id] { configLoaded_.Unsubscribe(id); };
        };
        h.registerGameSystem = [this](IGameSystem* s) { registered_.push_back(s); };
        h.unregisterGameSystem = [this](IGameSystem* s) { std::erase(registered_, s); };
        h.onLevelWon = [this](std::function<void()> fn) {
            auto id = levelWon_.Subscribe(fn);
            return [this, id] { levelWon_.Unsubscribe(id); };
        };
        h.isGameReady = [this] { return gameReady_; };
        h.onGameReady = [this](std::function<void()> fn) {
            auto id = gameReadyEvent_.Subscribe(fn);
            return [this, id] { gameReadyEvent_.Unsubscribe(id); };
        };
        h.busy = [this]() -> std::shared_ptr<void> {
            ++busyOpened_;
            ++busyLive_;
            return std::shared_ptr<void>(nullptr, [this](void*) { --busyLive_; });
        };
        h.isBusy = [this] { return busyLive_ > 0; };
        h.rating.ratingDialogOpen = [this] { return rating_.ratingDialogOpen; };
        h.rating.userWasPromptedForRatingJustNow = [this] { return rating_.promptedJustNow; };
        h.rating.userAskedIfTheyLikeThisGameJustNow = [this] { return rating_.askedIfLikeJustNow; };
        h.rating.userChoseToRefuseThisSession = [this] { return rating_.refusedThisSession; };
        h.rating.userPerformedInnerRatingThisSession = [this] { return rating_.innerRatingThisSession; };
        h.rating.userChoseToRateThisSession = [this] { return rating_.ratedThisSession; };
        h.rating.userChoseToGiveFeedbackThisSession = [this] { return rating_.feedbackThisSession; };
        h.rating.clearUserWasPromptedForRatingJustNow = [this] { rating_.promptedJustNow = false; };
        h.rating.clearUserAskedIfTheyLikeThisGameJustNow = [this] { rating_.askedIfLikeJustNow = false; };
        AdsEnvironment::SetHooks(std::move(h));
    }

    // The facade on its own scene object (its creation step runs now).
    AdsSystem& MakeAds() {
        EXPECT_EQ(AdsSystem::Get(), nullptr) << "an AdsSystem of an earlier test is alive";
        return Make<AdsSystem>("AdsSystem");
    }

    // Frames of `seconds` each: engine time, components, scheduler (with the manual clock).
    void Run(double seconds, double step = 0.1) {
        for (double t = 0; t < seconds - 1e-9; t += step) Step(static_cast<float>(step));
    }

    // Frames of 0.1 s (waiting for worker deliveries) until `done`; false after `maxSeconds`.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds = 30) {
        for (double t = 0; t < maxSeconds && !done(); t += 0.1) {
            engine::Scheduler::Main().WaitForPosted(std::chrono::milliseconds(2));
            Step(0.1f);
        }
        return done();
    }

    // Every event's data with this name, parsed, in order.
    std::vector<Json> AllData(const std::string& name) {
        std::vector<Json> out;
        Settle();
        for (const Json& post : Posts())
            for (const Json& b : post["beacons"])
                if (b["event"] == name) out.push_back(Json::parse(b["data"].get<std::string>()));
        return out;
    }

    // Whether a debug-log line contains `text`; how many do.
    bool Logged(const std::string& text) { return LogCount(text) > 0; }
    size_t LogCount(const std::string& text) {
        std::lock_guard lock(logMu_);
        return static_cast<size_t>(std::count_if(logs_.begin(), logs_.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    void ClearLogs() {
        std::lock_guard lock(logMu_);
        logs_.clear();
    }

    engine::SimAdNetwork& Mediation() { return engine::SimMediationSdk::Shared().Network(); }
    engine::SimAdNetwork& MobileAds() { return engine::SimMobileAdsSdk::Shared().Network(); }

    ConfigBase conf_;                                            // the configuration object
    std::vector<std::pair<std::string, std::string>> changes_;   // experiment values set
    engine::Event<> configLoaded_, levelWon_, gameReadyEvent_;   // the hub's and the loader's events
    std::vector<IGameSystem*> registered_;                       // registered game systems
    bool gameReady_ = false;                                     // the hub's game-ready flag
    int busyOpened_ = 0, busyLive_ = 0;                          // busy overlay requests
    RatingFlags rating_;                                         // the rating prompt
    float draw_ = 0.5f;                                          // the first-run draw
    int pick_ = 0;                                               // the allow-list pick
    std::mutex logMu_;                                           // guards logs_
    std::vector<std::string> logs_;                              // console lines
    int logListener_ = 0;                                        // their listener
};

} // namespace adstest
