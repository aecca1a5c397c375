// The level author's tool: its board traces what the game traces, its search gives levels that
// the real game proves (not won at the start, won by the found solution with every star), whose
// pieces are all needed, inside the board and away from their solution at the start, and the
// same seed gives the same level; the proof refuses what it must.
#include "tools/levels/BoardSim.h"
#include "tools/levels/GameCheck.h"
#include "tools/levels/LevelGenerator.h"
#include "tools/levels/SetRecipes.h"

#include "game/flow/Game.h"
#include "game/level/LevelSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

namespace leveltooltest {
namespace {

using levels::kBoardHalfHeight;
using levels::kBoardHalfWidth;

// A red source at the bottom beaming up, a red orb to its right, a mirror at (2, 0).
const char* kBoard = R"({"content": {"system_name": "solvane", "level_data": {"items": [
    {"id": "light_source", "uid": "1-source", "world_x": 0, "world_y": -4, "z_rotation": 0, "scale_x": null, "scale_y": null, "color_id": 0},
    {"id": "orb", "uid": "2-orb", "world_x": 2.5, "world_y": 2, "z_rotation": 0, "scale_x": null, "scale_y": null, "color_id": 0},
    {"id": "mirror", "uid": "3-mirror", "world_x": 2, "world_y": -2, "z_rotation": 0, "scale_x": null, "scale_y": null, "color_id": null},
    {"id": "star", "uid": "4-star", "world_x": 1.25, "world_y": 2, "z_rotation": 0, "scale_x": null, "scale_y": null, "color_id": null}],
    "record": null}}})";
// The mirror that turns the beam right, into the orb, through the star.
const char* kSolution = "k=3-mirror:p=0_2_0:r=0_0_315";

TEST(BoardSimTest, TracesTheGamesBoardAndKnowsWhatTheBeamsFill) {
    levels::BoardSim sim(Solvane::ParseAnyLevelFile(kBoard).data);
    ASSERT_EQ(sim.Count(), 4u);
    EXPECT_FALSE(sim.Movable(0));  // the source is the template's fixed piece
    EXPECT_FALSE(sim.Movable(1));
    EXPECT_TRUE(sim.Movable(2));
    levels::TraceOutcome start = sim.Trace();
    ASSERT_EQ(start.orbRates.size(), 1u);
    EXPECT_EQ(start.orbRates[0], 0);
    EXPECT_FALSE(start.AllStarsLit());
    sim.SetPose(2, {0, 2, 315});
    levels::TraceOutcome solved = sim.Trace();
    EXPECT_GT(solved.orbRates[0], levels::kMinOrbRate);
    EXPECT_TRUE(solved.AllOrbsFill(levels::kMinOrbRate));
    EXPECT_TRUE(solved.AllStarsLit());
    EXPECT_GE(solved.lines.size(), 2u);
    // A pose read back is the pose set.
    levels::Pose p = sim.GetPose(2);
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_NEAR(p.rot, 315, 1e-3);
}

TEST(GameCheckTest, ProvesOnTheRealGameAndRefusesWhatItMust) {
    levels::GameCheck game;
    levels::CheckResult ok = game.Check(kBoard, kSolution);
    EXPECT_TRUE(ok.ok) << ok.problem;
    EXPECT_EQ(ok.stars, 1);
    EXPECT_EQ(ok.starsLit, 1);
    EXPECT_GT(ok.framesToWin, 0);
    EXPECT_LT(ok.framesToWin, levels::GameCheck::kWinFrames);

    struct Case {
        std::string level, solution, problem;
    };
    std::string solvedAtStart = kBoard;
    const std::string unsolved = "\"world_x\": 2, \"world_y\": -2, \"z_rotation\": 0";
    solvedAtStart.replace(solvedAtStart.find(unsolved), unsolved.size(), "\"world_x\": 0, \"world_y\": 2, \"z_rotation\": 315");
    const Case cases[] = {
        {kBoard, "k=3-mirror:p=0_2_0:r=0_0_45", "not won by its solution"},       // turned the wrong way
        {kBoard, "k=1-source:p=2.5_-4_0:r=0_0_0", "not won by its solution"},     // fixed pieces do not move
        {kBoard, "k=3-mirror:p=0_x_0:r=0_0_315", "the solution cannot be read: 'x' is not a number"},
        {solvedAtStart, kSolution, "won at its start"},
        {"{\"content\": {\"level_data\": {\"items\": [{\"id\": \"no_such_piece\"}]}}}", kSolution, "not won by its solution"},
        {"not json", kSolution, "the level does not load"},
    };
    for (const Case& c : cases) {
        levels::CheckResult r = game.Check(c.level, c.solution);
        EXPECT_FALSE(r.ok) << c.solution;
        EXPECT_EQ(r.problem, c.problem) << c.solution;
    }
    // The game goes on proving after refusals.
    EXPECT_TRUE(game.Check(kBoard, kSolution).ok);
}

