// ConfigTestSupport.h: shipped settings, a small derived configuration class and an event recorder.
#pragma once

#include "framework/state/ConfigBase.h"
#include "framework/state/ConfigEvents.h"
#include "framework/state/ConfigSettings.h"
#include "framework/state/RemoteConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace configtest {

// The environment variable wins when it is set and not empty. Otherwise the path starts from this
// header's location, so a relative __FILE__ makes the result depend on the working directory.
inline std::filesystem::path ShippedResources() {
    if (const char* a = std::getenv("SOLVANE_ASSETS"); a && *a) return std::filesystem::path(a) / "resources";
    return std::filesystem::path(__FILE__).parent_path() / "../../../assets/resources";
}

// A file that cannot be opened gives an empty string and no error here; the failure shows up
// later, when the empty text is parsed as JSON.
inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The shipped android settings with `extra`'s members added or replaced.
inline std::string ShippedWith(const nlohmann::ordered_json& extra, const std::string& version = "1.0.0") {
    auto j = nlohmann::ordered_json::parse(ReadFile(ShippedResources() / "config.android"));
    for (const auto& [k, v] : extra.items()) j[k] = v;
    // Set last, so the version argument also replaces a "_version" that extra brings along.
    j["_version"] = version;
    return j.dump(2);
}

// Keys a test adds on top of the framework's.
#define CONFIGTEST_FIELDS(X)                       \
    X(Int, exp_num)                                \
    X(Bool, feature_on)                            \
    X(Float, feature_size, RelOn("feature_on"))    \
    X(Text, feature_name, RelEq("feature_mode", ConfigValue(std::string("big")))) \
    X(Text, feature_mode)

// The five fields follow the base's in the table, and any fill of this class needs settings for
// them, which TestKeys supplies.
struct TestConfig : Zantic::Zanlib::ConfigBase {
    ZAN_CONFIG_CLASS(TestConfig, Zantic::Zanlib::ConfigBase, CONFIGTEST_FIELDS)
};

// The defaults meet both conditions, feature_on being true and feature_mode "big", so a key
// becomes irrelevant only when a test changes one of these two.
inline nlohmann::ordered_json TestKeys() {
    return {{"exp_num", 1}, {"feature_on", true}, {"feature_size", 1.5}, {"feature_name", "n"}, {"feature_mode", "big"}};
}

// Records the configuration events while alive.
class EventRecorder {
public:
    EventRecorder() {
        // The listener holds this, so the recorder must stay at its address while it is
        // registered. A copy would not receive events, and its destructor would remove the
        // listener.
        Zantic::Zanlib::ConfigEvents::SetListener([this](const Zantic::Zanlib::ConfigEvent& e) { events_.push_back(e); });
    }
    ~EventRecorder() { Zantic::Zanlib::ConfigEvents::SetListener({}); }
    // Returns copies in the order of arrival, so the result stays valid after Clear or the end of
    // the recorder, unlike the reference from All.
    std::vector<Zantic::Zanlib::ConfigEvent> Named(const std::string& name) const {
        std::vector<Zantic::Zanlib::ConfigEvent> out;
        for (const auto& e : events_)
            if (e.name == name) out.push_back(e);
        return out;
    }
    bool Has(const std::string& name) const { return !Named(name).empty(); }
    const std::vector<Zantic::Zanlib::ConfigEvent>& All() const { return events_; }
    void Clear() { events_.clear(); }

private:
    std::vector<Zantic::Zanlib::ConfigEvent> events_;
};

} // namespace configtest
