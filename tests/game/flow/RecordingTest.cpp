// The recorder and its playback on the real game scene: a board of the first level with a
// second mirror, pieces selected and moved as the touch input does it (selection, then the
// piece's transform), frames on the manual clock.
#include "FlowFixture.h"

#include "game/board/DragableWithRuler.h"
#include "game/input/TouchFingers.h"
#include "game/level/LevelRecords.h"
#include "game/recording/Recorder.h"

#include "engine/core/Time.h"

#include <fstream>

namespace flowtest {
namespace {

using Solvane::RecordItem;
using Solvane::Recording;

using Json = nlohmann::ordered_json;

// The first level with a second mirror at (3, -1).
std::string TwoMirrorBoard() {
    std::ifstream in(engine::AssetsFolder::Path("levels") / "level_001.json");
    Json level = Json::parse(in);
    level["content"]["level_data"]["items"].push_back(
        {{"id", "mirror"}, {"uid", "6-mirror"}, {"world_x", 3}, {"world_y", -1}, {"z_rotation", 0}});
    return level.dump();
}

class RecordingTest : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        engine::Task<bool> opened = Game().OpenCustomBoard(TwoMirrorBoard());
        ASSERT_TRUE(Await(opened));
        ASSERT_TRUE(opened.Result());
        Step(2);
    }
    engine::SceneObject& Piece(const std::string& uid) { return *Game().Serializer().UidToGo().at(uid); }
    Solvane::DragableWithRuler& Drag(const std::string& uid) {
        return *Piece(uid).GetComponentInChildren<Solvane::DragableWithRuler>(true);
    }
    engine::Transform& T(const std::string& uid) { return Piece(uid).GetTransform(); }
    // Selects a piece, then changes it over a few frames as a finger would.
    void Handle(const std::string& uid, std::optional<engine::Vec3> to, std::optional<float> turnTo, int frames = 3) {
        Drag(uid).OnSelect();
        Step();
        const engine::Vec3 p0 = T(uid).Position();
        const float z0 = T(uid).EulerAngles().z;
        for (int i = 1; i <= frames; ++i) {
            const float k = static_cast<float>(i) / static_cast<float>(frames);
            if (to) T(uid).SetPosition(p0 + (*to - p0) * k);
            if (turnTo) T(uid).SetEulerAngles({0, 0, z0 + (*turnTo - z0) * k});
            Step();
        }
        Step(2);
    }
    std::vector<std::pair<std::string, std::string>> Items() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const RecordItem& i : *Solvane::Game::instance.Get()->currRecording) out.emplace_back(i.uid, i.type);
        return out;
    }
};

TEST_F(RecordingTest, EachSelectionStartsItsOwnItemsAndAnIdleSelectionAddsNone) {
    Game().StartRecording(false);
    ASSERT_TRUE(Game().RecordingMode());
    Handle("3-mirror", engine::Vec3{0, -3, 0}, std::nullopt);
    Handle("6-mirror", std::nullopt, std::nullopt);  // selected, never changed
    Handle("3-mirror", engine::Vec3{-1, 0, 0}, 90.0f);
    Game().StopRecording();
    EXPECT_FALSE(Game().RecordingMode());
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(Items(), (std::vector<P>{{"3-mirror", "move"}, {"3-mirror", "move"}, {"3-mirror", "rotate"}}));
    const Recording& r = *Game().currRecording;
    EXPECT_FLOAT_EQ(r[0].from[0], 1.5f);
    EXPECT_FLOAT_EQ(r[0].to[0], 0.0f);
    EXPECT_FLOAT_EQ(r[1].from[0], 0.0f);  // the second selection starts where the first left it
    EXPECT_FLOAT_EQ(r[1].to[1], 0.0f);
    EXPECT_NEAR(r[2].to[2], 90.0f, 1e-3);
    // Times from the recording's start; a move lasts from its first change to its last.
    EXPECT_GT(r[1].start, r[0].start + r[0].duration);
    EXPECT_NEAR(r[0].duration, 2.0f / 60.0f, 1e-4);
    for (const RecordItem& i : r) EXPECT_TRUE(i.raw.empty());  // no samples asked for
}

