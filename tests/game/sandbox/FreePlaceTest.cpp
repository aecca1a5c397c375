// Where the sandbox puts a new piece: the placement search on scripted and seeded draws.
#include "game/sandbox/FreePlace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sandboxtest {

using engine::Vec3;
using Solvane::ChooseFreePlace;
using Solvane::FreePlaceCost;
using Solvane::IntDraw;

// A draw that hands out a fixed list (x, y pairs), then zeros; it also checks the ranges asked for.
IntDraw Script(std::vector<int> values, int* calls) {
    auto list = std::make_shared<std::vector<int>>(std::move(values));
    return [list, calls](int lo, int hi) {
        const int n = (*calls)++;
        EXPECT_TRUE((lo == -20 && hi == 20 && n % 2 == 0) || (lo == -30 && hi == 30 && n % 2 == 1))
            << "draw " << n << " asked for [" << lo << ", " << hi << ")";
        return n < static_cast<int>(list->size()) ? (*list)[n] : 0;
    };
}

TEST(FreePlace, CostTable) {
    struct Case {
        Vec3 candidate;
        std::vector<Vec3> pieces;
        float cost;
    } cases[] = {
        {{10, 0, 0}, {{0, 0, 0}}, 10},            // exactly 10 away: only the distance from the origin
        {{0, 12, 0}, {{0, 0, 0}}, 12},            // farther than 10: the same
        {{9, 0, 0}, {{0, 0, 0}}, 9 + 1 * 20},      // one step short
        {{0, 0, 0}, {{0, 0, 0}}, 0 + 10 * 20},     // on a piece
        {{3, 4, 0}, {{3, 4, 5}}, 5 + 10 * 20},     // z of the pieces is not read
        {{10, 0, 0}, {{0, 0, 0}, {12, 0, 0}}, 10 + 8 * 20},  // the nearest piece counts
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FreePlaceCost(c.candidate, c.pieces), c.cost) << c.candidate.x << "," << c.candidate.y;
}

TEST(FreePlace, TheOnlyPieceStaysWhereItIs) {
    int calls = 0;
    EXPECT_FALSE(ChooseFreePlace({{1, 2, 0}}, Script({}, &calls), 1).has_value());
    EXPECT_FALSE(ChooseFreePlace({}, Script({}, &calls), 1).has_value());
    EXPECT_EQ(calls, 0);
}

TEST(FreePlace, ScriptedDrawsTable) {
    struct Case {
        const char* what;
        std::vector<Vec3> pieces;
        std::vector<int> draws;  // x, y pairs; the rest of the 20 candidates are (0, 0)
        Vec3 expected;
    } cases[] = {
        {"nearest free place to the centre", {{0, 0, 0}, {0, 0, 0}}, {15, 15, 10, 0, -3, 2, 0, -11}, {10, 0, 0}},
        {"equal costs: the first drawn wins", {{0, 0, 0}, {0, 0, 0}}, {0, 10, 10, 0, -10, 0}, {0, 10, 0}},
        {"a crowded centre pushes it out", {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}}, {10, 1, 0, 11, 5, 5}, {0, 11, 0}},
        {"all candidates on pieces: the cheapest still wins", {{0, 0, 0}, {1, 1, 0}}, {1, 1, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        int calls = 0;
        auto place = ChooseFreePlace(c.pieces, Script(c.draws, &calls), 1);
        ASSERT_TRUE(place) << c.what;
        EXPECT_EQ(calls, 40) << c.what << ": 20 candidates, x then y";
        EXPECT_FLOAT_EQ(place->x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(place->y, c.expected.y) << c.what;
        EXPECT_FLOAT_EQ(place->z, 0) << c.what;
    }
}

TEST(FreePlace, GridStepScalesPiecesAndResult) {
    // Pieces in world units are read in grid steps: a piece 1.7 world units away at step 0.17 is
    // 10 steps away, so that candidate pays nothing for it.
    int calls = 0;
    auto place = ChooseFreePlace({{0, 0, 0}, {1.7f, 0, 0}}, Script({0, 10, 0, 0}, &calls), 0.17f);
    ASSERT_TRUE(place);
    EXPECT_NEAR(place->x, 0, 1e-5);
    EXPECT_NEAR(place->y, 1.7f, 1e-5);
}

TEST(FreePlace, SeededDrawsRepeatAndStayInTheGrid) {
    const std::vector<Vec3> pieces{{0, 0, 0}, {0.5f, 0.5f, 0}};
    for (uint32_t seed : {1u, 20u, 12345u}) {
        auto a = ChooseFreePlace(pieces, Solvane::SeededDraw(seed), 1);
        auto b = ChooseFreePlace(pieces, Solvane::SeededDraw(seed), 1);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->x, b->x) << "seed " << seed;
        EXPECT_EQ(a->y, b->y) << "seed " << seed;
        EXPECT_GE(a->x, -20);
        EXPECT_LE(a->x, 19);
        EXPECT_GE(a->y, -30);
        EXPECT_LE(a->y, 29);
        EXPECT_EQ(a->x, std::floor(a->x)) << "grid places are whole steps";
    }
    // Over many draws the whole range is reached and the upper bounds never are.
    IntDraw draw = Solvane::SeededDraw(7);
    int lo = 0, hi = 0;
    for (int i = 0; i < 4000; ++i) {
        const int v = draw(-20, 20);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, -20);
    EXPECT_EQ(hi, 19);
}

} // namespace sandboxtest
