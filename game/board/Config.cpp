// Config.cpp: which Config object the game reads.
#include "game/board/Config.h"

#include "framework/base/DebugX.h"
#include "framework/state/RCBase.h"
#include "framework/state/RemoteConfig.h"
#include "framework/state/TextResources.h"

#include <memory>

namespace Solvane {

using namespace Zantic::Zanlib;

namespace {

// A Config filled from the shipped settings, each key at its control (first) value.
void FillFromShipped(Config& target) {
    try {
        std::optional<std::string> text = TextResources::Load("config." + TextResources::Platform());
        if (!text) throw std::runtime_error("config." + TextResources::Platform() + " is missing");
        ConfigData data;
        data.configSettings = ReadSimplifiedConfigSettingsJson(*text);
        // Not the first version of the install: every draw takes the control value.
        FillContext context{std::string("0.0"), "1.0", [] { return 0.0f; }};
        RemoteConfigBase::FillConfigObject([] { return std::make_unique<Config>(); }, data, false, false, nullptr,
                                           nullptr, context);
        target = static_cast<const Config&>(*data.config);
    } catch (const std::exception& e) {
        DebugX::LogError(std::string("Stand-alone game config not filled from the shipped settings: ") + e.what());
    }
}

Config& StandAlone() {
    static Config* conf = [] {
        auto* c = new Config(); // lives for the process: readers may hold it at exit
        FillFromShipped(*c);
        return c;
    }();
    return *conf;
}

} // namespace

Config& GameConf() {
    if (RCBase::Loader)
        if (auto* c = dynamic_cast<Config*>(RCBase::Loader->GetConfigBase())) return *c;
    return StandAlone();
}

void ResetGameConf() { FillFromShipped(StandAlone()); }

} // namespace Solvane
