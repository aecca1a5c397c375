// Separate runs of the program sharing a board through a loopback level host (which keeps what
// its upload endpoint receives and serves it back under the id it gave) and a loopback link
// service (whose links carry their data in the query, as the program's link stand-in reads them).
//
// Run 1 solves the first level with scripted fingers while the record panel records, then
// shares the recording: the pieces go back to their first poses and the board is uploaded with
// its recording. Run 2 opens the link with --link and ends on the same board, compared by the
// level file the writer produces. Run 3 opens the link and plays the recording back, which wins
// the board again.
#include "tests/game/flow/HeadlessRunFixture.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

namespace apptest {
namespace {

using flowtest::Json;
namespace fs = std::filesystem;

class SharedBoardRunsTest : public flowtest::HeadlessRunFixture {
protected:
    void SetUp() override {
        HeadlessRunFixture::SetUp();
        server_.SetHandler([this](const testsupport::RecordedRequest& r) -> std::optional<testsupport::ScriptedReply> {
            std::lock_guard<std::mutex> lock(mutex_);
            if (r.method == "POST" && r.path == "/dev/uploadLevel") {
                const std::string id = "run" + std::to_string(boards_.size() + 1);
                boards_[id] = r.body;
                return testsupport::ScriptedReply{200, Json{{"content_id", id}}.dump()};
            }
            if (r.method == "POST" && r.path == "/v1/url") {
                const Json body = Json::parse(r.body);
                std::string query;
                for (auto it = body["data"].begin(); it != body["data"].end(); ++it)
                    if (it.key().rfind("ztc", 0) == 0) query += (query.empty() ? "?" : "&") + it.key() + "=" + it.value().get<std::string>();
                return testsupport::ScriptedReply{200, Json{{"url", "https://" + body["data"]["url"].get<std::string>().substr(8) + query}}.dump()};
            }
            if (r.method == "GET" && r.path.size() > 1 && boards_.count(r.path.substr(1)))
                return testsupport::ScriptedReply{200, "{\"content\":" + boards_[r.path.substr(1)] + "}"};
            return std::nullopt;
        });
    }
    std::string Uploaded(const std::string& id) {
        std::lock_guard<std::mutex> lock(mutex_);
        return boards_.count(id) ? boards_[id] : std::string();
    }
    // Names of the events the runs sent so far.
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const auto& r : server_.RequestsTo("/p1")) {
            if (r.method != "POST") continue;
            const Json body = Json::parse(r.body);
            for (const Json& b : body["beacons"]) out.push_back(b["event"].get<std::string>());
        }
        return out;
    }
    static size_t Count(const std::vector<std::string>& v, const std::string& x) { return std::count(v.begin(), v.end(), x); }

    std::mutex mutex_;
    std::map<std::string, std::string> boards_;
};

TEST_F(SharedBoardRunsTest, ARecordedSolveSharedInOneRunOpensAndWinsAgainInAnother) {
    // Run 1: the mirror dragged from (1.5, -3) to (-2, 3) and dialled to 315 while recording.
    std::ofstream(dir_.Path() / "touch.json") << R"({"steps": [
        {"frame": 120, "drag": 0, "from": {"world": [1.5, -3]}, "to": {"world": [-2, 3]}, "frames": 30},
        {"frame": 160, "orbit": 0, "center": [-2, 3], "radius": 2, "from_deg": 0, "to_deg": -44, "frames": 20}]})";
    const fs::path links = dir_.Path() / "links.txt";
    Json run1 = Json::parse(Run("--frames 420 --touch '" + (dir_.Path() / "touch.json").string() +
                                "' --record-steps 100:record,300:share --share-out '" + links.string() + "'"));
    EXPECT_EQ(run1["levels_won"], 1) << "the scripted fingers solve the level";
    const std::string link = [&] {
        std::string line;
        std::ifstream in(links);
        std::getline(in, line);
        return line;
    }();
    ASSERT_EQ(link, "https://links.solvane.invalid/board?ztcm_action=lvl&ztc_cid=run1");
    const std::string board = Uploaded("run1");
    const Json uploaded = Json::parse(board);
    const Json& record = uploaded["level_data"]["record"];
    ASSERT_TRUE(record.is_array());
    // The drag and the dial (and the first level's turning demonstration before them).
    size_t moves = 0, turns = 0;
    for (const Json& item : record) {
        EXPECT_EQ(item["uid"], "3-mirror");
        if (item["type"] == "move") moves += item["raw"].size() > 10;
        if (item["type"] == "rotate") turns += item["raw"].size() > 10;
    }
    EXPECT_GE(moves, 1u);
    EXPECT_GE(turns, 1u);
    // Shared with the pieces back at their first poses.
    for (const Json& item : uploaded["level_data"]["items"])
        if (item["id"] == "mirror") {
            EXPECT_EQ(item["world_x"], 1.5);
            EXPECT_EQ(item["world_y"], -3);
        }
    std::vector<std::string> events = Events();
    EXPECT_EQ(Count(events, "shared_levels.upload_done"), 1u);
    EXPECT_EQ(Count(events, "special.pg_share"), 1u);

    // Run 2: the link opens the same board, with its recording.
    server_.ClearRequests();
    const fs::path written = dir_.Path() / "board.json";
    Json run2 = Json::parse(Run("--frames 240 --link '" + link + "' --board-out '" + written.string() + "'"));
    EXPECT_EQ(run2["levels_won"], 1);  // the first run's win; the shared board is not won by opening it
    EXPECT_EQ(flowtest::ReadAll(written), board);
    events = Events();
    EXPECT_EQ(Count(events, "shared_levels.download_done"), 1u);
    EXPECT_EQ(server_.RequestsTo("/run1").size(), 1u);

    // Run 3: the link again, and the recording played back wins it.
    server_.ClearRequests();
    Json run3 = Json::parse(Run("--frames 600 --link '" + link + "' --record-steps 200:play"));
    events = Events();
    EXPECT_EQ(Count(events, "level.won"), 1u) << "the playback did not win the shared board";
}

