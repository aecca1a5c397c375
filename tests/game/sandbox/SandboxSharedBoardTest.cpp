// A link opened while the sandbox is open, on the real game scene against a loopback level host:
// the player is asked before the shared board replaces the sandbox board. Agreeing opens the
// shared board and keeps the sandbox board (hidden, stored, back at the next visit); declining
// leaves the sandbox board as it was and fetches nothing.
#include "tests/game/flow/FlowFixture.h"
#include "tests/support/LoopbackServer.h"

#include "game/sandbox/FreePlace.h"
#include "game/sandbox/Playground.h"

#include "framework/base/IdentitySettings.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace sandboxtest {
namespace {

using Json = nlohmann::ordered_json;
using Solvane::Playground;
using Zantic::Zanlib::IdentitySettings;

constexpr const char* kAskTitle = "Shared level";

class SandboxSharedBoardTest : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        IdentitySettings::SetHost("levels", server_.BaseUrl());
        std::ifstream in(engine::AssetsFolder::Path("levels") / "level_002.json");
        std::stringstream text;
        text << in.rdbuf();
        shared_ = text.str();  // a shipped level file is in the host's form
        server_.Route("/shared1", {200, shared_});
        server_.SetDefault({404, ""});
        FlowFixture::SetUp();
    }
    void TearDown() override {
        FlowFixture::TearDown();
        IdentitySettings::Reset();
    }

    // The sandbox from the menu with three pieces of our own.
    void BuildSandboxBoard() {
        auto enter = Playground::Ensure().EnterPlaygroundMode(false);
        ASSERT_TRUE(Await(enter));
        Step(2);
        Playground::Ensure().draw = Solvane::SeededDraw(9);
        for (const char* code : {"light_source", "mirror", "wall"}) {
            auto add = Playground::Ensure().AddByCode(code);
            ASSERT_TRUE(Await(add));
            ASSERT_NE(add.Result(), nullptr) << code;
        }
        Step(2);
    }
    // Name -> position of the sandbox pieces alive now.
    std::map<std::string, engine::Vec3> SandboxBoard() {
        std::map<std::string, engine::Vec3> out;
        for (engine::SceneObject* p : Playground::Ensure().Pieces()) out[p->Name()] = p->GetTransform().Position();
        return out;
    }
    // Item codes of a level file, sorted.
    static std::vector<std::string> Codes(const Json& envelope) {
        std::vector<std::string> ids;
        for (const Json& item : envelope["level_data"]["items"]) ids.push_back(item["id"].get<std::string>());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Opens the link's board, the player answering the question with the button `answer`.
    bool OpenAnswering(const std::string& answer) {
        engine::NativeAlert::SetAnswerHook([answer](const engine::AlertRequest& r) {
            const auto it = std::find(r.buttons.begin(), r.buttons.end(), answer);
            return it == r.buttons.end() ? 0 : static_cast<int>(it - r.buttons.begin());
        });
        engine::Task<bool> opened = Game().LoadLevelByContentId("shared1");
        EXPECT_TRUE(Await(opened));
        Step(2);
        return opened.IsCompleted() && opened.Result();
    }
    size_t Asked() {
        size_t n = 0;
        for (const engine::AlertRequest& r : engine::NativeAlert::Shown()) n += r.title == kAskTitle;
        return n;
    }

    testsupport::LoopbackServer server_;
    std::string shared_;
};

TEST_F(SandboxSharedBoardTest, DecliningLeavesTheSandboxBoardUntouchedAndFetchesNothing) {
    BuildSandboxBoard();
    const auto before = SandboxBoard();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_FALSE(OpenAnswering("Cancel"));
    EXPECT_EQ(Asked(), 1u) << "the player was not asked";
    EXPECT_TRUE(server_.RequestsTo("/shared1").empty()) << "nothing is fetched before the player agrees";
    EXPECT_TRUE(Game().PlaygroundMode());
    EXPECT_FALSE(Game().IsCustomLevel());
    EXPECT_EQ(SandboxBoard(), before);
    EXPECT_EQ(Game().GetAllGameElements(true).size(), 3u) << "the sandbox pieces are the board, shown";
    for (engine::SceneObject* p : Playground::Ensure().Pieces()) EXPECT_TRUE(p->ActiveInHierarchy()) << p->Name();
}

TEST_F(SandboxSharedBoardTest, AgreeingOpensTheSharedBoardAndKeepsTheSandboxBoardForTheNextVisit) {
    BuildSandboxBoard();
    const auto before = SandboxBoard();
    ASSERT_EQ(before.size(), 3u);
    ASSERT_TRUE(OpenAnswering("Open"));
    EXPECT_EQ(Asked(), 1u);
    EXPECT_EQ(server_.RequestsTo("/shared1").size(), 1u);
    EXPECT_TRUE(Game().IsCustomLevel());
    // The board in play is the shared one, nothing of the sandbox's on it.
    const Json shared = Json::parse(shared_)["content"];
    EXPECT_EQ(Codes(Json::parse(Game().SerializeCurrentLevel())), Codes(shared));
    EXPECT_EQ(Game().GetAllGameElements(true).size(), shared["level_data"]["items"].size());
    // The sandbox board is kept: alive but set aside, and stored.
    EXPECT_EQ(SandboxBoard(), before) << "a sandbox piece was destroyed";
    for (engine::SceneObject* p : Playground::Ensure().Pieces()) EXPECT_FALSE(p->ActiveInHierarchy()) << p->Name();
    const Json stored = Json::parse(std::ifstream(dir_.Path() / "data" / "sandbox_board.json"));
    EXPECT_EQ(Codes(stored), (std::vector<std::string>{"light_source", "mirror", "wall"}));
    // The next visit from the menu brings it back as it was.
    auto again = Playground::Ensure().EnterPlaygroundMode(false);
    ASSERT_TRUE(Await(again));
    Step(2);
    EXPECT_EQ(SandboxBoard(), before);
    EXPECT_EQ(Game().GetAllGameElements(true).size(), 3u) << "the shared board closed, the sandbox board is back";
}

TEST_F(SandboxSharedBoardTest, OutsideTheSandboxNoOneIsAsked) {
    ASSERT_TRUE(OpenAnswering("Cancel"));
    EXPECT_EQ(Asked(), 0u);
    EXPECT_TRUE(Game().IsCustomLevel());
}

} // namespace
} // namespace sandboxtest
