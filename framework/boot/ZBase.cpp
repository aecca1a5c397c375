/*
 * Takes the framework from first start to quit. EssentialInitStartSteps readies the utilities,
 * EssentialInitEndWith builds the state and then the configuration, and Awake, which asserts that
 * this has happened, launches the asynchronous part. That part gathers configuration and country
 * data for telemetry under time limits and then activates the beacon sender. State and
 * configuration are shared through statics, because the steps run at different times and partly
 * after an await. Quit flushes telemetry before it closes the application.
 */
#include "framework/boot/ZBase.h"

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/platform/AdvertisingId.h"
#include "engine/platform/DeepLink.h"
#include "framework/admin/AdminPanels.h"
#include "framework/analytics/AnalyticsReportSink.h"
#include "framework/analytics/BeaconSender.h"
#include "framework/analytics/DebugBeacon.h"
#include "framework/analytics/LoggingService.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/IdentitySettings.h"
#include "framework/base/ProfilingUtils.h"
#include "framework/base/TaskExtensions.h"
#include "framework/base/TimeUtils.h"
#include "framework/device/AppInfo.h"
#include "framework/device/GeoLocationUtils.h"
#include "framework/device/PrivacySystem.h"
#include "framework/state/InfraState.h"
#include "framework/state/InfraStateLogic.h"
#include "framework/state/RCBase.h"
#include "framework/state/StorageUtils.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace Zantic::Zanlib {

