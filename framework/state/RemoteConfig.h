// RemoteConfig.h: the configuration loader.
//
// RemoteConfigBase fills one configuration object in two phases. The local phase runs inside
// the constructor: the shipped settings "config.<platform>", overlaid by the cached settings when
// their version is newer, with the sticky values, filled into a new object. The remote phase
// runs in the background: it fetches the remote settings, overlays them when newer, waits for
// the bandit values when `config_mab` is on, refills a copy and makes it the configuration in
// force (the same object, its values replaced) only when the whole refill succeeded, signals,
// raises OnConfigBaseLoaded, stores the merged settings as the cache and persists the sticky
// values, which it does also when the remote file failed; "config.load_complete" ends it. Every
// failure is reported and falls back to what is there.
//
// A key's declared rule (ConfigBase.h) holds over every source: a remote or cached setting with
// a candidate outside it, or an override or experiment change to such a value, is reported as
// "config.value_rejected" {key, value, err, source} and the key keeps its previous value.
//
// Sound forms kept here: a torn cache or sticky file is reported and read as absent (a sticky
// file that exists still marks an existing user); the remote phase never acts before the local
// phase and the constructor have ended (it resumes on a later frame); the bandit file counts as
// taken (InfraState.UsedMabStr) only once a fill that used it has persisted its sticky values.
// The cache holds the merged settings: an app update's new shipped values apply only when the
// shipped "_version" is above the cached one, so ship every update with a higher version.
//
// One loader per run; it must outlive its remote phase (LoadTask()). Main thread.
#pragma once

#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/core/Event.h"
#include "framework/base/AsyncSemaphore.h"
#include "framework/state/ConfigBase.h"
#include "framework/state/ConfigData.h"
#include "framework/state/ConfigLoadTrace.h"
#include "framework/state/ConfigSettings.h"
#include "framework/state/Mab.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Zantic::Zanlib {

// ---- Loader settings ----------------------------------------------------------------------

// What the bootstrap gives the loader: addresses and the app's facts.
struct RemoteConfigOptions {
    std::string configUri;                       // remote settings address, without query
    std::string mabRootUrl;                      // bandit files root, ending in "/"
    std::string hostname;                        // "hostname" attribute
    std::string systemName = "solvane";          // "system" attribute
    std::string env;                             // "env" attribute
    std::string appVersion;                      // "app_version" attribute; also the draw's version check
    std::optional<std::string> lookedUpCountry;  // the geo lookup's country, if any
};

// What a fill needs from outside: the install's first version, the app's, and a uniform draw.
struct FillContext {
    std::optional<std::string> earliestVersion;  // InfraState.EarliestVersion
    std::string appVersion;                      // the running version
    std::function<float()> random;               // uniform in [0, 1)
};

// ---- RemoteConfigBase ---------------------------------------------------------------------

class RemoteConfigBase {
public:
    static constexpr const char* CachedConfigSettingsStorageName = "CachedConfigSettings";
    static constexpr const char* StickyConfigValuesStorageName = "StickyConfigValues";

    // Runs the local phase and starts the remote phase and the bandit fetch.
    RemoteConfigBase(ConfigFactory configType, RemoteConfigOptions options);
    virtual ~RemoteConfigBase();
    RemoteConfigBase(const RemoteConfigBase&) = delete;
    RemoteConfigBase& operator=(const RemoteConfigBase&) = delete;

    // The configuration object, or null when the local phase failed.
    ConfigBase* GetConfigBase() const;
    // The data in force, or null.
    ConfigData* GetConfigData() const { return configData_.get(); }
    // After the remote phase: the data in force (null when the local phase failed).
    engine::Task<ConfigData*> WaitForConfigData();
    // After the remote phase: the object; fails when there is none.
    engine::Task<ConfigBase*> WaitForConfigBase();
    // The experiment values of the run, or null.
    const ExperimentValues* SelectedExperimentValues() const;
    // The settings in force, or null.
    const std::map<std::string, std::shared_ptr<PropSetting>>* PropSettings() const;
    // True when the remote phase ended without an unexpected failure (also when the fetch failed).
    bool RemoteConfigLoaded() const { return remoteConfigLoaded_; }
    // The unexpected failure of the remote phase, if any.
    std::exception_ptr RemoteLoadFailException() const { return remoteLoadFailException_; }
    // Raised at the end of the remote phase with the object (null on an unexpected failure).
    engine::Event<ConfigBase*> OnConfigBaseLoaded;
    // The record of this load.
    const ConfigLoadTrace& Trace() const { return trace_; }
    // The addresses and app facts the loader was made with.
    const RemoteConfigOptions& Options() const { return options_; }
    // The remote phase, complete after "config.load_complete".
    engine::Task<void> LoadTask() const { return remoteTask_; }
    // Whether the sticky file existed at start (an existing user).
    std::optional<bool> StickyValuesFileExists() const { return stickyValuesFileExists_; }
    // The platform name whose settings are shipped: "android" or "ios".
    static std::string GetConfigOSName();
    // The remote settings address: root + systemName + "/config." + platform + ".json".
    static std::string BuildConfigUri(const std::string& root, const std::string& systemName, const std::string& platform);

