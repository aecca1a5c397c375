// The lit-objects list's search and insertion: the same answers as the standard search and a set.
#include "game/board/SortedIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

using namespace Solvane;

// Every length up to 40 (odd and even halves, one and none), every key below, between, on and
// above the entries, repeated steps of 1 and 2 (so neighbours differ by one).
TEST(SortedIds, LowerBoundIsTheStandardOne) {
    for (size_t n = 0; n <= 40; ++n)
        for (uint64_t step : {1u, 2u}) {
            std::vector<uint64_t> ids;
            for (size_t i = 0; i < n; ++i) ids.push_back(10 + step * i);
            for (uint64_t key = 0; key < 10 + step * n + 3; ++key)
                ASSERT_EQ(LowerBoundOf(ids, key), size_t(std::lower_bound(ids.begin(), ids.end(), key) - ids.begin()))
                    << "length " << n << " step " << step << " key " << key;
        }
    // The extremes of the id range.
    const std::vector<uint64_t> ends{0, 1, UINT64_MAX - 1, UINT64_MAX};
    for (uint64_t key : ends) EXPECT_EQ(LowerBoundOf(ends, key), size_t(std::lower_bound(ends.begin(), ends.end(), key) - ends.begin()));
}

// Random inserts with many repeats: true exactly for ids not seen before, and the list is the
// set's contents in order.
TEST(SortedIds, InsertKeepsASortedSet) {
    std::mt19937_64 rng(5);
    std::vector<uint64_t> ids;
    std::set<uint64_t> seen;
    for (int i = 0; i < 3000; ++i) {
        const uint64_t id = rng() % 200 + (i % 7 == 0 ? UINT64_MAX - 300 : 0);
        ASSERT_EQ(InsertSorted(ids, id), seen.insert(id).second) << "insert " << i;
    }
    EXPECT_EQ(ids, std::vector<uint64_t>(seen.begin(), seen.end()));
}
