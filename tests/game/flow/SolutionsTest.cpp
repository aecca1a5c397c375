// Stored solutions and recordings: the CSV reader, the shipped "solutions" and "recordings"
// resources, applying a solution text to the board's pieces by name, and cycling through a
// level's entries; numbers read and written in the "C" form whatever the locale.
#include "tests/game/flow/FlowFixture.h"

#include "game/flow/CSVReader.h"

#include <locale>

namespace flowtest {
namespace {

using Solvane::CSVReader;
using Solvane::CsvCell;

TEST(CSVReaderTest, CellsAndLines) {
    std::vector<Solvane::CsvRow> rows = CSVReader::Parse(
        "name,count,ratio,\"note\"\r\n"
        "\"a, b\",\"12\",1.5,back\\slash\n"
        ",9,9,skipped: empty first field\n"
        "short,3\r"
        "\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::get<std::string>(rows[0]["name"]), "a, b");
    EXPECT_EQ(std::get<int>(rows[0]["count"]), 12);      // quoted digits become an integer
    EXPECT_EQ(std::get<float>(rows[0]["ratio"]), 1.5f);
    EXPECT_EQ(std::get<std::string>(rows[0]["note"]), "backslash");
    EXPECT_EQ(rows[1].size(), 2u);                       // fewer fields: fewer columns
    EXPECT_EQ(std::get<int>(rows[1]["count"]), 3);
    EXPECT_TRUE(CSVReader::Parse("only a header").empty());
    EXPECT_FALSE(CSVReader::Read("no_such_resource").has_value());
}

TEST(CSVReaderTest, NumbersReadTheSameUnderADecimalCommaLocale) {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    std::locale before = std::locale::global(std::locale(std::locale::classic(), new Comma));
    EXPECT_EQ(Solvane::ParseFloatC("1.25"), 1.25f);
    EXPECT_FALSE(Solvane::ParseFloatC("1,25").has_value());
    EXPECT_EQ(Solvane::Game::Vector3ToString(1.5f, -2.0f, 0.1234f), "1.5_-2_0.123");
    std::locale::global(before);
    EXPECT_EQ(Solvane::Game::Vector3ToString(-0.0001f, 359.9999f, 10), "0_360_10");
}

using SolutionsTest = FlowFixture;

TEST_F(SolutionsTest, TheShippedSolutionsLoadForTheShippedLevels) {
    Game().LoadSolutions();
    ASSERT_TRUE(Game().Solutions().has_value());
    ASSERT_GE(Game().Solutions()->size(), 5u);
    const Solvane::Game::Solution& first = Game().Solutions()->front();
    EXPECT_EQ(first.level_name, "json:level_001");
    EXPECT_EQ(first.level_num, 1);
    EXPECT_EQ(first.state, "win");
    EXPECT_EQ(first.duration, "20.5");
    EXPECT_EQ(Game().StoredSolutionFor("json:level_001"), first.solution);
    EXPECT_FALSE(Game().StoredSolutionFor("json:level_999").has_value());
}

TEST_F(SolutionsTest, ASolutionPutsThePiecesByNameAndSkipsWhatItCannotUse) {
    engine::SceneObject* mirror = engine::World::Current().Find("3-mirror");
    ASSERT_NE(mirror, nullptr);
    // A piece of two parts and an unknown key are skipped; the known one moves.
    Game().ApplySolution("k=3-mirror:p=-2_3|k=nobody:p=1_1_0:r=0_0_0|k=3-mirror:p=-2_3_0:r=0_0_315|k=3-mirror:p=9_9_0");
    EXPECT_FLOAT_EQ(mirror->GetTransform().Position().x, -2);
    EXPECT_FLOAT_EQ(mirror->GetTransform().Position().y, 3);
    EXPECT_NEAR(mirror->GetTransform().EulerAngles().z, 315, 1e-3);
    EXPECT_THROW(Game().ApplySolution("k=3-mirror:p=1_x_0:r=0_0_0"), std::invalid_argument);
    // Fixed pieces are not in the key map: a solution cannot move the light source.
    engine::SceneObject* source = engine::World::Current().Find("1-source");
    Game().ApplySolution("k=1-source:p=0_0_0:r=0_0_0");
    EXPECT_FLOAT_EQ(source->GetTransform().Position().x, -2);
}

TEST_F(SolutionsTest, TheRecordingsResourceReadsItsLevelFilesAndReplaysOne) {
    Game().LoadRecordings();
    ASSERT_TRUE(Game().Solutions().has_value());
    ASSERT_EQ(Game().Solutions()->size(), 1u);
    const Solvane::Game::Solution& rec = Game().Solutions()->front();
    EXPECT_EQ(rec.level_name, "json:level_001");
    EXPECT_EQ(rec.state, "win");
    engine::Json doc = engine::Json::parse(rec.solution);
    EXPECT_EQ(doc["level_data"]["record"].size(), 2u);
    // Shown on its level: the recording's board replaces the level's, with the recording.
    Game().ShowSolution_win();
    ASSERT_TRUE(PumpUntil([&] { return Game().TransitionsPending() == 0; }));
    ASSERT_TRUE(Game().currRecording.has_value());
    EXPECT_EQ(Game().currRecording->size(), 2u);
    EXPECT_EQ(Game().GetAllGameElements(true).size(), 5u);
}

TEST_F(SolutionsTest, ShowSolutionCyclesThroughTheLevelsEntries) {
    Game().LoadSolutions();
    // Two "win" entries for level 1: the shipped one and another.
    auto& sols = const_cast<std::vector<Solvane::Game::Solution>&>(*Game().Solutions());
    Solvane::Game::Solution second = sols.front();
    second.solution = "k=3-mirror:p=0_0_0:r=0_0_90";
    sols.push_back(second);
    engine::SceneObject* mirror = engine::World::Current().Find("3-mirror");
    std::vector<float> xs;
    for (int i = 0; i < 3; ++i) {
        Game().ShowSolution_win();
        xs.push_back(mirror->GetTransform().Position().x);
    }
    EXPECT_EQ(xs, (std::vector<float>{-2, 0, -2}));
    Game().ShowSolution_lose();  // no "lose" entry: nothing moves
    EXPECT_FLOAT_EQ(mirror->GetTransform().Position().x, -2);
}

} // namespace
} // namespace flowtest
