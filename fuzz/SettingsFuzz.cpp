// SettingsFuzz.cpp: the three settings texts of the configuration loader, one fuzzer each
// (SETTINGS_FORM): remote settings (the server's simplified form, laid over the shipped ones and
// filled into the game's configuration), cached settings (the loader's own stored form) and
// sticky values. Each is also written back as the loader stores it.
#include "fuzz/FuzzTarget.h"

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "framework/state/ConfigData.h"
#include "framework/state/ConfigEvents.h"
#include "framework/state/ConfigSettings.h"
#include "framework/state/RemoteConfig.h"
#include "game/board/Config.h"

#include <exception>
#include <memory>

using namespace Zantic::Zanlib;

namespace {

const ConfigSettings& Shipped() {
    static const ConfigSettings shipped = ReadSimplifiedConfigSettingsJson(FuzzShipped("resources/config.android"));
    return shipped;
}

// Fills the game's configuration from `settings` as the loader does, with the given sticky values.
void Fill(const ConfigSettings& settings, const StickyValues* sticky) {
    ConfigData data;
    data.configSettings.version = Shipped().version;
    for (const auto& [key, setting] : Shipped().propSettings)  // a fill may change the records it reads
        data.configSettings.propSettings[key] = setting ? std::make_shared<PropSetting>(*setting) : nullptr;
    for (const auto& [key, setting] : settings.propSettings) data.configSettings.propSettings[key] = setting;
    if (settings.version) data.configSettings.version = settings.version;
    if (sticky) *data.stickyPropertyValues = *sticky;
    FillContext context{std::string("1.0"), "1.0", [] { return 0.5f; }};
    try {
        RemoteConfigBase::FillConfigObject([] { return std::make_unique<Solvane::Config>(); }, data, false,
                                           sticky != nullptr, nullptr, nullptr, context);
    } catch (const std::exception&) {  // the loader reports a failed fill and keeps what it had
        return;
    }
    (void)ConfigSettingsToJson(data.configSettings).dump();
    (void)StickyValuesToJson(*data.stickyPropertyValues).dump();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (engine::Log::SetEchoToStderr(false), ConfigEvents::SetListener({}), !Shipped().propSettings.empty());
    if (!ready) return 0;
    const std::string text(FuzzText(data, size));
    try {
        switch (SETTINGS_FORM) {
            case 0: Fill(ReadSimplifiedConfigSettingsJson(text), nullptr); break;
            case 1: Fill(engine::JsonInput::ParseOrThrow(text, engine::JsonKind::Settings).get<ConfigSettings>(), nullptr); break;
            case 2: {
                StickyValues sticky = engine::JsonInput::ParseOrThrow(text, engine::JsonKind::StickyValues).get<StickyValues>();
                Fill(ConfigSettings{}, &sticky);
                break;
            }
        }
    } catch (const std::exception&) {  // a torn or refused text reads as absent
    }
    return 0;
}