// Splits a solution text into its pieces by uid.
std::map<std::string, std::string> PiecesOf(const std::string& solution) {
    std::map<std::string, std::string> out;
    std::stringstream s(solution);
    for (std::string piece; std::getline(s, piece, '|');) out[piece.substr(2, piece.find(':') - 2)] = piece;
    return out;
}

TEST(LevelGeneratorTest, EverySetKindGivesLevelsTheGameProves) {
    struct Made {
        std::string kind;
        int index;
        levels::Candidate c;
    };
    std::vector<Made> made;
    for (const std::string& kind : levels::SetKinds())
        for (int index : {0, 3}) {
            // As the tool does: the next seed when one finds nothing.
            std::optional<levels::Candidate> c;
            for (uint32_t seed = 3; seed < 20 && !c; ++seed) c = levels::Generate(levels::RecipeFor(kind, index, seed), seed);
            ASSERT_TRUE(c.has_value()) << kind << " " << index;
            made.push_back({kind, index, *c});
        }
    levels::GameCheck game;
    for (const Made& m : made) {
        SCOPED_TRACE(m.kind + " " + std::to_string(m.index));
        const std::string file = levels::LevelFileText(m.c.level);
        levels::CheckResult r = game.Check(file, m.c.solution);
        EXPECT_TRUE(r.ok) << r.problem;
        EXPECT_EQ(r.stars, 3);
        EXPECT_EQ(r.starsLit, 3);
        // Each piece of the solution is needed: left where it starts, the level is not won.
        const std::map<std::string, std::string> pieces = PiecesOf(m.c.solution);
        EXPECT_EQ(static_cast<int>(pieces.size()), m.c.movable);
        for (const auto& [uid, piece] : pieces) {
            std::string without;
            for (const auto& [other, text] : pieces)
                if (other != uid) without += (without.empty() ? "" : "|") + text;
            EXPECT_FALSE(game.Check(file, without).ok) << uid << " is not needed";
        }
        // Every piece lies inside the board, and each movable one starts away from its solution.
        for (const Solvane::LevelItem& it : m.c.level.items) {
            EXPECT_LE(std::fabs(it.world_x), kBoardHalfWidth) << it.uid;
            EXPECT_LE(std::fabs(it.world_y), kBoardHalfHeight) << it.uid;
            auto piece = pieces.find(it.uid);
            if (piece == pieces.end()) continue;
            std::string start = "p=" + Solvane::Game::Vector3ToString(it.world_x, it.world_y, 0) + ":";
            EXPECT_EQ(piece->second.find(start), std::string::npos) << it.uid << " starts where it is solved";
        }
    }
}

TEST(LevelGeneratorTest, TheSameSeedGivesTheSameLevelAndAnotherSeedAnother) {
    const levels::Recipe recipe = levels::RecipeFor("mirrors", 7, 11);
    std::optional<levels::Candidate> a = levels::Generate(recipe, 11), b = levels::Generate(recipe, 11);
    std::optional<levels::Candidate> c = levels::Generate(recipe, 12);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(levels::LevelFileText(a->level), levels::LevelFileText(b->level));
    EXPECT_EQ(a->solution, b->solution);
    EXPECT_NE(levels::NormalisedBoard(a->level), levels::NormalisedBoard(c->level));
    // The level file reads back to the same board.
    EXPECT_EQ(levels::NormalisedBoard(Solvane::ParseAnyLevelFile(levels::LevelFileText(a->level)).data),
              levels::NormalisedBoard(a->level));
}

TEST(LevelGeneratorTest, BoardsCompareByTheirPiecesNotTheirNames) {
    Solvane::LevelData a = Solvane::ParseAnyLevelFile(kBoard).data;
    Solvane::LevelData renamed = a;
    for (Solvane::LevelItem& it : renamed.items) it.uid = "x" + it.uid;
    std::swap(renamed.items[0], renamed.items[3]);
    Solvane::LevelData moved = a;
    moved.items[2].world_y += 0.25f;
    EXPECT_EQ(levels::NormalisedBoard(a), levels::NormalisedBoard(renamed));
    EXPECT_NE(levels::NormalisedBoard(a), levels::NormalisedBoard(moved));
}

TEST(SetRecipesTest, LaterLevelsOfASetAskForMoreAndUnknownKindsAreRefused) {
    for (const std::string& kind : levels::SetKinds()) {
        auto steps = [&](int index) {
            size_t n = 0;
            for (const levels::Route& r : levels::RecipeFor(kind, index, 1).routes) n += r.chain.size();
            return n;
        };
        EXPECT_LT(steps(0), steps(19)) << kind;
        EXPECT_LE(steps(0), steps(10)) << kind;
    }
    EXPECT_THROW(levels::RecipeFor("lasers", 0, 1), std::invalid_argument);
}

} // namespace
} // namespace leveltooltest