    // ---- Run-time changes ----
    // Sets one key for the run and keeps the given value as sticky; fire-and-forget.
    engine::Task<void> ChangeExperimentValue(std::string propName, ConfigValue newValue);
    // After the remote phase, applies key -> text overrides in order; fire-and-forget.
    engine::Task<void> StartOverridingConfigValuesFromStrings(std::vector<std::pair<std::string, std::string>> values);
    // Writes the sticky file under the one-slot semaphore; a failed save passes to the caller.
    static engine::Task<void> PersistStickyConfigValues(std::shared_ptr<StickyValues> values);
    // Deletes the sticky file.
    void DeletePersistedStickyValues();
    // Deletes the sticky file and the cache.
    static void ClearStorage();
    // Keys deep links may override in a release build; ships empty.
    static std::set<std::string>& OverrideAllowList();
    // Whether this is a development build (every override passes).
    static bool IsDevelopmentBuild();
    // Copies the data's settings version and experiment values into the telemetry common block
    // (config_ver, experiments); called after every change of them. Null data writes nothing.
    static void PublishToBeaconCommons(const ConfigData* data);

    // ---- Fill ----
    // Fills data.config (a new object, or the existing one when append), updating the sticky
    // and experiment maps; throws on a missing setting, an unknown condition key, a cycle, or a
    // replacement value that does not fit.
    static void FillConfigObject(const ConfigFactory& configType, ConfigData& data, bool appendToExistingConfig,
                                 bool stickyValuesFileExists, ConfigLoadTrace* trace, const MabData* mabData,
                                 const FillContext& context);
    // Weighted draw among candidates (may reset all-zero weights to 1/n).
    static ConfigValue SelectWeightedRandomValue(std::vector<PropValueSetting>& values, const FillContext& context);
    // The bandit's choice for one key, as text.
    static std::string SelectMabValue(const MabData& mabData, const std::string& mabPropertyName, const PropSetting& setting);
    // `newVal` converted to the type of the field `fieldName` of `obj`; throws when there is no such field.
    static ConfigValue ValueAsExpectedType(const ConfigBase& obj, const std::string& fieldName, const ConfigValue& newVal);

    // ---- Bandit values ----
    // Once per install: fetches the segment's bandit file; always signals the bandit completion.
    static engine::Task<void> FetchMabIfNeededAsync(std::string mabRootUrl, std::string systemName,
                                                    std::optional<std::string> lookedUpCountry);

    // ---- Process-wide completions ----
    static engine::Task<bool> LocalLoadDone();
    static engine::Task<bool> RemoteConfigLoadDone();
    static engine::Task<std::optional<MabData>> MabDone();
    // A new process: fresh completions and semaphore (tests and tools only).
    static void ResetProcessState();

private:
    // A refill's copy of the data in force, and the records its settings were copied from.
    struct PendingConfig {
        ConfigData data;                                           // the copy being filled
        std::map<std::string, std::shared_ptr<PropSetting>> origins; // key -> the record copied
    };
    // Lays `from`'s settings over `into` key by key; a setting with a candidate its key's type or
    // rule refuses is reported ("config.value_rejected") and the key keeps its setting.
    static void OverlaySettingsInto(ConfigSettings& into, const ConfigSettings& from, const ConfigFieldTable& table,
                                    const std::string& source);
    // OverlaySettingsInto on a pending copy, copying the records laid over.
    static void OverlaySettings(PendingConfig& next, const ConfigSettings& from, const std::string& source);
    // A copy of the data in force that can be filled without touching it.
    PendingConfig CopyConfigData(const ConfigData& live);
    // Makes the filled copy the data in force, keeping the identity of the live object and records.
    static void CommitConfigData(ConfigData& live, PendingConfig next);

    std::shared_ptr<ConfigData> LoadLocalConfigs();
    std::shared_ptr<ConfigData> GenerateConfigData(const ConfigSettings& defaults,
                                                   const std::optional<ConfigSettings>& cached);
    engine::Task<void> FetchRemoteConfigsAsync(std::vector<std::pair<std::string, std::string>> attributes);
    FillContext MakeFillContext() const;

    ConfigFactory configType_;                              // makes the configuration object
    RemoteConfigOptions options_;                           // addresses and app facts
    std::string configUri_;                                 // remote settings address
    std::optional<std::string> localSimplifiedConfigSettingsJson_;   // shipped text
    std::optional<std::string> remoteSimplifiedConfigSettingsJson_;  // fetched text
    ConfigSettings localConfigSettings_;                    // shipped settings as read
    ConfigLoadTrace trace_;                                 // this load
    std::shared_ptr<ConfigData> configData_;                // in force; null when the local phase failed
    std::optional<bool> stickyValuesFileExists_;            // sticky file present at start
    std::shared_ptr<StickyValues> stickyValuesShared_ = std::make_shared<StickyValues>(); // read at start
    bool remoteConfigLoaded_ = false;                       // see RemoteConfigLoaded
    std::exception_ptr remoteLoadFailException_;            // see RemoteLoadFailException
    engine::Task<void> remoteTask_;                         // the remote phase
};

// ---- RemoteConfig<T> ----------------------------------------------------------------------

// The loader for the configuration class T.
template <typename T> class RemoteConfig : public RemoteConfigBase {
public:
    explicit RemoteConfig(RemoteConfigOptions options)
        : RemoteConfigBase([] { return std::make_unique<T>(); }, std::move(options)) {
        OnConfigBaseLoaded.Subscribe([this](ConfigBase* c) { OnConfigLoaded.Invoke(dynamic_cast<T*>(c)); });
    }
    // The configuration object, or null.
    T* GetConfig() const { return dynamic_cast<T*>(GetConfigBase()); }
    // After the remote phase: the object as T.
    engine::Task<T*> WaitForConfig() { co_return dynamic_cast<T*>(co_await WaitForConfigBase()); }
    // Raised with OnConfigBaseLoaded, as T.
    engine::Event<T*> OnConfigLoaded;
};

} // namespace Zantic::Zanlib
