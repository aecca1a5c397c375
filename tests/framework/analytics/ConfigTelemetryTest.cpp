// ConfigTelemetryTest.cpp: what the configuration loader hands to telemetry: the settings
// version and experiment values on the common block, and an immediate activation of the sender
// when the local phase fails, so its error leaves the device without a configured interval.
#include "framework/state/RemoteConfig.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/TextResources.h"
#include "tests/framework/analytics/AnalyticsTestSupport.h"
#include "tests/framework/state/ConfigTestSupport.h"

#include <fstream>

using namespace Zantic::Zanlib;
using configtest::TestConfig;

namespace {

const char* kConfigPath = "/solvane/config.android.json";

class ConfigTelemetryTest : public analyticstest::TelemetryFixture {
protected:
    void SetUp() override {
        TelemetryFixture::SetUp();
        RemoteConfigBase::ResetProcessState();
        std::filesystem::create_directories(dir_ / "data");
        std::filesystem::create_directories(dir_ / "res");
        StorageUtils::SetDataPath(dir_ / "data");
        TextResources::SetRoot(dir_ / "res");
        TextResources::SetPlatform("android");
    }
    // Ships the android settings: the test keys, exp_num drawn among candidates.
    void Ship(const std::string& version) {
        nlohmann::ordered_json keys = configtest::TestKeys();
        keys["exp_num"] = {{"values", {{{"value", 4}, {"weight", 1}}, {{"value", 5}, {"weight", 0}}}}};
        std::ofstream(dir_ / "res" / "config.android") << configtest::ShippedWith(keys, version);
    }
    RemoteConfigOptions Options() {
        RemoteConfigOptions o;
        o.configUri = server_.BaseUrl() + kConfigPath;
        o.mabRootUrl = server_.BaseUrl() + "/";
        o.hostname = "host-1";
        o.env = "dev";
        o.appVersion = "1.2.0";
        return o;
    }
    // Names of the events carried by the transmits received so far.
    std::vector<std::string> PostedEvents() const {
        std::vector<std::string> out;
        for (const auto& t : Posts())
            for (const auto& b : t["beacons"]) out.push_back(b["event"].get<std::string>());
        return out;
    }
};

} // namespace

TEST_F(ConfigTelemetryTest, CommonBlockCarriesTheVersionAndExperimentsInForce) {
    Ship("1.0.0");
    nlohmann::ordered_json remote = configtest::TestKeys();
    remote["exp_num"] = {{"values", {{{"value", 7}, {"weight", 1}}, {{"value", 8}, {"weight", 0}}}}, {"overrideSticky", true}};
    server_.Route(kConfigPath, {200, configtest::ShippedWith(remote, "1.1.0")});

    RemoteConfig<TestConfig> loader(Options());
    // Right after the local phase: the shipped settings' version and draw.
    EXPECT_EQ(BeaconSender::Commons().config_ver, std::optional<std::string>("1.0.0"));
    EXPECT_EQ(BeaconSender::Commons().experiments, (analyticstest::Json{{"exp_num", 4}}));

    ASSERT_TRUE(PumpUntil([&] { return loader.LoadTask().IsCompleted(); }));
    // The newer remote settings were applied: the block follows them.
    EXPECT_EQ(loader.GetConfig()->exp_num, 7);
    EXPECT_EQ(BeaconSender::Commons().config_ver, std::optional<std::string>("1.1.0"));
    EXPECT_EQ(BeaconSender::Commons().experiments, (analyticstest::Json{{"exp_num", 7}}));

    // A later experiment change shows in the block as well.
    auto change = loader.ChangeExperimentValue("exp_num", int32_t(9));
    ASSERT_TRUE(PumpUntil([&] { return change.IsCompleted(); }));
    EXPECT_EQ(BeaconSender::Commons().experiments, (analyticstest::Json{{"exp_num", 9}}));
    Settle();
}

TEST_F(ConfigTelemetryTest, LocalFailureActivatesTheSenderAtOnceSoTheErrorIsPosted) {
    // No shipped settings: the local phase fails.
    server_.Route(kConfigPath, {403, ""});
    EXPECT_FALSE(BeaconSender::IsActivated());
    RemoteConfig<TestConfig> loader(Options());
    EXPECT_FALSE(loader.GetConfig());
    EXPECT_TRUE(BeaconSender::IsActivated());
    EXPECT_FALSE(BeaconSender::Commons().config_ver.has_value()); // no settings were loaded

    auto posted = [&](const std::string& name) {
        auto names = PostedEvents();
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    ASSERT_TRUE(PumpUntil([&] { return posted("config.local_error"); }));
    ASSERT_TRUE(PumpUntil([&] { return loader.LoadTask().IsCompleted(); }));
    // Interval 0: every later event goes out too, without a periodic flush.
    ASSERT_TRUE(PumpUntil([&] { return posted("config.load_complete"); }));
    Settle();
}

TEST_F(ConfigTelemetryTest, LocalSuccessLeavesActivationToTheBootstrap) {
    Ship("1.0.0");
    server_.Route(kConfigPath, {500, ""});
    RemoteConfig<TestConfig> loader(Options());
    ASSERT_TRUE(PumpUntil([&] { return loader.LoadTask().IsCompleted(); }));
    EXPECT_FALSE(BeaconSender::IsActivated());
    Settle();
    EXPECT_TRUE(Posts().empty());
}
