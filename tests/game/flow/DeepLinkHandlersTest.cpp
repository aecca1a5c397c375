/*
 * Checks which deep links open a shared board, what the attribution handler records from a link,
 * and how level statistics turn into JSON. Links are built by hand and passed straight to the
 * handlers. The fixture swaps the board-opening callback for one that collects ids in opened_,
 * while attribution results are read back from infra_->AttributionData.
 */
#include "game/flow/DeepLinkHandlers.h"
#include "game/flow/LevelStats.h"

#include "tests/framework/analytics/AnalyticsTestSupport.h"

namespace {

using namespace Zantic::Zanlib;
using Solvane::GameDeepLinks;

class DeepLinkHandlersTest : public analyticstest::TelemetryFixture {
protected:
    void SetUp() override {
        TelemetryFixture::SetUp();
        GameDeepLinks::OpenSharedBoard = [this](const std::string& cid) { opened_.push_back(cid); };
    }
    void TearDown() override {
        // The callback is shared beyond this fixture and captures this, so it must be dropped
        // before the fixture is destroyed.
        GameDeepLinks::OpenSharedBoard = nullptr;
        TelemetryFixture::TearDown();
    }
    static DeepLinkCallData Link(std::optional<std::string> action, std::map<std::string, std::string> props) {
        DeepLinkCallData d;
        d.invocation_type = DeepLinkInvocationType::NonDeferredOpener;
        d.action = std::move(action);
        d.props = std::move(props);
        return d;
    }
    std::vector<std::string> opened_;
};

TEST_F(DeepLinkHandlersTest, SharedBoardOpensOnlyValidIdsOfLevelLinks) {
    struct Case { std::optional<std::string> action; std::string cid; bool opens; };
    const Case cases[] = {
        {"lvl", "board_01-A", true},
        {"lvl", "../../etc/passwd", false},
        {"lvl", std::string(65, 'a'), false},
        {"lvl", "", false},
        {"lvl", "a b", false},
        {"install", "board1", false},
        {std::nullopt, "board1", false},
    };
    for (const Case& c : cases) {
        // opened_ is shared by the rows; without clearing, the id accepted in the first row would
        // still be counted in the refused ones.
        opened_.clear();
        GameDeepLinks::SharedBoardHandler(Link(c.action, {{"cid", c.cid}}));
        EXPECT_EQ(opened_.size(), c.opens ? 1u : 0u) << c.cid;
    }
}

TEST_F(DeepLinkHandlersTest, FirstLinkSetsTheAttributionRecordOnce) {
    GameDeepLinks::LinkAttributionHandler(Link("install", {{"channel", "tiktok"}, {"campaign", "c1"}}));
    GameDeepLinks::LinkAttributionHandler(Link("install", {{"channel", "other"}}));
    auto record = infra_->AttributionData.Values();
    EXPECT_EQ(record.at("channel"), "tiktok");
    EXPECT_EQ(record.at("campaign"), "c1");
}

TEST_F(DeepLinkHandlersTest, ChannelOfNonInstallAndOfInstallWithoutChannel) {
    GameDeepLinks::LinkAttributionHandler(Link("lvl", {{"cid", "b1"}}));
    EXPECT_EQ(infra_->AttributionData.Values().at("channel"), "Organic");
    // A record already set is kept, so "Organic" would stay and hide the second link's result.
    infra_->AttributionData.Clear();
    GameDeepLinks::LinkAttributionHandler(Link("install", {}));  // would have lost the record
    EXPECT_EQ(infra_->AttributionData.Values().at("channel"), "unknown");
}

TEST_F(DeepLinkHandlersTest, AttributionRecordIsCapped) {
    std::map<std::string, std::string> props;
    // Keys run from k100 to k199: 100 distinct props, each with a 1000-character value.
    for (int i = 0; i < 100; ++i) props["k" + std::to_string(100 + i)] = std::string(1000, 'v');
    GameDeepLinks::LinkAttributionHandler(Link("lvl", props));
    auto record = infra_->AttributionData.Values();
    // The extra one leaves room for the channel entry, which the handler adds itself as these
    // props carry none.
    EXPECT_LE(record.size(), GameDeepLinks::kMaxAttributionProps + 1);
    for (const auto& [k, v] : record) EXPECT_LE(v.size(), GameDeepLinks::kMaxAttributionTextLength);
}

TEST(LevelStatsTest, MembersInOrderWithNulls) {
    Solvane::LevelStats s;
    s.score = 3;
    s.n_moves = 4;
    nlohmann::ordered_json j = s.ToJson();
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    // ordered_json iterates in insertion order, so this pins the order of the members as well as
    // their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"score", "total_stars", "win_count", "lose_count", "n_moves", "n_rotates",
                                              "first_move", "first_rotate", "avg_move_duration", "avg_rotate_duration"}));
    // A member never set is still written, as null rather than 0.
    EXPECT_TRUE(j["n_rotates"].is_null());
    EXPECT_EQ(j["n_moves"], 4);
}

} // namespace
