// ConfigTest.cpp: the game's Config against the shipped settings of both platforms: every key
// has a setting, no setting names an unknown key, the fill raises no cast failure, the
// configured level map exists in the shipped level maps, and the stand-alone object the game
// reads without a bootstrap holds the shipped control values.
#include "framework/state/ConfigEvents.h"
#include "framework/state/RemoteConfig.h"
#include "framework/state/TextResources.h"
#include "game/board/Config.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Zantic::Zanlib;
using Solvane::Config;

namespace {

std::filesystem::path Resources() {
    if (const char* a = std::getenv("SOLVANE_ASSETS"); a && *a) return std::filesystem::path(a) / "resources";
    return std::filesystem::path(__FILE__).parent_path() / "../../../assets/resources";
}

std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST(GameConfigTest, ShippedSettingsFillEveryKeyAndNameNoOther) {
    for (const char* platform : {"android", "ios"}) {
        std::string text = Read(Resources() / (std::string("config.") + platform));
        ASSERT_FALSE(text.empty()) << platform;
        ConfigData data;
        data.configSettings = ReadSimplifiedConfigSettingsJson(text);
        const ConfigFieldTable& fields = Config::ClassFields();
        for (const auto& [key, setting] : data.configSettings.propSettings)
            EXPECT_TRUE(fields.Find(key)) << platform << ": unknown key " << key;
        for (const auto& f : fields.Fields())
            EXPECT_TRUE(data.configSettings.propSettings.count(f.name)) << platform << ": no setting for " << f.name;

        std::vector<std::string> castFailures;
        ConfigEvents::SetListener([&](const ConfigEvent& e) {
            if (e.name == "config.cast_fail") castFailures.push_back(e.data.dump());
        });
        FillContext context{std::string("1.0"), "1.0", [] { return 0.5f; }};
        ASSERT_NO_THROW(RemoteConfigBase::FillConfigObject([] { return std::make_unique<Config>(); }, data, false, false,
                                                           nullptr, nullptr, context))
            << platform;
        ConfigEvents::SetListener({});
        EXPECT_TRUE(castFailures.empty()) << platform << ": " << (castFailures.empty() ? "" : castFailures[0]);
        auto* conf = dynamic_cast<Config*>(data.config.get());
        ASSERT_TRUE(conf) << platform;

        // The configured map is one the shipped level maps hold.
        auto maps = nlohmann::ordered_json::parse(Read(Resources() / (std::string("level_sets.") + platform)));
        ASSERT_TRUE(conf->level_map) << platform;
        EXPECT_TRUE(maps.contains(*conf->level_map)) << platform << ": " << *conf->level_map;
    }
}

TEST(GameConfigTest, StandAloneObjectHoldsTheShippedControlValues) {
    TextResources::SetRoot(Resources());
    Solvane::ResetGameConf();
    Config& c = Solvane::GameConf();
    EXPECT_EQ(c.level_map, std::string("flat_cool"));
    EXPECT_EQ(c.max_raycasts, 40);
    EXPECT_EQ(c.aim, std::string("glass"));
    EXPECT_EQ(c.light_collector_rate, std::string("intensity"));
    EXPECT_EQ(c.haptic_type, std::string("contact_orb"));
    EXPECT_TRUE(c.vis_sparks);
    EXPECT_TRUE(c.text_hints); // relevant: the map name carries "flat_cool"
    EXPECT_FLOAT_EQ(c.ui_win_buttons_delay, 1.0f);
    // A test's change lasts until the next reset.
    c.max_raycasts = 3;
    EXPECT_EQ(Solvane::GameConf().max_raycasts, 3);
    Solvane::ResetGameConf();
    EXPECT_EQ(Solvane::GameConf().max_raycasts, 40);
}
