#include "framework/boot/StandardServices.h"

#include "engine/async/Assert.h"
#include "framework/admin/AdminCanvas.h"
#include "framework/admin/AdminService.h"
#include "framework/analytics/AnalyticsHooks.h"
#include "framework/analytics/BranchService.h"
#include "framework/analytics/ExternalAnalyticsService.h"
#include "framework/analytics/FacebookService.h"
#include "framework/analytics/FirebaseService.h"
#include "framework/analytics/FPSService.h"
#include "framework/analytics/InteractionTrackingService.h"
#include "framework/analytics/KochavaService.h"
#include "framework/analytics/LoggingService.h"
#include "framework/analytics/SessionService.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/IdentitySettings.h"
#include "framework/boot/GameCentral.h"
#include "framework/boot/GameCentralService.h"
#include "framework/boot/ZBase.h"
#include "framework/device/AppInfo.h"
#include "framework/device/OSUtils.h"
#include "framework/device/PrivacySystem.h"
#include "framework/state/InfraState.h"
#include "framework/state/LevelMapManager.h"
#include "framework/state/RCBase.h"
#include "framework/ui/UIHooks.h"

#include <mutex>

namespace Zantic::Zanlib {

namespace {

template <typename T> ServiceCatalog::Accessor Of() {
    return []() -> ServiceBase& { return T::Instance(); };
}

// The level map while it exists and has loaded a map; null before the level loader made it.
LevelMapManager* LoadedLevelMap() {
    LevelMapManager* map = LevelMapManager::Instance;
    return map && map->CurrLevels() ? map : nullptr;
}

LevelFacts ToFacts(const LevelData& d) {
    LevelFacts f;
    f.levelNumFlat = d.LevelNumFlat;
    f.levelSetNum = d.LevelSetNum;
    f.levelSetLevelNum = d.LevelSetLevelNum;
    f.levelName = d.LevelName;
    f.maxLevels = d.MaxLevels;
    f.winCount = d.WinCount;
    f.skipCount = d.SkipCount;
    f.meta = d.Meta;
    f.allLevels = d.AllLevels;
    return f;
}

// The stored name of the slot with this flat number: walk the sets, subtracting each set's slot
// count until the number falls within one; a peek, so an unfixed slot stays unfixed.
std::optional<std::string> LevelNameByFlatNum(LevelMapManager& map, int32_t levelNumFlat) {
    int n = levelNumFlat;
    for (const LevelSetID& set : map.AllLevelSetIDs()) {
        const int count = map.GetNumLevelsInSet(set);
        if (n <= count) return map.PeekLevelNameBy1BasedLevelNum(n, set);
        n -= count;
    }
    return std::nullopt;
}

// The debug log asks for the country on any thread, but the state property is main-thread only
// (its first read fills a cache): the main thread reads it and leaves a copy for the workers.
std::optional<std::string> CountryForDebugLog() {
    static std::mutex lock;
    static std::optional<std::string> copy;
    if (engine::OnMainThreadOrUnknown()) {
        InfraState* infra = InfraState::Instance;
        std::optional<std::string> now = infra ? infra->CountryCode.Value() : std::nullopt;
        std::lock_guard guard(lock);
        copy = now;
        return now;
    }
    std::lock_guard guard(lock);
    return copy;
}

} // namespace

ServiceCatalog StandardServiceCatalog() {
    ZAN_MAIN_THREAD_ONLY;
    ServiceCatalog c;
    c.loggingService = Of<LoggingService>();
    c.fpsService = Of<FPSService>();
    c.kochavaService = Of<KochavaService>();
    c.sessionService = Of<SessionService>();
    c.branchService = Of<BranchService>();
    c.firebaseService = Of<FirebaseService>();
    c.interactionTrackingService = Of<InteractionTrackingService>();
    c.gameCentralService = Of<GameCentralService>();
    c.adminService = Of<AdminService>();
    c.facebookService = Of<FacebookService>();
    c.externalAnalyticsService = Of<ExternalAnalyticsService>();
    c.touchFlushIntervalMs = [] {
        ConfigBase* conf = RCBase::Loader ? RCBase::conf() : nullptr;
        return conf ? conf->touch_flush_interval_ms : 0;
    };
    c.doOnceWhenAllowedToCollectPII = [](std::function<void()> action) { PrivacySystem::DoOnceWhenAllowedToCollectPII(std::move(action)); };
    c.allowedToCollectPII = [] { return PrivacySystem::AllowedToCollectPII().Value(); };
    // The external fan-out's providers: the social network first, then the app analytics.
    ExternalAnalyticsService::ProviderSource = [] {
        return std::vector<ExternalAnalyticsProviderServiceBase*>{&FacebookService::Instance(), &FirebaseService::Instance()};
    };
    return c;
}

void InstallStandardHooks() {
    ZAN_MAIN_THREAD_ONLY;
    AnalyticsHooks h;
    h.appIdentity = [] {
        AppIdentity id;
        id.systemName = AppInfo::system_name;
        id.component = AppInfo::component();
        id.hostname = AppInfo::hostname();
        id.env = AppInfo::env();
        id.ver = AppInfo::ver();
        auto [osName, osMajor] = OSUtils::GetOsData();
        id.osName = osName;
        id.osMajor = osMajor;
        id.uaName = OSUtils::GetPlatform();
        switch (OSUtils::GetDeviceType()) {
            case OSUtils::DeviceType::Phone: id.deviceType = "Phone"; break;
            case OSUtils::DeviceType::Tablet: id.deviceType = "Tablet"; break;
            default: id.deviceType = "Unknown"; break;
        }
        id.runId = AppInfo::run_id();
        return id;
    };
    h.loggingHost = [] { return IdentitySettings::Host("logging"); };
    h.configValue = [](const std::string& key) -> std::optional<nlohmann::ordered_json> {
        ConfigBase* conf = RCBase::Loader ? RCBase::Loader->GetConfigBase() : nullptr;
        if (!conf) return std::nullopt;
        std::optional<ConfigValue> v = conf->GetFieldValue(key);
        if (!v) return std::nullopt;
        return ConfigValueToJson(*v);
    };
    h.fpsData = [] { return FPSService::Instance().GetData(); };
    h.addLogRecord = [](const std::string& line, const std::string& level) { LoggingService::Instance().AddLogRecord(line, level); };
    h.levelData = []() -> std::optional<LevelFacts> {
        LevelMapManager* map = LevelMapManager::Instance;
        if (!map) return std::nullopt;
        return ToFacts(map->GetLevelData());
    };
    h.activeLevelName = []() -> std::optional<std::string> {
        LevelMapManager* map = LevelMapManager::Instance;
        return map ? map->PeekActiveLevelName() : std::nullopt;
    };
    h.levelNameByFlatNum = [](int32_t levelNumFlat) -> std::optional<std::string> {
        LevelMapManager* map = LoadedLevelMap();
        return map ? LevelNameByFlatNum(*map, levelNumFlat) : std::nullopt;
    };
    h.attribution = [] { return std::optional<std::string>(KochavaService::Instance().GetAttribution()); };
    h.deepLinkUrl = []() -> std::optional<std::string> {
        if (ZBase::NonDeferredDeepLinkUrl.empty()) return std::nullopt;
        return ZBase::NonDeferredDeepLinkUrl;
    };
    h.checkAdBlocker = [] {
        if (GameCentral* hub = GameCentral::Get()) hub->CheckIfUserIsAdBlocker();
    };
    h.doOnceWhenAllowedToCollectPII = [](std::function<void()> action) { PrivacySystem::DoOnceWhenAllowedToCollectPII(std::move(action)); };
    h.externalFirstOpen = [] { ExternalAnalyticsService::Instance().Event_FirstOpen(); };
    h.externalLevelEnded = [](int32_t n) { ExternalAnalyticsService::Instance().Event_LevelEnded(n); };
    h.externalAdViewed = [](float cents) { ExternalAnalyticsService::Instance().Event_AdViewed(cents); };
    h.externalAdClicked = [] { ExternalAnalyticsService::Instance().Event_AdClicked(); };
    AnalyticsHooks::Install(std::move(h));

    DebugXHooks d;
    d.countryCode = &CountryForDebugLog;
    d.addLogRecord = [](const std::string& line, const std::optional<std::string>& level) {
        LoggingService::Instance().AddLogRecord(line, level);
    };
    d.isProduction = [] { return AppInfo::IsProduction(); };
    DebugX::SetHooks(std::move(d));

    GameCentralHooks g;
    g.idleSeconds = []() -> std::optional<float> {
        ConfigBase* conf = RCBase::Loader ? RCBase::Loader->GetConfigBase() : nullptr;
        if (!conf) return std::nullopt;
        return conf->idle_sec;
    };
    GameCentral::SetHooks(std::move(g));

    // The console's data wipe and "Close to apply changes" end the run through the orderly quit.
    AdminCanvas::PlatformHooks().quit = [](const std::string& source) { ZBase::Quit(source); };

    InstallUIHooks();
    InstallAdsHooks();  // after the UI's hooks: it adds the ad system's notices to them
}

// ---- What the windows and store review ask of the hub ----

namespace {
// A subscription to one of the hub's notices, ended by the returned call (a no-op once the hub
// is gone, since it takes its subscribers with it).
Unsubscribe SubscribeToHub(engine::Event<> GameCentral::*notice, std::function<void()> action) {
    GameCentral* hub = GameCentral::Get();
    if (!hub) return {};
    const engine::EventId id = (hub->*notice).Subscribe(std::move(action));
    engine::Ref<GameCentral> h(hub);
    return [h, notice, id] {
        if (GameCentral* g = h.Get()) (void)(g->*notice).Unsubscribe(id);
    };
}
} // namespace

void InstallUIHooks() {
    UIHooks u;
    u.gameRewarded = [](const std::string& source) -> engine::Task<bool> {
        if (GameCentral* hub = GameCentral::Get()) return hub->Game_Rewarded(source);
        return engine::Task<bool>::FromResult(false);
    };
    u.onLevelWon = [](std::function<void()> action) { return SubscribeToHub(&GameCentral::OnLevelWon, std::move(action)); };
    u.onLevelReady = [](std::function<void()> action) { return SubscribeToHub(&GameCentral::OnLevelReady, std::move(action)); };
    // The ad-finished notice and the ad view count are the ad system's (InstallAdsHooks).
    UIHooks::Install(std::move(u));
}

} // namespace Zantic::Zanlib
