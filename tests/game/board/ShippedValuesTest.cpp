// ShippedValuesTest.cpp: every value the shipped settings of both platforms can give a key is
// one the key accepts: of its type, within its range, in its text form (the ad values' table
// "CC=number;...", the bandit's "map=count;...").
#include "framework/state/ConfigForms.h"
#include "framework/state/ConfigSettings.h"
#include "game/board/Config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Zantic::Zanlib;

namespace {

std::string ShippedText(const std::string& name) {
    std::filesystem::path root = std::filesystem::path(__FILE__).parent_path() / "../../../assets/resources";
    if (const char* a = std::getenv("SOLVANE_ASSETS"); a && *a) root = std::filesystem::path(a) / "resources";
    std::ifstream in(root / name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(ShippedValuesTest, EveryCandidateOfEveryKeyIsOneItsKeyAccepts) {
    for (const char* platform : {"android", "ios"}) {
        const ConfigSettings settings = ReadSimplifiedConfigSettingsJson(ShippedText(std::string("config.") + platform));
        int checked = 0;
        for (const auto& field : Solvane::Config::ClassFields().Fields()) {
            auto it = settings.propSettings.find(field.name);
            ASSERT_NE(it, settings.propSettings.end()) << platform << ": " << field.name;
            for (const auto& candidate : it->second->propValueSettings) {
                std::string why;
                EXPECT_TRUE(field.Accepts(candidate.value, &why)) << platform << ": " << field.name << ": " << why;
                ++checked;
            }
        }
        EXPECT_GT(checked, 100) << platform;
        // The ad values' table is read by the ad value itself: the shipped one gives the US a value.
        const auto ecpms = settings.propSettings.at("ecpms")->propValueSettings.front().value;
        const auto table = ParseCountryNumbers(std::get<std::string>(ecpms));
        ASSERT_TRUE(table.has_value()) << platform;
        EXPECT_GT(table->at("US"), 0.0f) << platform;
    }
}

} // namespace