namespace {

// -1 means that no level has been chosen yet; chosen levels count from 0.
int& QualityLevelSlot() {
    static int level = -1;
    return level;
}

// The cast to unsigned char is needed because std::tolower has undefined behaviour for negative
// values, which a plain char can hold.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

nlohmann::ordered_json ErrorJson(const std::exception& e) { return {{"type", "exception"}, {"message", e.what()}}; }

// The advertising-id answer (personal data: runs only once collection is allowed).
void CollectAdvertisingId() {
    // Set before the request and never cleared, so a failed answer is not retried in this process.
    static bool requested = false;
    if (requested) return;
    requested = true;
    engine::AdvertisingId::Request([](const std::string& id, bool trackingEnabled, const std::string& error) {
        if (!error.empty()) {
            DebugX::LogWarning("Failed to get Advertising Id: " + error, false, true);
            return;
        }
        const std::string lower = Lower(id);
        if (InfraState* infra = InfraState::Instance) infra->AdvertisingId.SetValue(lower);
        ZanticAnalytics::Info("advertising_id", {{"advertisingId", lower}, {"trackingEnabled", trackingEnabled}}, true);
#ifdef SOLVANE_DEV_BUILD
        // Developer mode by advertising id exists only in a development build.
        if (!AppInfo::IsFromAllowedAppStore()) {
            // A list of AB12,,cd34 splits into three pieces: the blank one is skipped, and AB12
            // matches the id ab12 because both sides are lower-cased.
            std::stringstream ids(IdentitySettings::Secret("developer_ids"));
            for (std::string dev; std::getline(ids, dev, ',');)
                if (!dev.empty() && Lower(dev) == lower && InfraState::Instance) InfraState::Instance->ForceDev.SetValue(true);
        }
#endif
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Statics
// ---------------------------------------------------------------------------------------------

InfraState* ZBase::GetInfraState() { return InfraState::Instance; }

ConfigBase* ZBase::InfraConf() { return RCBase::conf(); }

void ZBase::SendDebugBeacon(const std::string& evt, const std::string& level) { DebugBeacon::SendDebugBeacon(evt, level); }

int ZBase::QualityLevel() { return QualityLevelSlot(); }

// Resets ZBase's own statics; RCBase::Loader, which EssentialInitEndWith also sets, is left as it
// is.
void ZBase::ResetForTests() {
    RemoteConfigBase = nullptr;
    StateBase = nullptr;
    NonDeferredDeepLinkUrl.clear();
    QualityLevelSlot() = -1;
}

// A forced level above 0 wins over the configured one. Both count from 1 while the slot counts
// from 0: forced 3 gives 2, and forced 0 with configured 2 gives 1. If neither is above 0, the
// slot keeps its present value.
void ZBase::ApplyQualityLevel() {
    ZAN_MAIN_THREAD_ONLY;
    int used = 0;
    if (InfraState* infra = InfraState::Instance; infra && infra->ForceQualityLevel.Value() > 0) {
        used = infra->ForceQualityLevel.Value();
    } else if (ConfigBase* conf = RCBase::Loader ? RCBase::conf() : nullptr; conf && conf->gfx_quality > 0) {
        used = conf->gfx_quality;
    }
    if (used > 0) QualityLevelSlot() = used - 1;
}

void ZBase::LogCurrentExperimentGroups() {
    try {
        std::string line = "EXPERIMENTS: ";
        const ExperimentValues* values = RemoteConfigBase ? RemoteConfigBase->SelectedExperimentValues() : nullptr;
        if (values) {
            bool first = true;
            for (const auto& [key, value] : *values) {
                if (!first) line += ", ";
                first = false;
                line += key + ": " + ConfigValueText(value);
            }
        }
        DebugX::Log(line, false, true);
    } catch (...) {
        // Only a log line: never a reason to fail start-up.
    }
}

// ---------------------------------------------------------------------------------------------
// Essential start and end
// ---------------------------------------------------------------------------------------------

void ZBase::EssentialInitStartSteps() {
    ZAN_MAIN_THREAD_ONLY;
    // The lower layers' reports become telemetry from the first step of the run on.
    AnalyticsReportSink::Install();
    // These run ahead of EssentialInitEndWith, which reads the start time from TimeUtils, and of
    // Awake, whose asynchronous part goes through AsyncUtils.
    TimeUtils::InitOnMainThread();
    AsyncUtils::InitOnMainThread();
    StorageUtils::InitOnMainThread();
}

// The factories supply the concrete state and configuration. The state is built first, so it is
// there when the configuration is made. What they return is stored and not deleted here. A
// standard exception is logged and passed on to the caller.
void ZBase::EssentialInitEndWith(const std::function<Zanlib::StateBase*()>& buildState,
                                 const std::function<Zanlib::RemoteConfigBase*(RemoteConfigOptions)>& buildConfig) {
    ZAN_MAIN_THREAD_ONLY;
    // The version, host name and environment read from AppInfo below need its initialisation to
    // have run.
    DebugX::AssertSet("AppInfo.Init");
    try {
        auto section = ProfilingUtils::ProfileSection("ZBase.EssentialInitEnd.Sync", true, 0);
        SendDebugBeacon("app.sanity", "info");
        DebugX::MarkSet("State.Created");
        Zanlib::StateBase* root = buildState();
        StateBase = root;
        InfraStateLogic::MarkRunStart(AppInfo::ver(), TimeUtils::StartUnixTimeMs());
        DebugX::Log("AppVer: " + engine::Application::Version() + ", Hostname: " + AppInfo::hostname(), false, true);

        // Deep-link capture: the last non-empty activation URL is the start-up link.
        if (!engine::DeepLinkActivation::AbsoluteUrl().empty()) NonDeferredDeepLinkUrl = engine::DeepLinkActivation::AbsoluteUrl();
        // Links that arrive while the app runs replace the stored one; an empty URL is ignored and
        // the last link stays.
        engine::DeepLinkActivation::Activated().Subscribe([](std::string url) {
            if (!url.empty()) NonDeferredDeepLinkUrl = std::move(url);
        });
        EngineLogForwarder::Register();
        // Only starts the lookup; FetchCountry waits for its answer later.
        GeoLocationUtils::RequestValue();

        RemoteConfigOptions options;
        options.configUri = Zanlib::RemoteConfigBase::BuildConfigUri(IdentitySettings::Host("config") + "/", AppInfo::system_name,
                                                                     Zanlib::RemoteConfigBase::GetConfigOSName());
        options.mabRootUrl = IdentitySettings::Host("bandit") + "/";
        options.hostname = AppInfo::hostname();
        options.systemName = AppInfo::system_name;
        options.env = AppInfo::env();
        options.appVersion = AppInfo::ver();
        Zanlib::RemoteConfigBase* loader = buildConfig(std::move(options));
        // Both statics must point at the same loader: Start and CopyConfigData use ZBase's, while
        // other configuration reads go through RCBase.
        RemoteConfigBase = loader;
        RCBase::Loader = loader;
        DebugX::MarkSet("Config.LocalReady");
        // Registered after the state is built, because the id is stored in InfraState.
        PrivacySystem::DoOnceWhenAllowedToCollectPII(&CollectAdvertisingId);
    } catch (const std::exception& e) {
        DebugX::LogError(e.what(), false, false);
        throw;
    }
    // Reached only when every step above succeeded, so after a failure the assertion in Awake
    // finds the mark missing.
    DebugX::MarkSet("ZBase.EssentialInit");
}

// ---------------------------------------------------------------------------------------------
// Creation and start steps
// ---------------------------------------------------------------------------------------------

void ZBase::Awake() {
    ZAN_MAIN_THREAD_ONLY;
    DebugX::AssertSet("ZBase.EssentialInit");
    DebugX::Log("ZBase Awake start", false, true);
    if (engine::Application::IsPlaying()) engine::DontDestroyOnLoad(&Owner());
    {
        auto section = ProfilingUtils::ProfileSection("ZBase.SyncInit.Sync", true, 0);
        // Nothing awaits this task, so StartAsyncInit has to handle its own failures.
        engine::Task<void> init = StartAsyncInit();
        (void)init;
        LogCurrentExperimentGroups();
    }
    ApplyQualityLevel();
    // Changing the forced level during the run applies it again without a restart.
    if (InfraState* infra = InfraState::Instance) infra->ForceQualityLevel.Bind(std::function<void()>([] { ApplyQualityLevel(); }));
    AwakeInit();
}

void ZBase::Start() {
    ZAN_MAIN_THREAD_ONLY;
    // The framework's panels in the console's "infra" segment, in this order (nothing without a
    // console in the scene).
    if (RemoteConfigBase) AddAdminUIPanel(*RemoteConfigBase);
    if (StateBase) AddAdminUIPanel(*StateBase);
    AddAdminUIPanels(LoggingService::Instance(), LogsDisplayTemplate);
}

// ---------------------------------------------------------------------------------------------
// Asynchronous init and the country
// ---------------------------------------------------------------------------------------------

namespace {

engine::Task<void> CopyConfigData() {
    Zanlib::RemoteConfigBase* loader = ZBase::RemoteConfigBase;
    if (!loader) co_return;
    engine::Task<ConfigData*> waiting = TaskExtensions::WithTimeout(loader->WaitForConfigData(), ZBase::kAsyncInitWaitTimeoutMs);
    ConfigData* data = nullptr;
    try {
        data = co_await waiting;
    } catch (const engine::TimeoutException&) {
        // A remote phase that never ends must not keep telemetry off for the run.
        co_return;
    }
    // After a failed remote load the commons keep their earlier values, even if some data came
    // back.
    if (loader->RemoteLoadFailException() || !data) co_return;
    BeaconCommons& commons = BeaconSender::Commons();
    commons.config_ver = data->configSettings.version;
    if (const ExperimentValues* values = loader->SelectedExperimentValues()) {
        nlohmann::ordered_json experiments = nlohmann::ordered_json::object();
        for (const auto& [key, value] : *values) experiments[key] = ConfigValueToJson(value);
        commons.experiments = std::move(experiments);
    }
}

engine::Task<void> CountryStep() {
    InfraState* infra = InfraState::Instance;
    // A country kept from earlier is used at once, so activation need not wait for the network,
    // and a background fetch then updates it. With FR stored and a lookup answering BE, beacons
    // carry FR until the answer is in and BE afterwards.
    if (infra && infra->CountryCode.Value()) {
        BeaconSender::Commons().country = *infra->CountryCode.Value();
        ZBase::FetchCountryNoAwait();
        co_return;
    }
    engine::Task<void> fetching = TaskExtensions::WithTimeout(ZBase::FetchCountry(), ZBase::kAsyncInitWaitTimeoutMs);
    try {
        co_await fetching;
    } catch (const engine::TimeoutException&) {
        // The lookup has its own time-out; this only guards the activation.
    }
}

} // namespace

engine::Task<void> ZBase::StartAsyncInit() {
    ZAN_MAIN_THREAD_ONLY;
    try {
        // Both tasks are made before either is awaited, so their waits can overlap: with a limit
        // of T each, activation is held up for about T, not 2T.
        engine::Task<void> config = CopyConfigData();
        engine::Task<void> country = CountryStep();
        engine::Task<void> both = AsyncUtils::WhenAll(std::vector<engine::Task<void>>{config, country});
        co_await both;
        ConfigBase* conf = RCBase::Loader ? RCBase::conf() : nullptr;
        // Activation follows both steps so that beacons carry the country, the configuration
        // version and the experiments when these are known. Without a configuration the interval
        // passed is 0.
        BeaconSender::Activate(conf ? conf->beacon_flush_interval_ms : 0);
    } catch (const std::exception& e) {
        ZanticAnalytics::Error("infra.async_init.failed", {{"err", ErrorJson(e)}}, true);
    }
}

engine::Task<void> ZBase::FetchCountry() {
    ZAN_MAIN_THREAD_ONLY;
    PrivacySystem::RequestCheckIsInEEARegion();
    engine::Task<std::string> waiting = GeoLocationUtils::WaitForCountryCode();
    std::string code = co_await waiting;
    // Looked up after the await, since the state may have gone during the wait.
    InfraState* infra = InfraState::Instance;
    // ErrorCode is not written to the state, so a failed lookup keeps the country stored before.
    // The beacons then use FR if FR was stored, and ErrorCode itself if nothing was.
    if (code != GeoLocationUtils::ErrorCode && infra) infra->CountryCode.SetValue(code);
    std::optional<std::string> stored = infra ? infra->CountryCode.Value() : std::nullopt;
    BeaconSender::Commons().country = stored ? *stored : code;
}

void ZBase::FetchCountryNoAwait() {
    ZAN_MAIN_THREAD_ONLY;
    AsyncUtils::StartAsyncRunNoAwait([]() -> engine::Task<void> {
        // The catch sits inside the coroutine because nothing waits for it, so no caller could
        // receive the exception.
        try {
            engine::Task<void> fetching = FetchCountry();
            co_await fetching;
        } catch (const std::exception& e) {
            ZanticAnalytics::Error("infra.fetch_country.failed", {{"err", ErrorJson(e)}}, true);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Quit
// ---------------------------------------------------------------------------------------------

void ZBase::Quit(const std::string& source) {
    ZAN_MAIN_THREAD_ONLY;
    engine::Task<void> quitting = QuitAsync(source);
    (void)quitting;
}

// The text is taken by value so that it lives in the coroutine's frame and does not depend on the
// caller's string.
engine::Task<void> ZBase::QuitAsync(std::string source) {
    ZAN_MAIN_THREAD_ONLY;
    // Sent before the flush so that the close event can go out with it.
    ZanticAnalytics::App_Close(source);
    try {
        // Bounded: what it cannot send is kept for the next run, so a slow server costs nothing.
        engine::Task<void> flushing = BeaconSender::FlushForQuit(kQuitFlushTimeoutMs);
        co_await flushing;
    } catch (const std::exception& e) {
        // A failed or hung flush must not leave the quit undone.
        DebugX::LogWarning(std::string("Quit flush failed: ") + e.what());
    }
    // Stands after the catch, so the application quits whether the flush succeeded or threw a
    // standard exception.
    engine::Application::Quit();
}

} // namespace Zantic::Zanlib
