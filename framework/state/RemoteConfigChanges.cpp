// RemoteConfigChanges.cpp: experiment changes, deep-link overrides and sticky persistence.
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/state/ConfigEvents.h"
#include "framework/state/RemoteConfig.h"
#include "framework/state/StorageUtils.h"

#include <filesystem>

namespace Zantic::Zanlib {

// ---- Allow-list ---------------------------------------------------------------------------

std::set<std::string>& RemoteConfigBase::OverrideAllowList() {
    static std::set<std::string> keys; // ships empty: a release build applies no override
    // The one shared set is returned by reference, so a key inserted through it counts for the
    // overrides that follow.
    return keys;
}

// The answer is fixed at compile time by SOLVANE_DEV_BUILD. StartOverridingConfigValuesFromStrings
// consults the allow-list only where this returns false.
bool RemoteConfigBase::IsDevelopmentBuild() {
#ifdef SOLVANE_DEV_BUILD
    return true;
#else
    return false;
#endif
}

// ---- Experiment change --------------------------------------------------------------------

engine::Task<void> RemoteConfigBase::ChangeExperimentValue(std::string propName, ConfigValue newValue) {
    ZAN_MAIN_THREAD_ONLY;
    // Failures end in the handler below as a reported event, so whoever awaits this task sees it
    // finish normally and cannot tell from the result whether the change took effect.
    try {
        if (!configData_ || !configData_->config) throw std::runtime_error("No configuration data");
        ConfigData& data = *configData_;
        if (const ConfigFieldDesc* field = data.config->Fields().Find(propName)) {
            std::string why;
            if (!field->Accepts(newValue, &why)) {
                ConfigEvents::Error("config.value_rejected", {{"key", propName},
                                                              {"value", ConfigValueToJson(newValue)},
                                                              {"err", why},
                                                              {"source", "experiment_change"}});
                co_return;  // the key keeps its value, and no sticky value is stored
            }
        }
        (*data.stickyPropertyValues)[propName] = StickyPropertyValue{newValue};
        // The sticky map keeps the value as it was passed, while the config field and the
        // experiment record get the converted one. FillConfigObject converts a sticky value again
        // when it reads it back.
        ConfigValue converted = ValueAsExpectedType(*data.config, propName, newValue);
        (void)data.config->SetFieldValue(propName, converted);  // the key exists: the conversion threw otherwise
        (*data.selectedExperimentValues)[propName] = converted;
        // Publishing comes after the in-memory records are updated and before the save, so a save
        // that throws leaves the new value active and published for this session.
        PublishToBeaconCommons(&data);
        co_await PersistStickyConfigValues(data.stickyPropertyValues);
    } catch (...) {
        ConfigEvents::Exception("config.ChangeExperimentValue", std::current_exception());
    }
}

// ---- Overrides ----------------------------------------------------------------------------

engine::Task<void> RemoteConfigBase::StartOverridingConfigValuesFromStrings(
    std::vector<std::pair<std::string, std::string>> values) {
    ZAN_MAIN_THREAD_ONLY;
    try {
        // Overrides work on the loaded config object, so they wait for the load to end. A load
        // that ended without a config still leads to the throw below.
        co_await RemoteConfigLoadDone();
        if (!configData_ || !configData_->config) throw std::runtime_error("No configuration data");
        ConfigData& data = *configData_;
        int replaced = 0;
        for (const auto& [key, text] : values) {
            // Outside a development build an empty allow-list means that each entry is skipped
            // here, before its key is even looked up.
            if (!IsDevelopmentBuild() && !OverrideAllowList().count(key)) {
                DebugX::LogWarning("Config override of '" + key + "' is not on the allow-list; skipped");
                continue;
            }
            const ConfigFieldDesc* field = data.config->Fields().Find(key);
            if (!field) {
                DebugX::LogWarning("Overridden config prop '" + key + "' not found");
                continue;
            }
            ConfigValue parsed;
            // A text that does not parse costs only its own entry. Without this inner handler the
            // outer one would end the loop and drop the entries after it.
            try {
                parsed = ParseConfigValueText(field->type, text);
            } catch (const std::exception& e) {
                DebugX::LogError("Failed to parse config value '" + text + "' to type " + FieldTypeName(field->type) +
                                 ": " + e.what());
                continue;
            }
            // Parsing only proves that the text fits the type; Accepts then applies the field's
            // own check, and a refused value leaves the field as it was.
            if (std::string why; !field->Accepts(parsed, &why)) {
                ConfigEvents::Error("config.value_rejected",
                                    {{"key", key}, {"value", text}, {"err", why}, {"source", "override"}});
                continue;
            }
            field->set(*data.config, parsed);
            DebugX::Log("Config value changed: " + key + " = " + text);
            // Only a key that already has a sticky value gets a new one. Leaving the old value
            // there would let a later fill bring it back over the override; a key without an entry
            // is changed in the config object alone.
            auto it = data.stickyPropertyValues->find(key);
            if (it != data.stickyPropertyValues->end()) {
                it->second.value = parsed;
                ++replaced;
            }
        }
        // The file is written at most once for the whole list: with three applied overrides, two
        // of them on sticky keys, replaced is 2 and one save follows.
        if (replaced > 0) co_await PersistStickyConfigValues(data.stickyPropertyValues);
    } catch (...) {
        ConfigEvents::Exception("config.StartOverridingConfigValuesFromStrings", std::current_exception());
    }
}

// ---- Sticky persistence -------------------------------------------------------------------

namespace {
AsyncSemaphore& StickySemaphore() {
    static AsyncSemaphore semaphore(0, 1); // process-wide, one writer at a time
    return semaphore;
}
} // namespace

// The shared pointer is taken by value, so the map stays alive while the coroutine is suspended.
// The save writes what the map holds once the wait ends, not a copy from the time of the call.
engine::Task<void> RemoteConfigBase::PersistStickyConfigValues(std::shared_ptr<StickyValues> values) {
    co_await StickySemaphore().WaitAsync();
    std::exception_ptr failure;
    // The exception is held back until Release has run, then passed on, so a failed save gives up
    // the semaphore just as a successful one does.
    try {
        StorageUtils::SaveObjectSync(*values, StickyConfigValuesStorageName, true);
    } catch (...) {
        failure = std::current_exception();
    }
    StickySemaphore().Release();
    if (failure) std::rethrow_exception(failure);
}

// Only the stored object goes; the sticky map in memory stays, and a later
// PersistStickyConfigValues writes it out again.
void RemoteConfigBase::DeletePersistedStickyValues() { StorageUtils::DeleteObjectSync(StickyConfigValuesStorageName); }

void RemoteConfigBase::ClearStorage() {
    // The error_code overloads do not throw when a removal fails, and a file that does not exist
    // is not an error, so failing on the first file does not keep the second from being tried.
    std::error_code ec;
    std::filesystem::remove(StorageUtils::DataPath() / (std::string(StickyConfigValuesStorageName) + ".json"), ec);
    std::filesystem::remove(StorageUtils::DataPath() / (std::string(CachedConfigSettingsStorageName) + ".json"), ec);
}

} // namespace Zantic::Zanlib
