// BanditFuzz.cpp: bandit texts. The first byte says which: the configuration bandit's segment
// file (read, then asked for every key it names), the level bandit's fetched data file, or the
// level bandit's stored tables. Each read table is written back as it is stored.
#include "fuzz/FuzzTarget.h"

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "framework/state/ConfigSettings.h"
#include "framework/state/LevelBandit.h"
#include "framework/state/Mab.h"
#include "framework/state/RemoteConfig.h"

#include <exception>

using namespace Zantic::Zanlib;

namespace {

const ConfigSettings& Shipped() {
    static const ConfigSettings shipped = ReadSimplifiedConfigSettingsJson(FuzzShipped("resources/config.android"));
    return shipped;
}

void AskEveryKey(const MabData& mab) {
    for (const auto& [key, arms] : mab.segment_experiments) {
        auto it = Shipped().propSettings.find(key);
        if (it == Shipped().propSettings.end() || !it->second) continue;
        try {
            (void)RemoteConfigBase::SelectMabValue(mab, key, *it->second);
        } catch (const std::exception&) {  // the fill reports it and keeps the key's draw
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (engine::Log::SetEchoToStderr(false), !Shipped().propSettings.empty());
    if (!ready || size == 0) return 0;
    const std::string text(FuzzText(data + 1, size - 1));
    try {
        switch (data[0] % 3) {
            case 0: AskEveryKey(MabData::Parse(text)); break;
            case 1: {
                MabLevelData tables;
                try {
                    LevelBandit::ReadDataFile(text, tables);
                } catch (const std::exception&) {  // the members read before the bad one stay in use
                }
                (void)LevelBandit::DataToJson(tables).dump();
                break;
            }
            case 2: {
                auto doc = engine::JsonInput::ParseOrderedOrThrow(text, engine::JsonKind::BanditData);
                (void)LevelBandit::DataToJson(LevelBandit::DataFromJson(doc)).dump();
                break;
            }
        }
    } catch (const std::exception&) {  // a refused bandit file is reported and the bandit waits
    }
    return 0;
}