TEST_F(RecordingTest, RawSamplesStartWithTheFrameBeforeTheChangeThenOnePerChangedFrame) {
    Game().StartRecording(true);
    Handle("3-mirror", engine::Vec3{0, -3, 0}, std::nullopt, 3);
    const Recording& r = *Game().currRecording;
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].raw.size(), 4u);  // [previous frame, from] and three changed frames
    EXPECT_FLOAT_EQ(r[0].raw[0][1], 1.5f);
    EXPECT_LT(r[0].raw[0][0], r[0].start);
    EXPECT_FLOAT_EQ(r[0].raw[1][0], r[0].start);
    EXPECT_FLOAT_EQ(r[0].raw[3][1], 0.0f);
    EXPECT_FLOAT_EQ(r[0].raw[3][0], r[0].start + r[0].duration);
}

TEST_F(RecordingTest, GetVector3TakesThreeOrTheLastThreeOfFour) {
    struct Case {
        std::vector<float> list;
        bool ok;
        engine::Vec3 v;
    };
    const Case cases[] = {{{1, 2, 3}, true, {1, 2, 3}}, {{9, 1, 2, 3}, true, {1, 2, 3}}, {{}, false, {}},
                          {{1, 2}, false, {}},         {{1, 2, 3, 4, 5}, false, {}}};
    for (const Case& c : cases) {
        if (!c.ok) {
            EXPECT_THROW((void)Solvane::Recorder::GetVector3(c.list), std::invalid_argument) << c.list.size();
            continue;
        }
        const engine::Vec3 v = Solvane::Recorder::GetVector3(c.list);
        EXPECT_EQ(v.x, c.v.x);
        EXPECT_EQ(v.z, c.v.z);
    }
}

TEST_F(RecordingTest, PlaybackWithoutARecordingChangesNothing) {
    Game().currRecording.reset();
    Game().StartPlayback(false, 1);
    EXPECT_FALSE(Game().PlaybackMode());
}

TEST_F(RecordingTest, PlaybackResetsEachPieceOnceThenPlaysAtTheGivenSpeed) {
    // Two moves of one mirror (no samples: one eased tween each); only the first's `from` resets.
    RecordItem a{"3-mirror", 1.0f, 1.0f, "move", {0, 0, 0}, {1, 0, 0}, std::nullopt, {}, false};
    RecordItem b{"3-mirror", 3.0f, 1.0f, "move", {5, 5, 0}, {2, 0, 0}, std::string("linear"), {}, false};
    Game().currRecording = Recording{a, b};
    Game().StartPlayback(false, 2);
    EXPECT_TRUE(Game().PlaybackMode());
    EXPECT_FLOAT_EQ(T("3-mirror").Position().x, 0.0f);
    EXPECT_FLOAT_EQ(T("3-mirror").Position().y, 0.0f);
    Step(27);  // 0.45 s: the first move starts at 0.5 s at speed 2
    EXPECT_FLOAT_EQ(T("3-mirror").Position().x, 0.0f);
    Step(6);   // 0.55 s: moving, with the simulated finger on it
    EXPECT_GT(T("3-mirror").Position().x, 0.0f);
    ASSERT_NE(Solvane::TouchFingers::instance.Get(), nullptr);
    EXPECT_EQ(Solvane::TouchFingers::instance.Get()->simGoMove.Get(), &Piece("3-mirror"));
    EXPECT_LT(T("3-mirror").Position().x, 1.0f);
    Step(30);  // 1.05 s: the first move ended at 1 s
    EXPECT_NEAR(T("3-mirror").Position().x, 1.0f, 1e-4);
    Step(30);  // 1.55 s: the second is linear from where the piece stands, not from its own `from`
    EXPECT_NEAR(T("3-mirror").Position().x, 1.1f, 0.03);
    EXPECT_NEAR(T("3-mirror").Position().y, 0.0f, 1e-4);
    Step(60);
    EXPECT_NEAR(T("3-mirror").Position().x, 2.0f, 1e-4);
    EXPECT_FALSE(Game().PlaybackMode());  // every move played: the playback ended itself
}

