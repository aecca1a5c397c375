// The program's headless run against loopback servers, as a separate process per run (a run is
// a process: its statics, root state and services exist once).
#include "HeadlessRunFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using flowtest::Json;
using flowtest::RepoAssets;
namespace fs = std::filesystem;

class HeadlessStartupTest : public flowtest::HeadlessRunFixture {
protected:
    // Every request in arrival order, as "GET beacon:<event>", "GET config", "POST <event>,<event>".
    // Records an earlier run kept at its quit (its block's run number is lower) are left out.
    std::vector<std::string> Timeline() const {
        std::vector<std::string> out;
        int run = 0;
        for (const auto& r : server_.Requests())
            if (r.path == "/p1" && r.method == "POST") run = std::max(run, Json::parse(r.body)["common"]["run_num"].get<int>());
        for (const auto& r : server_.Requests()) {
            if (r.path == "/p1" && r.method == "GET") {
                out.push_back("beacon:" + Json::parse(r.Param("__req"))["event"].get<std::string>());
            } else if (r.path == "/p1" && r.method == "POST") {
                const Json body = Json::parse(r.body);
                if (body["common"]["run_num"].get<int>() < run) continue;
                for (const Json& b : body["beacons"]) out.push_back(b["event"].get<std::string>());
            } else if (r.path == "/solvane/config.android.json") {
                out.push_back("config");
            } else if (r.path == "/") {
                out.push_back("geo");
            }
        }
        return out;
    }
    static size_t IndexOf(const std::vector<std::string>& v, const std::string& x) {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == x) return i;
        return v.size();
    }

};

TEST_F(HeadlessStartupTest, FirstAndLaterRunsShowTheStartUpOrder) {
    std::string out = Run("--frames 60");
    Json result = Json::parse(out);
    EXPECT_GE(result["frames"].get<int>(), 60);
    std::vector<std::string> t = Timeline();
    ASSERT_FALSE(t.empty());
    // The sanity beacon, the configuration fetch and the country lookup start in that order at
    // start-up; they travel in parallel, so only their precedence over telemetry is fixed.
    const size_t sanity = IndexOf(t, "beacon:app.sanity"), config = IndexOf(t, "config"), geo = IndexOf(t, "geo");
    ASSERT_LT(sanity, t.size());
    ASSERT_LT(config, t.size());
    ASSERT_LT(geo, t.size());
    // Telemetry leaves only after the configuration and the country are known.
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].rfind("beacon:", 0) != 0 && t[i] != "config" && t[i] != "geo") {
            EXPECT_GT(i, sanity) << t[i];
            EXPECT_GT(i, config) << t[i];
            EXPECT_GT(i, geo) << t[i];
        }
    const size_t firstOpen = IndexOf(t, "app.first_open"), sessionStart = IndexOf(t, "app.session_start");
    const size_t close = IndexOf(t, "app.close");
    // An install's first run: "app.first_open", then "app.open", then "app.session_start".
    EXPECT_LT(firstOpen, IndexOf(t, "app.open"));
    EXPECT_LT(IndexOf(t, "app.open"), sessionStart);
    EXPECT_LT(sessionStart, close);
    EXPECT_LT(close, t.size());  // the quit's own "app.close" reached the endpoint in its flush
    // Only the hub's second "app.close", raised as the engine ends the run, may stay behind.
    EXPECT_LE(result["beacons_queued"].get<int>(), 1);

    server_.ClearRequests();
    Run("--frames 60");
    t = Timeline();
    EXPECT_EQ(IndexOf(t, "app.first_open"), t.size());
    EXPECT_LT(IndexOf(t, "app.open"), IndexOf(t, "app.session_start"));
    EXPECT_LT(IndexOf(t, "app.session_start"), IndexOf(t, "app.close"));
}

TEST_F(HeadlessStartupTest, TheFirstSceneHookRunsBeforeTheFirstScenesObjectsAreCreated) {
    Run("--frames 2 --verbose");  // information lines reach the terminal only when verbose
    const std::string err = flowtest::ReadAll(dir_.Path() / "err.txt");
    // The engine's hook before the first scene switches its analytics off (one console line);
    // the bootstrap's creation step is the first of the first scene's objects (another line).
    const size_t hook = err.find("Engine analytics disabled");
    const size_t bootstrap = err.find("ZBase Awake start");
    ASSERT_NE(hook, std::string::npos) << err;
    ASSERT_NE(bootstrap, std::string::npos) << err;
    EXPECT_LT(hook, bootstrap) << err;
    EXPECT_EQ(err.find("Engine analytics disabled", hook + 1), std::string::npos) << "the hook runs once";
}

TEST_F(HeadlessStartupTest, ALinkOnTheCommandLineOpensTheApp) {
    Run("--frames 60 --link 'solvane://open?ztcm_action=lvl&ztc_cid=b1'");
    Json response, firstOpen;
    for (const auto& r : server_.RequestsTo("/p1")) {
        if (r.method != "POST") continue;
        const Json body = Json::parse(r.body);
        for (const Json& b : body["beacons"]) {
            if (b["event"] == "deeplink.response") response = Json::parse(b["data"].get<std::string>());
            if (b["event"] == "app.first_open") firstOpen = Json::parse(b["data"].get<std::string>());
        }
    }
    ASSERT_TRUE(response.is_object());
    EXPECT_EQ(response["invocation_type"], "NonDeferredOpener");
    EXPECT_EQ(response["action"], "lvl");
    EXPECT_EQ(response["props"]["cid"], "b1");
    EXPECT_EQ(response["startup_url"], "solvane://open?ztcm_action=lvl&ztc_cid=b1");
    EXPECT_NE(firstOpen.dump().find("solvane://open"), std::string::npos);
}

TEST_F(HeadlessStartupTest, BadArgumentsExitWithCodeTwo) {
    std::string cmd = "'" + std::string(SOLVANE_BINARY) + "' --headless --frames -3 > /dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 2);
}

} // namespace
