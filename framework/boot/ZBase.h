// ZBase.h: the bootstrap: the start-up order, process-wide access to configuration and state,
// and the orderly quit.
//
// Start-up of a process (the game's bootstrap binds the first two to the engine's hooks):
//   1 earliest hook    EssentialInitStart (telemetry as the report sink, start time, main
//                      thread, data folder), the identity (AppInfo), EssentialInitEnd:
//                      "app.sanity" debug beacon, the root state,
//                      the run start, deep-link and engine-log hooks, the country request, the
//                      remote configuration (shipped, cached and sticky settings at once; remote
//                      fetch in the background), the gated advertising-id collection
//   2 before scene     the engine's own analytics off
//   3 first scene      creation steps by script order: the bootstrap (-9999), the service
//                      manager (-500), the life-cycle hub (-10), then the rest
// The bootstrap's creation step starts the asynchronous init: it waits for the configuration data
// and the country (each bounded), copies them into the telemetry common block and only then
// activates the beacon sender. Marks, in order: "MainThreadId", "AppInfo.Init", "State.Created",
// "Config.LocalReady", "ZBase.EssentialInit".
//
// Quit(source) sends "app.close", awaits one bounded flush and then always quits.
//
// ZBase holds the non-generic statics; TypedZBase<TConf,TState> (the generic base) knows the
// game's configuration and root state types. Main thread.
#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "framework/analytics/BranchService.h"
#include "framework/state/RemoteConfig.h"
#include "framework/state/StateBase.h"

#include <functional>
#include <memory>
#include <string>

namespace Zantic::Zanlib {

class InfraState;

class ZBase : public engine::Component {
public:
    static constexpr int kScriptOrder = -9999;
    // Longest wait of the quit's flush (what it cannot send is kept for the next run) and of each
    // asynchronous-init wait, in milliseconds.
    static constexpr int32_t kQuitFlushTimeoutMs = 3'000;
    static constexpr int32_t kAsyncInitWaitTimeoutMs = 30'000;

    // The configuration loader (null before the essential end).
    static inline Zanlib::RemoteConfigBase* RemoteConfigBase = nullptr;
    // The root state (null before the essential end).
    static inline Zanlib::StateBase* StateBase = nullptr;
    // The address the app was opened with ("" when none); the deep-link service reads it.
    static inline std::string& NonDeferredDeepLinkUrl = BranchService::NonDeferredDeepLinkUrl;

    // The framework's persisted state.
    static Zanlib::InfraState* GetInfraState();
    // The framework configuration (asserts "Config.LocalReady").
    static ConfigBase* InfraConf();

    // A layout reference handed to the log store's console panels.
    std::string LogsDisplayTemplate;

    // Fire and forget: "app.close" {source}, a bounded flush (the rest kept for the next run),
    // then the engine quits.
    static void Quit(const std::string& source);
    static engine::Task<void> QuitAsync(std::string source);
    // The asynchronous init (started by the creation step, never awaited).
    static engine::Task<void> StartAsyncInit();
    static engine::Task<void> FetchCountry();
    static void FetchCountryNoAwait();
    // Logs "EXPERIMENTS: key: value, ..."; failures are swallowed.
    static void LogCurrentExperimentGroups();
    // The out-of-band debug beacon.
    static void SendDebugBeacon(const std::string& evt, const std::string& level);

    // The engine quality level the bootstrap set (-1: left unchanged).
    static int QualityLevel();
    // ForceQualityLevel, else gfx_quality, minus one; nothing when neither is above 0.
    static void ApplyQualityLevel();

    // Forgets every static (tests).
    static void ResetForTests();

protected:
    // The essential end with the two type-specific steps.
    static void EssentialInitEndWith(const std::function<Zanlib::StateBase*()>& buildState,
                                     const std::function<Zanlib::RemoteConfigBase*(RemoteConfigOptions)>& buildConfig);
    static void EssentialInitStartSteps();

    void Awake() override;
    void Start() override;
    // Last action of the creation step; empty.
    virtual void AwakeInit() {}
};

template <typename TConf, typename TState>
class TypedZBase : public ZBase {
public:
    // The root state (null before the essential end).
    static inline TState* State = nullptr;
    // The typed loader (null before the essential end).
    static inline std::unique_ptr<RemoteConfig<TConf>> TypedRemoteConfig;
    // The current configuration object; null before the essential end.
    static TConf* Conf() { return TypedRemoteConfig ? TypedRemoteConfig->GetConfig() : nullptr; }

    static void EssentialInitStart() { EssentialInitStartSteps(); }
    static void EssentialInitEnd() {
        EssentialInitEndWith(
            [] {
                State = new TState();  // lives for the process
                return static_cast<Zanlib::StateBase*>(State);
            },
            [](RemoteConfigOptions options) {
                TypedRemoteConfig = std::make_unique<RemoteConfig<TConf>>(std::move(options));
                TypedRemoteConfig->OnConfigLoaded.Subscribe([](TConf*) { LogCurrentExperimentGroups(); });
                return static_cast<Zanlib::RemoteConfigBase*>(TypedRemoteConfig.get());
            });
    }
};

} // namespace Zantic::Zanlib