TEST_F(SharedBoardRunsTest, ASandboxBoardBuiltInOneRunIsTheBoardAnotherRunOpens) {
    // Run 1: a sandbox board of three pieces (the orb coloured green on the ring), the mirror then
    // dragged by a scripted finger, shared by the sandbox's share button.
    const fs::path links = dir_.Path() / "links.txt";
    const Json first = Json::parse(Run("--frames 60 --sandbox-add light_source,mirror,orb --sandbox-color 3"));
    ASSERT_EQ(first["sandbox"]["pieces"], 3) << "the orb waited on the ring: " << first.dump();
    const Json stored = Json::parse(flowtest::ReadAll(data_ / "sandbox_board.json"));
    float mx = 0, my = 0;
    for (const Json& item : stored["level_data"]["items"]) {
        if (item["id"] == "mirror") {
            mx = item["world_x"].get<float>();
            my = item["world_y"].get<float>();
        }
        if (item["id"] == "orb") {
            EXPECT_EQ(item["color_id"], 3) << "the ring's answer";
        }
    }
    const Json script = {{"steps", Json::array({Json{{"frame", 40}, {"drag", 0}, {"from", {{"world", {mx, my}}}},
                                                     {"to", {{"world", {2.0, 2.5}}}}, {"frames", 30}}})}};
    std::ofstream(dir_.Path() / "touch.json") << script.dump();
    (void)Run("--frames 160 --sandbox --touch '" + (dir_.Path() / "touch.json").string() +
              "' --record-steps 120:share-board --share-out '" + links.string() + "'");
    std::string link;
    std::getline(std::ifstream(links), link);
    ASSERT_EQ(link, "https://links.solvane.invalid/board?ztcm_action=lvl&ztc_cid=run1");
    const std::string board = Uploaded("run1");
    const Json uploaded = Json::parse(board);
    ASSERT_EQ(uploaded["level_data"]["items"].size(), 3u) << board;
    size_t orbs = 0;
    for (const Json& item : uploaded["level_data"]["items"]) {
        if (item["id"] == "mirror") {
            EXPECT_NEAR(item["world_x"].get<float>(), 2.0f, 0.51f) << "the drag is in the shared board";
            EXPECT_NEAR(item["world_y"].get<float>(), 2.5f, 0.51f);
        }
        if (item["id"] == "orb") {
            ++orbs;
            EXPECT_EQ(item["color_id"], 3) << "the orb's colour travels with the board";
        }
    }
    EXPECT_EQ(orbs, 1u) << board;

    // Run 2, on another install: the link shows the same board.
    data_ = dir_.Path() / "other";
    const fs::path written = dir_.Path() / "board.json";
    (void)Run("--frames 200 --link '" + link + "' --board-out '" + written.string() + "'");
    EXPECT_EQ(flowtest::ReadAll(written), board);
}

TEST_F(SharedBoardRunsTest, ALinkToABoardThatCannotBeFetchedLeavesTheLevelInPlay) {
    server_.Route("/missing1", {404, ""});
    const fs::path written = dir_.Path() / "board.json";
    Run("--frames 200 --link 'https://link.solvane.invalid/x?ztcm_action=lvl&ztc_cid=missing1' --board-out '" +
        written.string() + "'");
    std::vector<std::string> events = Events();
    EXPECT_EQ(Count(events, "ex.shared_levels.download_err"), 1u);
    const Json board = Json::parse(flowtest::ReadAll(written));
    EXPECT_EQ(board["level_data"]["items"].size(), 5u);  // the first level's five pieces
}

TEST_F(SharedBoardRunsTest, WithoutAColourTheRingClosesAndTheOrbKeepsItsTemplatesColour) {
    // No one taps the ring: the orb and the piece after it are still added.
    const Json run = Json::parse(Run("--frames 60 --sandbox-add orb,mirror"));
    EXPECT_EQ(run["sandbox"]["pieces"], 2) << run.dump();
    const Json stored = Json::parse(flowtest::ReadAll(data_ / "sandbox_board.json"));
    std::vector<std::string> ids;
    for (const Json& item : stored["level_data"]["items"]) {
        ids.push_back(item["id"].get<std::string>());
        if (item["id"] == "orb") {
            EXPECT_EQ(item["color_id"], -1) << "the orb template's white";
        }
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"orb", "mirror"}));
}

TEST_F(SharedBoardRunsTest, BadRingColoursAreRefusedBeforeTheRun) {
    for (const char* colour : {"8", "-1", "red", ""}) {
        const std::string cmd = "'" + std::string(SOLVANE_BINARY) + "' --headless --frames 2 --data-dir '" + data_.string() +
                                "' --sandbox-add orb --sandbox-color '" + colour + "' > /dev/null 2>&1";
        EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2) << colour;
    }
}

TEST_F(SharedBoardRunsTest, BadStepListsAreRefusedBeforeTheRun) {
    for (const char* steps : {"10:jump", "x:play", ""}) {
        const std::string cmd = "'" + std::string(SOLVANE_BINARY) + "' --headless --frames 2 --data-dir '" + data_.string() +
                                "' --record-steps '" + steps + "' > /dev/null 2>&1";
        EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2) << steps;
    }
}

} // namespace
} // namespace apptest
