// BeaconSenderTest.cpp: transmits against the loopback logging endpoint.
#include "tests/framework/analytics/AnalyticsTestSupport.h"

using namespace Zantic::Zanlib;
using analyticstest::Json;

namespace {

class BeaconSenderTest : public analyticstest::TelemetryFixture {};

// Member names of an object, in order.
std::vector<std::string> Keys(const Json& j) {
    std::vector<std::string> out;
    for (const auto& [k, v] : j.items()) out.push_back(k);
    return out;
}

TEST_F(BeaconSenderTest, TransmitHasTheWireShapeAndKeyOrder) {
    ZanticAnalytics::Info("level.custom", Json{{"b", 1}, {"a", "x"}});
    ZanticAnalytics::App_Open();
    PumpFrames(2);
    EXPECT_TRUE(Posts().empty()); // nothing before activation
    BeaconSender::Activate(0);
    ASSERT_TRUE(PumpPosts(1));
    auto posts = Posts();
    ASSERT_EQ(posts.size(), 1u);
    const Json& t = posts[0];
    EXPECT_EQ(Keys(t), (std::vector<std::string>{"beacons", "common", "client_sending_time_ms"}));
    EXPECT_EQ(Keys(t["common"]),
              (std::vector<std::string>{"system", "component", "hostname", "env", "ver", "os_name", "os_major", "ua_name",
                                        "device_type", "country", "owner_company", "timezone_offset_min", "install_id",
                                        "install_ver", "run_id", "run_num", "experiments", "config_ver"}));
    EXPECT_EQ(t["common"]["system"], "solvane");
    EXPECT_EQ(t["common"]["owner_company"], "zantic");
    EXPECT_EQ(t["common"]["install_id"], std::to_string(StartUnixMs));
    EXPECT_EQ(t["common"]["install_ver"], "1.2.0");
    EXPECT_EQ(t["common"]["run_num"], 0);
    EXPECT_TRUE(t["common"]["country"].is_null());
    ASSERT_EQ(t["beacons"].size(), 2u);
    const Json& b = t["beacons"][0];
    EXPECT_EQ(Keys(b), (std::vector<std::string>{"level", "module", "event", "data", "fps_data", "meta", "local_time",
                                                 "local_date", "record_num", "time_ms", "record_age_ms", "session_num",
                                                 "session_ms", "run_ms", "transmit_num", "failed_transmits", "game_ms",
                                                 "game_screen_ms", "session_screen_ms"}));
    EXPECT_EQ(b["level"], "info");
    EXPECT_EQ(b["module"], "default");
    EXPECT_EQ(b["event"], "level.custom");
    EXPECT_EQ(b["data"], R"({"b":1,"a":"x"})");
    EXPECT_EQ(Keys(b["meta"]), (std::vector<std::string>{"level_num", "play_num"}));
    EXPECT_EQ(b["time_ms"], StartUnixMs);
    EXPECT_EQ(t["beacons"][1]["event"], "app.open");
    EXPECT_EQ(t["beacons"][1]["data"], "{}");
    EXPECT_EQ(t["beacons"][1]["record_num"], b["record_num"].get<int>() + 1);
}

} // namespace