TEST_F(RecordingTest, AnEmptySampleListMovesNothingAndAnUnknownPieceStopsTheSetUp) {
    RecordItem still{"3-mirror", 0.1f, 0.5f, "move", {1.5f, -3, 0}, {4, 4, 0}, std::nullopt, {}, true};
    Game().currRecording = Recording{still};
    Game().StartPlayback(false, 1);
    Step(60);
    EXPECT_FLOAT_EQ(T("3-mirror").Position().x, 1.5f);
    EXPECT_FLOAT_EQ(T("3-mirror").Position().y, -3.0f);

    RecordItem first{"6-mirror", 0, 0, "move", {7, 7, 0}, {7, 7, 0}, std::nullopt, {}, false};
    RecordItem missing{"no-such-piece", 0, 0, "move", {0, 0, 0}, {0, 0, 0}, std::nullopt, {}, false};
    Game().currRecording = Recording{first, missing};
    EXPECT_THROW(Game().StartPlayback(false, 1), std::out_of_range);
    EXPECT_TRUE(Game().PlaybackMode());
    EXPECT_FLOAT_EQ(T("6-mirror").Position().x, 7.0f);  // set up before the unknown one
    Game().StopPlayback(true);
    EXPECT_FALSE(Game().PlaybackMode());
}

TEST_F(RecordingTest, ARecordedSolveReplayedWinsTheBoardAgain) {
    const engine::Vec3 start = T("3-mirror").Position();
    Game().StartRecording(true);
    Handle("3-mirror", engine::Vec3{-2, 3, 0}, 315.0f, 20);
    Game().StopRecording();
    ASSERT_TRUE(PumpUntil([&] { return Game().LevelWon(); }, 300)) << "the recorded moves do not solve the board";
    const Recording recorded = *Game().currRecording;
    ASSERT_EQ(recorded.size(), 2u);

    // The same board again, with the recording, as a shared board would bring it.
    engine::Task<bool> again = Game().OpenCustomBoard(TwoMirrorBoard());
    ASSERT_TRUE(Await(again));
    Game().currRecording = recorded;
    Step(60);
    ASSERT_FALSE(Game().LevelWon());
    Game().StartPlayback(false, 1);
    EXPECT_EQ(T("3-mirror").Position().x, start.x);
    ASSERT_TRUE(PumpUntil([&] { return Game().LevelWon(); }, 600)) << "the playback does not win";
    EXPECT_FALSE(Game().PlaybackMode());
    EXPECT_NEAR(T("3-mirror").Position().x, -2.0f, 1e-4);
}

TEST_F(RecordingTest, PlaybackAndRecordingEndWithTheirLevel) {
    Game().StartRecording(true);
    RecordItem a{"3-mirror", 5.0f, 1.0f, "move", {0, 0, 0}, {1, 0, 0}, std::nullopt, {}, false};
    Game().currRecording = Recording{a};
    Game().StartPlayback(false, 1);
    engine::Task<void> restart = Game().RestartLevel();
    ASSERT_TRUE(Await(restart));
    EXPECT_FALSE(Game().PlaybackMode());
    EXPECT_FALSE(Game().RecordingMode());
    EXPECT_FALSE(Game().currRecording.has_value());
    Step(400);  // the killed sequence never touches the new level's pieces
    EXPECT_TRUE(SolveAndWin());
}

} // namespace
} // namespace flowtest
