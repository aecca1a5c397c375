// The program's quit and its last telemetry, as separate headless runs over one data folder: the
// records of a run reach the server on quit, or on the next run when the server refused them.
#include "HeadlessRunFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace {

using flowtest::Json;
namespace fs = std::filesystem;

class HeadlessQuitTest : public flowtest::HeadlessRunFixture {
protected:
    // How often each event arrived in a POST whose block carries run number `run`.
    std::map<std::string, int> EventsOfRun(int run) const {
        std::map<std::string, int> out;
        for (const auto& r : server_.RequestsTo("/p1")) {
            if (r.method != "POST") continue;
            const Json body = Json::parse(r.body);
            if (body["common"]["run_num"].get<int>() != run) continue;
            for (const Json& b : body["beacons"]) ++out[b["event"].get<std::string>()];
        }
        return out;
    }
};

TEST_F(HeadlessQuitTest, RecordsTheServerRefusedAtQuitReachItOnTheNextRunOnce) {
    std::atomic<bool> down{true};
    server_.SetHandler([&down](const testsupport::RecordedRequest& r) -> std::optional<testsupport::ScriptedReply> {
        if (down && r.path == "/p1" && r.method == "POST") return testsupport::ScriptedReply{503, "down"};
        return std::nullopt;
    });
    const Json first = Json::parse(Run("--frames 60"));
    EXPECT_GT(first["beacons_queued"].get<int>(), 2);  // nothing of the run was taken
    EXPECT_TRUE(fs::exists(data_ / "beacon_queue.json"));

    down = false;
    server_.ClearRequests();
    Run("--frames 60");
    // The first run's records came under the first run's block, each once, its quit included.
    const std::map<std::string, int> kept = EventsOfRun(0);
    EXPECT_EQ(kept.count("app.first_open") ? kept.at("app.first_open") : 0, 1);
    EXPECT_GE(kept.count("app.close") ? kept.at("app.close") : 0, 1);
    const std::map<std::string, int> own = EventsOfRun(1);
    EXPECT_EQ(own.count("app.first_open"), 0u);
    EXPECT_GE(own.count("app.open"), 1u);

    // A third run sends no record of the first again.
    server_.ClearRequests();
    Run("--frames 30");
    EXPECT_TRUE(EventsOfRun(0).empty());
}

} // namespace
