// Tests of RangeQueue: batches peeked and removed from the front.
#include "framework/base/RangeQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Zantic::Zanlib::RangeQueue;

namespace {

TEST(RangeQueueTest, PeekLeavesItemsAndRemoveTakesThemFromTheFront) {
    RangeQueue<int> q;
    for (int i = 1; i <= 3; ++i) q.Enqueue(i);
    EXPECT_EQ(q.PeekRange(10), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(q.Count(), 3);
    q.Enqueue(4); // queued while the batch is being sent
    q.RemoveRange(2);
    EXPECT_EQ(q.PeekRange(10), (std::vector<int>{3, 4}));
    q.RemoveRange(10);
    EXPECT_EQ(q.Count(), 0);
    EXPECT_TRUE(q.PeekRange(0).empty());
}

TEST(RangeQueueTest, NegativeCountIsOutOfRange) {
    RangeQueue<int> q;
    q.Enqueue(1);
    EXPECT_THROW(q.PeekRange(-1), std::out_of_range);
    EXPECT_THROW(q.RemoveRange(-1), std::out_of_range);
    EXPECT_EQ(q.Count(), 1);
}

} // namespace
