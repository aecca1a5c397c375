// Result: a value or the reason of a refusal, read the right way round.
#include "engine/core/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using engine::Refuse;
using engine::Result;

// Checks a type that holds either a value or a refusal reason, using two small functions that can
// return both: Halve with a value and Check without one. The tests read each outcome through the
// accessors, including the wrong one, which must end the process when asserts are on.
enum class Why { TooBig, Negative };

Result<int, Why> Halve(int n) {
    if (n < 0) return Refuse(Why::Negative);
    // 100 is still accepted and gives 50; 101 is the first value refused.
    if (n > 100) return Refuse(Why::TooBig);
    return n / 2;
}

Result<void, std::string> Check(bool ok) {
    if (!ok) return Refuse(std::string("not ok"));
    // An empty result of the void form means success.
    return {};
}

TEST(ResultTest, ValueOrReasonByCase) {
    struct Case {
        int in;
        bool ok;
        int value;
        Why why;
    };
    // The reason in an accepted row and the value in a refused row are placeholders that are not
    // compared.
    const Case cases[] = {{10, true, 5, Why::TooBig}, {0, true, 0, Why::TooBig}, {-1, false, 0, Why::Negative},
                          {101, false, 0, Why::TooBig}};
    for (const Case& c : cases) {
        const Result<int, Why> r = Halve(c.in);
        EXPECT_EQ(r.Ok(), c.ok) << c.in;
        EXPECT_EQ(static_cast<bool>(r), c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ(r.Value(), c.value) << c.in;
            EXPECT_EQ(*r, c.value) << c.in;
        } else {
            EXPECT_EQ(r.Error(), c.why) << c.in;
        }
        // -7 is not the half of any input here, so it can only be the fallback.
        EXPECT_EQ(r.ValueOr(-7), c.ok ? c.value : -7) << c.in;
    }
}

TEST(ResultTest, VoidResultCarriesOnlyTheReason) {
    EXPECT_TRUE(Check(true));
    const Result<void, std::string> refused = Check(false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Error(), "not ok");
}

TEST(ResultTest, MoveOnlyValuesLeaveAResultByMove) {
    Result<std::unique_ptr<int>, Why> made = std::make_unique<int>(4);
    ASSERT_TRUE(made);
    // A unique_ptr cannot be copied, so the result must be an rvalue for Value() to hand the
    // pointer over.
    std::unique_ptr<int> taken = std::move(made).Value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 4);
}

TEST(ResultTest, ReadingTheWrongSideIsAContractFailure) {
    if (!engine::kAssertsEnabled) GTEST_SKIP() << "contract checks are compiled out of this build";
    // This style runs the death test in a freshly started process rather than a bare fork, which
    // matters if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)Halve(-1).Value(), "the value of a refusal was read");
    EXPECT_DEATH((void)Halve(4).Error(), "the reason of a success was read");
    EXPECT_DEATH((void)Check(true).Error(), "the reason of a success was read");
}

} // namespace
