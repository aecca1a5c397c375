// RemoteConfig.cpp: the loader's construction, local phase, remote phase, bandit fetch and the
// process-wide completions.
#include "framework/state/RemoteConfig.h"

#include "engine/async/Scheduler.h"
#include "engine/core/JsonInput.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/HttpUtils.h"
#include "framework/base/RandomUtils.h"
#include "framework/base/ReportSink.h"
#include "framework/base/StringUtils.h"
#include "framework/state/ConfigEvents.h"
#include "framework/state/InfraState.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/TextResources.h"

#include <chrono>

namespace Zantic::Zanlib {

using ojson = nlohmann::ordered_json;

// ---- Process-wide state -------------------------------------------------------------------

namespace {
// Completions shared by all loaders of the process, with the bandit text. They are signalled
// through TrySetResult, so a second signal, such as the one on the failure path after a success,
// changes nothing. mabStr waits here between the bandit fetch, which fills it, and the remote
// phase, which copies it to UsedMabStr.
struct ProcessState {
    engine::TaskCompletionSource<bool> localLoadDone;
    engine::TaskCompletionSource<bool> remoteConfigLoadDone;
    engine::TaskCompletionSource<std::optional<MabData>> mabDone;
    std::optional<std::string> mabStr;                        // text of the fetched bandit file
};
// The state is built on first use, so no static initialisation order matters.
ProcessState& Process() {
    static ProcessState s;
    return s;
}
std::string Describe(const std::exception_ptr& e) { return ConfigEvents::Describe(e); }
// The status of an HTTP failure; none for other failures.
std::optional<int64_t> HttpCode(const std::exception_ptr& e) {
    // The exception's type can only be examined by throwing it again. Callers compare the result
    // with 403, and none compares unequal to it, so failures without a status take the general
    // error path.
    try {
        std::rethrow_exception(e);
    } catch (const HttpRequestException& h) {
        return h.ResponseCode();
    } catch (...) {
        return std::nullopt;
    }
}
// Accepts exactly two ASCII capitals: "US" passes, while "us", "USA" and the empty string do not.
bool IsCountryCode(const std::string& c) {
    return c.size() == 2 && c[0] >= 'A' && c[0] <= 'Z' && c[1] >= 'A' && c[1] <= 'Z';
}
} // namespace

engine::Task<bool> RemoteConfigBase::LocalLoadDone() { return Process().localLoadDone.GetTask(); }
engine::Task<bool> RemoteConfigBase::RemoteConfigLoadDone() { return Process().remoteConfigLoadDone.GetTask(); }
engine::Task<std::optional<MabData>> RemoteConfigBase::MabDone() { return Process().mabDone.GetTask(); }
// Replaces the whole state, so the kept bandit text is dropped together with the completions.
void RemoteConfigBase::ResetProcessState() { Process() = ProcessState{}; }

std::string RemoteConfigBase::GetConfigOSName() { return TextResources::Platform(); }

std::string RemoteConfigBase::BuildConfigUri(const std::string& root, const std::string& systemName,
                                             const std::string& platform) {
    // No separator is put after root, so root must end in "/": "r/", "solvane" and "ios" give
    // "r/solvane/config.ios.json". Only the system name is escaped.
    return root + HttpUtils::UrlEscape(systemName) + "/config." + platform + ".json";
}

// ---- Construction -------------------------------------------------------------------------

RemoteConfigBase::RemoteConfigBase(ConfigFactory configType, RemoteConfigOptions options)
    : configType_(std::move(configType)), options_(std::move(options)), configUri_(options_.configUri) {
    ZAN_MAIN_THREAD_ONLY;
    std::optional<std::string> stored;
    if (InfraState::Instance) stored = InfraState::Instance->CountryCode.Value();
    // A stored country wins over the looked-up one, and "UNKN" stands in when neither exists.
    // Unlike the bandit path, this value goes through no country code check, as it only becomes a
    // query attribute.
    std::string country = stored ? *stored : options_.lookedUpCountry.value_or("UNKN");
    std::vector<std::pair<std::string, std::string>> attributes{{"hostname", options_.hostname},
                                                                {"system", options_.systemName},
                                                                {"country", country},
                                                                {"env", options_.env},
                                                                {"app_version", options_.appVersion}};
    // Both fetches start before the local files are read, so the requests can be under way during
    // that work. This is sound because the remote phase waits for LocalLoadDone before it touches
    // configData_.
    remoteTask_ = FetchRemoteConfigsAsync(std::move(attributes));
    // The returned task is dropped on purpose: the outcome reaches the remote phase through
    // MabDone.
    FetchMabIfNeededAsync(options_.mabRootUrl, options_.systemName, options_.lookedUpCountry);
    try {
        // If this throws, configData_ stays null and the constructor still finishes. GetConfigBase
        // then gives null, and the remote phase later fails with "No configuration data".
        configData_ = LoadLocalConfigs();
        PublishToBeaconCommons(configData_.get());
    } catch (...) {
        auto e = std::current_exception();
        trace_.localLoadException = Describe(e);
        // No configured flush interval exists: send at once so the report leaves the device.
        ReportSink::StartSending(0);
        ConfigEvents::Error("config.local_error", {{"err", Describe(e)}});
    }
    // A snapshot taken before the remote phase can change the object, to set against finalConfig;
    // it is JSON null when there is no object. The signal that follows is given after a failed
    // local phase too, or the remote phase would wait for ever.
    trace_.initialConfig = configData_ && configData_->config ? configData_->config->ToJson() : ojson();
    (void)Process().localLoadDone.TrySetResult(true);
}

RemoteConfigBase::~RemoteConfigBase() = default;

void RemoteConfigBase::PublishToBeaconCommons(const ConfigData* data) {
    ZAN_MAIN_THREAD_ONLY;
    // A failed local phase leaves no data, and what was published before then stays. With data
    // present, selectedExperimentValues must be set, since it is dereferenced unchecked.
    if (!data) return;
    ojson experiments = ojson::object();
    for (const auto& [key, value] : *data->selectedExperimentValues) experiments[key] = ConfigValueToJson(value);
    ReportSink::ConfigLoaded(data->configSettings.version, std::move(experiments));
}

// Built anew for each fill, so it picks up the EarliestVersion of that moment. Without an
// InfraState the earliest version stays empty.
FillContext RemoteConfigBase::MakeFillContext() const {
    FillContext c;
    if (InfraState::Instance) c.earliestVersion = InfraState::Instance->EarliestVersion.Value();
    c.appVersion = options_.appVersion;
    c.random = [] { return SharedRandom::ValueBelowOne(); };
    return c;
}

// ---- Local phase --------------------------------------------------------------------------

std::shared_ptr<ConfigData> RemoteConfigBase::LoadLocalConfigs() {
    const std::string platform = GetConfigOSName();
    std::optional<std::string> text = TextResources::Load("config." + platform);
    // The shipped settings are the base of everything, so their absence ends the local phase. A
    // bad cache or sticky file, by contrast, is only reported and left out.
    if (!text) throw std::runtime_error("config." + platform + ".json is missing");
    localSimplifiedConfigSettingsJson_ = text;
    trace_.localSimplifiedConfigSettingsJson = text;
    // Kept for the whole run: the fallback below starts from it again, and the remote phase
    // compares its version with the fetched one.
    localConfigSettings_ = ReadSimplifiedConfigSettingsJson(*text);
    DebugX::Log("Successfully loaded Default config settings file");

    std::optional<ConfigSettings> cached;
    try {
        if (auto c = StorageUtils::LoadStringSync(CachedConfigSettingsStorageName)) {
            // The trace takes the cached settings only after they have parsed, so a torn cache
            // leaves localCacheException there instead.
            cached = engine::JsonInput::ParseOrThrow(*c, engine::JsonKind::Settings).get<ConfigSettings>();
            trace_.cachedConfigSettings = cached;
            DebugX::Log("Successfully loaded Cached config settings file");
        }
    } catch (...) {
        cached.reset();
        auto e = std::current_exception();
        trace_.localCacheException = Describe(e);
        ConfigEvents::Error("config.local_cache_error", {{"err", Describe(e)}});
    }

    // A sticky file that exists marks an existing user even when it is torn; its values are then lost.
    auto sticky = std::make_shared<StickyValues>();
    // Set to false before the read, so that a read which itself throws counts as a new user. Once
    // text has come back the flag is true, and a parse failure does not undo it.
    stickyValuesFileExists_ = false;
    try {
        if (auto s = StorageUtils::LoadStringSync(StickyConfigValuesStorageName)) {
            stickyValuesFileExists_ = true;
            *sticky = engine::JsonInput::ParseOrThrow(*s, engine::JsonKind::StickyValues).get<StickyValues>();
        }
    } catch (...) {
        // The fill must see either the whole file or nothing.
        sticky->clear();
        auto e = std::current_exception();
        ConfigEvents::Error("config.local_error", {{"err", "StickyConfigValues is unreadable and is read as empty: " + Describe(e)}});
    }
    trace_.stickyConfigValues = sticky;
    // GenerateConfigData takes the sticky values from this member, not from a parameter, so it
    // must be set before the first call.
    stickyValuesShared_ = sticky;

    std::shared_ptr<ConfigData> data;
    try {
        // Each attempt gets its own clone, because a fill can alter setting records, for instance
        // by resetting all-zero weights. The shipped settings as read stay unchanged for a second
        // attempt.
        data = GenerateConfigData(localConfigSettings_.Clone(), cached);
    } catch (...) {
        auto e = std::current_exception();
        trace_.localGenException = Describe(e);
        ConfigEvents::Error("config.local_gen_error", {{"err", Describe(e)}});
        // The second attempt leaves the cache out, since the cached settings may be what made the
        // first fill fail. If this one throws as well, the exception goes to the constructor,
        // which reports it and leaves configData_ null.
        data = GenerateConfigData(localConfigSettings_.Clone(), std::nullopt);
    }
    // Points the trace at the map held by the data in force. The remote commit writes into that
    // same map, so its contents are later replaced in place.
    trace_.stickyConfigValues = data->stickyPropertyValues;
    return data;
}

std::shared_ptr<ConfigData> RemoteConfigBase::GenerateConfigData(const ConfigSettings& defaults,
                                                                 const std::optional<ConfigSettings>& cached) {
    auto data = std::make_shared<ConfigData>();
    data->configSettings = defaults;
    data->stickyPropertyValues = stickyValuesShared_;
    data->origin = ConfigOrigin::Default;
    // Only a strictly newer cache is used. With equal versions the shipped settings win, and a
    // cache left by an older release is ignored until a remote load replaces it.
    if (cached && CompareVersionStrings(cached->version, defaults.version) > 0) {
        // A throwaway object, made only for its field table: the overlay has to check candidates
        // before the real object exists.
        const std::unique_ptr<ConfigBase> probe = configType_();
        OverlaySettingsInto(data->configSettings, *cached, probe->Fields(), "cached");
        // Without this the merged settings would keep the shipped version, and the remote phase
        // would compare the fetched version with the wrong one.
        data->configSettings.version = cached->version;
        data->origin = ConfigOrigin::Cached;
    }
    // append is false here, so the fill makes a new object. No bandit values are passed, as the
    // local phase does not wait for them.
    FillConfigObject(configType_, *data, false, stickyValuesFileExists_.value_or(false), &trace_, nullptr,
                     MakeFillContext());
    return data;
}

// ---- Settings overlay and the refill's copy ------------------------------------------------

void RemoteConfigBase::OverlaySettingsInto(ConfigSettings& into, const ConfigSettings& from, const ConfigFieldTable& table,
                                           const std::string& source) {
    // Keys absent from `from` are not touched, so the result is a merge and not a replacement.
    for (const auto& [key, setting] : from.propSettings) {
        const ConfigFieldDesc* field = table.Find(key);
        // A key without a declared field has no type or rule to check against, so its setting is
        // laid over unchecked. So is a null setting.
        if (field && setting) {
            std::string why;
            const PropValueSetting* bad = nullptr;
            for (const auto& candidate : setting->propValueSettings)
                if (!field->Accepts(candidate.value, &why)) {
                    bad = &candidate;
                    break;
                }
            // One bad candidate refuses the whole setting, even if the others fit: with candidates
            // 1, 2 and a refused 3, the key keeps its earlier setting and not a list of 1 and 2.
            // This needs an earlier setting to keep; a key new to `into` takes the incoming one.
            if (bad && into.propSettings.count(key)) {
                ConfigEvents::Error("config.value_rejected", {{"key", key},
                                                              {"value", ConfigValueToJson(bad->value)},
                                                              {"err", why},
                                                              {"source", source}});
                continue;  // the key keeps the setting it had
            }
        }
        // The record is shared, not copied. OverlaySettings relies on this to recognise, by
        // comparing pointers, which records came from `from`.
        into.propSettings[key] = setting;
    }
}

void RemoteConfigBase::OverlaySettings(PendingConfig& next, const ConfigSettings& from, const std::string& source) {
    OverlaySettingsInto(next.data.configSettings, from, next.data.config->Fields(), source);
    // Records laid over are copied too, so a fill that fails marks none of the records it read.
    for (auto& [key, setting] : next.data.configSettings.propSettings) {
        auto in = from.propSettings.find(key);
        // A different pointer means that the overlay refused the key or never touched it. Its
        // record is then already a private copy from CopyConfigData, and its origin must stay the
        // live record.
        if (!setting || in == from.propSettings.end() || in->second != setting) continue;
        // The origin is noted before the pointer is replaced by the copy. In the other order the
        // commit would write back into the copy itself.
        next.origins[key] = setting;
        setting = std::make_shared<PropSetting>(*setting);
    }
}

RemoteConfigBase::PendingConfig RemoteConfigBase::CopyConfigData(const ConfigData& live) {
    PendingConfig next;
    next.data.configSettings.version = live.configSettings.version;
    for (const auto& [key, setting] : live.configSettings.propSettings) {
        next.origins[key] = setting;
        // A fresh record per key keeps changes made by the fill out of the live settings; a null
        // setting stays null.
        next.data.configSettings.propSettings[key] = setting ? std::make_shared<PropSetting>(*setting) : nullptr;
    }
    next.data.origin = live.origin;
    next.data.config = std::shared_ptr<ConfigBase>(configType_());
    // Values move through the field descriptors, so this works for whatever class the factory
    // makes. Starting from the live values matters because the refill appends to this object and
    // does not build a new one.
    for (const auto& f : live.config->Fields().Fields()) f.set(*next.data.config, f.get(*live.config));
    // The maps are copied by content. Copying the pointers alone would let a failing fill change
    // the experiment and sticky values in force.
    next.data.selectedExperimentValues = std::make_shared<ExperimentValues>(*live.selectedExperimentValues);
    next.data.stickyPropertyValues = std::make_shared<StickyValues>(*live.stickyPropertyValues);
    return next;
}

void RemoteConfigBase::CommitConfigData(ConfigData& live, PendingConfig next) {
    // The live records keep their identity (the object is handed out; settings records are shared
    // with the trace and the settings they came from): their contents take the copy's.
    ConfigSettings settings;
    settings.version = next.data.configSettings.version;
    for (auto& [key, setting] : next.data.configSettings.propSettings) {
        std::shared_ptr<PropSetting> origin = next.origins.count(key) ? next.origins[key] : nullptr;
        // The filled contents go into the original record, and that record goes into the new
        // settings. For a key laid over from the remote file the original is the remote record;
        // for other keys it is the one already live.
        if (origin && setting) *origin = *setting;
        settings.propSettings[key] = origin ? origin : setting;
    }
    live.configSettings = std::move(settings);
    live.origin = next.data.origin;
    // Fields are written into the existing object and its pointer is not swapped, so pointers
    // given out by GetConfigBase stay valid and show the new values.
    for (const auto& f : live.config->Fields().Fields()) f.set(*live.config, f.get(*next.data.config));
    *live.selectedExperimentValues = std::move(*next.data.selectedExperimentValues);
    *live.stickyPropertyValues = std::move(*next.data.stickyPropertyValues);
}

// ---- Remote phase -------------------------------------------------------------------------

engine::Task<void> RemoteConfigBase::FetchRemoteConfigsAsync(std::vector<std::pair<std::string, std::string>> attributes) {
    std::optional<ConfigSettings> remote;
    std::exception_ptr fetchError;
    try {
        std::string url = configUri_ + "?" + HttpUtils::DictionaryToQueryString(attributes);
        engine::Task<std::string> fetching = HttpUtils::HttpReq<std::string>(
            url, "GET", {}, 5000, std::nullopt, std::nullopt, std::nullopt, false, HttpReplyLimit::Settings());
        std::string text = co_await fetching;
        // Stored before parsing, so the error event can quote a text that arrived but did not
        // read. It stays empty when the request itself failed.
        remoteSimplifiedConfigSettingsJson_ = text;
        // A text that does not read is quoted by its first bytes only, here and in the error event.
        trace_.remoteSimplifiedConfigSettingsJson = HeadOfText(text, kQuotedTextBytes);
        remote = ReadSimplifiedConfigSettingsJson(text);
        trace_.remoteSimplifiedConfigSettingsJson = std::move(text);
        DebugX::Log("Successfully fetched Remote config settings file ver " + remote->version.value_or(""));
    } catch (...) {
        fetchError = std::current_exception();
        // After a failure `remote` is empty, and that is what makes the later steps skip the
        // refill and the cache save.
        remote.reset();
    }
    if (fetchError) {
        // Status 403 is reported as a missing file and anything else as an error. Neither ends the
        // method: completion, event and sticky save still follow.
        if (HttpCode(fetchError) == 403) {
            trace_.remoteMissingException = Describe(fetchError);
            ConfigEvents::Error("config.remote_missing", {{"url", configUri_}});
        } else {
            trace_.remoteErrorException = Describe(fetchError);
            ConfigEvents::Error("config.remote_error",
                                {{"err", Describe(fetchError)},
                                 {"json", remoteSimplifiedConfigSettingsJson_
                                              ? ojson(HeadOfText(*remoteSimplifiedConfigSettingsJson_, kQuotedTextBytes))
                                              : ojson()}});
        }
    }

    // Never act before the local phase and the constructor (and a derived one) have ended.
    co_await LocalLoadDone();
    // LocalLoadDone is signalled inside the base constructor, before a derived constructor has
    // subscribed to OnConfigBaseLoaded. Yielding moves the rest to a later turn, so the subscriber
    // does not miss the event.
    co_await engine::Yield();

    std::exception_ptr unexpected;
    bool usedMab = false;
    try {
        // Without remote settings there is no refill and no wait for bandit values; the
        // configuration from the local phase is then announced as it stands.
        if (remote) {
            if (!configData_) throw std::runtime_error("No configuration data");
            ConfigData& live = *configData_;
            std::optional<MabData> mab;
            if (live.config->config_mab) {
                auto start = std::chrono::steady_clock::now();
                mab = co_await MabDone();
                // config_mab is read again because the object can be changed while this method is
                // suspended. If it was switched off meanwhile, the bandit values are dropped.
                if (mab && live.config->config_mab) {
                    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
                    ConfigEvents::Info("mab.fetched", {{"newMabData", mab->ToJson()}, {"addedDelayMs", static_cast<int64_t>(ms)}});
                } else {
                    mab.reset();
                }
            }
            // Everything below runs in one go on a copy: the configuration in force changes only
            // once the whole refill has succeeded, so a remote file that fails half-way (a bad
            // "_version", a value that does not fit) leaves it as the local phase made it.
            PendingConfig next = CopyConfigData(live);
            // The comparison is with the version in force, which may come from the cache. If the
            // cache already holds the fetched version, nothing is laid over and the origin stays
            // Cached.
            const bool newer = CompareVersionStrings(remote->version, next.data.configSettings.version) > 0;
            if (newer) {
                OverlaySettings(next, *remote, "remote");
                next.data.configSettings.version = remote->version;
                next.data.origin = ConfigOrigin::Remote;
            }
            // Bandit values call for a refill even when the remote settings are not newer, because
            // they change the choice among candidates already present. With neither, the copy is
            // committed unchanged.
            if (mab) {
                FillConfigObject(configType_, next.data, true, stickyValuesFileExists_.value_or(false), &trace_, &*mab,
                                 MakeFillContext());
                usedMab = true;
            } else if (newer) {
                FillConfigObject(configType_, next.data, true, stickyValuesFileExists_.value_or(false), &trace_, nullptr,
                                 MakeFillContext());
            }
            // Equal versions with different texts mean that the file was edited without raising
            // its version. This is only reported; the load goes on. The texts are compared as they
            // are, so a difference in spacing counts too.
            if (CompareVersionStrings(remote->version, localConfigSettings_.version) == 0 &&
                remoteSimplifiedConfigSettingsJson_ != localSimplifiedConfigSettingsJson_)
                ConfigEvents::Error("config.remote_local_content_conflict");
            CommitConfigData(live, std::move(next));
        }
        if (!configData_) throw std::runtime_error("No configuration data");
        // Published after the commit and before anyone is told, so telemetry sent by a waiter or
        // handler already carries the new version and experiments.
        PublishToBeaconCommons(configData_.get());
        // Set before the completion is signalled, so code resumed by it already sees the flag as
        // true.
        remoteConfigLoaded_ = true;
        (void)Process().remoteConfigLoadDone.TrySetResult(true);
        OnConfigBaseLoaded.Invoke(configData_->config.get());
        co_await LocalLoadDone();
        // A failed save is reported where every save passes (StorageReport) and ends nothing
        // here: the settings in force stay in memory for the run.
        if (remote) {
            try {
                // The merged settings are saved, not the fetched text, so keys that the remote
                // file lacks or had refused are in the cache with the values they kept.
                StorageUtils::SaveObjectSync(configData_->configSettings, CachedConfigSettingsStorageName, true);
            } catch (const std::exception&) {
            }
        }
    } catch (...) {
        unexpected = std::current_exception();
        // A fill that used the bandit values may have succeeded before a later step threw.
        // Clearing the flag keeps UsedMabStr unset, so a later run can fetch again.
        usedMab = false;
    }
    if (unexpected) {
        // Stored before the signal, so that a waiter finds the reason when it resumes. The
        // completion is signalled on failure too, otherwise WaitForConfigBase would never return.
        remoteLoadFailException_ = unexpected;
        trace_.remoteUnexpectedException = Describe(unexpected);
        (void)Process().remoteConfigLoadDone.TrySetResult(true);
        OnConfigBaseLoaded.Invoke(nullptr);
        ConfigEvents::Error("config.remote_unexpected_error", {{"err", Describe(unexpected)}});
    }
    // The sticky values in force are kept whatever the remote file did: a new install becomes
    // an existing user even while the remote file is broken.
    if (configData_) {
        // Remembers the outcome past the catch: a failed save must not end the load, yet it must
        // keep the bandit file from being marked as used.
        bool stickyStored = true;
        try {
            engine::Task<void> persisting = PersistStickyConfigValues(configData_->stickyPropertyValues);
            co_await persisting;
        } catch (const std::exception&) {
            stickyStored = false;
        }
        // The bandit file counts as taken only once its choices are stored.
        if (stickyStored && usedMab && InfraState::Instance && Process().mabStr)
            InfraState::Instance->UsedMabStr = Process().mabStr;
    }
    // Taken after all changes of this phase, and before the trace is sent as the event's data.
    trace_.finalConfig = configData_ && configData_->config ? configData_->config->ToJson() : ojson();
    ConfigEvents::Info("config.load_complete", trace_.ToJson());
}

// ---- Bandit fetch -------------------------------------------------------------------------

engine::Task<void> RemoteConfigBase::FetchMabIfNeededAsync(std::string mabRootUrl, std::string systemName,
                                                           std::optional<std::string> lookedUpCountry) {
    std::optional<MabData> data;
    // A set UsedMabStr means an earlier load stored its bandit choices, so nothing is fetched. The
    // completion is still signalled, with no data, and the remote phase goes on without a bandit
    // refill.
    if (InfraState::Instance && InfraState::Instance->UsedMabStr.ValueSet()) {
        DebugX::Log("MAB already loaded");
    } else {
        std::string country = "UNKN";
        if (InfraState::Instance && InfraState::Instance->CountryCode.ValueSet())
            country = InfraState::Instance->CountryCode.Value().value_or("");
        else if (lookedUpCountry)
            country = *lookedUpCountry;
        // A lower-case or empty code ends up in the "UNKN" segment. For "US" on ios with system
        // "solvane", the path after the root is "mabs/general/solvane/ios/US/values.json".
        if (!IsCountryCode(country)) country = "UNKN"; // outside text never becomes a path unchecked
        const std::string url = mabRootUrl + "mabs/general/" + HttpUtils::UrlEscape(systemName) + "/" +
                                GetConfigOSName() + "/" + country + "/values.json";
        // Declared outside the try so that the error event can quote a text that arrived but did
        // not parse.
        std::optional<std::string> text;
        std::exception_ptr error;
        try {
            engine::Task<std::string> fetching = HttpUtils::HttpReq<std::string>(
                url, "GET", {}, 5000, std::nullopt, std::nullopt, std::nullopt, false, HttpReplyLimit::BanditData());
            text = co_await fetching;
            // Parsed before it is kept in mabStr, so a text that does not parse can never be
            // recorded as used.
            data = MabData::Parse(*text);
            Process().mabStr = text;
        } catch (...) {
            error = std::current_exception();
            data.reset();
        }
        // Failures end here: the completion below is signalled with no data, so a remote phase
        // waiting for the bandit values always resumes.
        if (error) {
            if (HttpCode(error) == 403)
                ConfigEvents::Warn("mab.remote_missing", {{"url", url}});
            else
                ConfigEvents::Error("mab.remote_error", {{"err", Describe(error)},
                                                         {"url", url},
                                                         {"mab_str", text ? ojson(HeadOfText(*text, kQuotedTextBytes)) : ojson()}});
        }
    }
    (void)Process().mabDone.TrySetResult(std::move(data));
}

// ---- Waiting ------------------------------------------------------------------------------

ConfigBase* RemoteConfigBase::GetConfigBase() const { return configData_ ? configData_->config.get() : nullptr; }

engine::Task<ConfigData*> RemoteConfigBase::WaitForConfigData() {
    ZAN_MAIN_THREAD_ONLY;
    // This completes when the remote phase fails as well, so a result here does not prove that
    // remote settings were applied; RemoteConfigLoaded and RemoteLoadFailException tell more.
    co_await RemoteConfigLoadDone();
    co_return configData_.get();
}

engine::Task<ConfigBase*> RemoteConfigBase::WaitForConfigBase() {
    ZAN_MAIN_THREAD_ONLY;
    co_await RemoteConfigLoadDone();
    // Checked after the wait. Unlike WaitForConfigData, which returns null, this throws, so
    // callers can use the result without a null check.
    if (!configData_) throw std::runtime_error("No configuration data");
    co_return configData_->config.get();
}

const ExperimentValues* RemoteConfigBase::SelectedExperimentValues() const {
    return configData_ ? configData_->selectedExperimentValues.get() : nullptr;
}

const std::map<std::string, std::shared_ptr<PropSetting>>* RemoteConfigBase::PropSettings() const {
    // Points into the live data. The remote commit replaces the map's contents, so iterators into
    // it must not be kept across a suspension.
    return configData_ ? &configData_->configSettings.propSettings : nullptr;
}

} // namespace Zantic::Zanlib
