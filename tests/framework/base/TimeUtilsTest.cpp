// Tests of TimeUtils: the start time, monotonic elapsed time, and the duration text.
#include "framework/base/TimeUtils.h"

#include "engine/core/Clock.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

using namespace Zantic::Zanlib;

namespace {

// Tests the time helpers on a hand-driven clock with two readings, elapsed seconds and Unix
// milliseconds. Advance moves both, while SetUnixMs changes just the Unix one, which reveals the
// reading a helper uses. The installed clock and the stored start time are process-wide, so SetUp
// renews both and TearDown removes the clock. The date test uses no clock and sets the time zone
// instead.
class TimeUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = std::make_shared<engine::ManualClock>(0.0, 1'700'000'000'000);
        engine::Time::InstallClock(clock_);
        TimeUtils::ResetForTests();
    }
    void TearDown() override { engine::Time::InstallClock(nullptr); }
    std::shared_ptr<engine::ManualClock> clock_;
};

TEST_F(TimeUtilsTest, StartTimeIsTheWallClockAtStartUpAndIsFixedOnce) {
    // -1 stands for a start time that has not been fixed yet.
    EXPECT_EQ(TimeUtils::StartUnixTimeMs(), -1);
    clock_->Advance(2.5); // the app has run 2.5 s before the framework starts
    // The wall clock now reads 1'700'000'002'500; taking off the 2.5 s already run gives the start
    // time expected below.
    TimeUtils::InitOnMainThread();
    EXPECT_EQ(TimeUtils::StartUnixTimeMs(), 1'700'000'000'000);
    clock_->Advance(10.0);
    TimeUtils::InitOnMainThread();
    EXPECT_EQ(TimeUtils::StartUnixTimeMs(), 1'700'000'000'000);
    EXPECT_EQ(TimeUtils::UnixTimeMs(), 1'700'000'012'500);
    // 2.5 s before the first initialisation plus 10 s after it: elapsed time counts from the start
    // of the app, not from that call.
    EXPECT_EQ(TimeUtils::RealtimeSinceStartupMs(), 12'500);
    EXPECT_FLOAT_EQ(TimeUtils::RealtimeSinceStartup(), 12.5f);
}

TEST_F(TimeUtilsTest, ElapsedTimeIgnoresTheUserSettingTheClockBack) {
    TimeUtils::InitOnMainThread();
    clock_->Advance(5.0);
    clock_->SetUnixMs(1'600'000'000'000); // a day-long jump backwards
    EXPECT_FLOAT_EQ(TimeUtils::RealtimeSinceStartup(), 5.0f);
    EXPECT_EQ(TimeUtils::RealtimeSinceStartupMs(), 5000);
    EXPECT_EQ(TimeUtils::UnixTimeMs(), 1'600'000'000'000) << "Unix stamps still read the wall clock";
}

TEST_F(TimeUtilsTest, RealtimeMsWrapsAt32Bits) {
    clock_->Advance(3'000'000.0); // 3e9 ms, past the 32-bit range
    // 3'000'000'000 - 4'294'967'296 = -1'294'967'296, so callers must expect negative values after
    // a long run.
    EXPECT_EQ(TimeUtils::RealtimeSinceStartupMs(), static_cast<int32_t>(3'000'000'000LL - 4'294'967'296LL));
}

struct NiceCase { float sec; const char* text; };
class NiceTimeSpan : public ::testing::TestWithParam<NiceCase> {};
TEST_P(NiceTimeSpan, Formats) {
    EXPECT_EQ(TimeUtils::SecondsToNiceTimeSpanString(GetParam().sec), GetParam().text);
}
// The unit is chosen before the seconds are rounded, and rounding does not carry: 119.7 is 1
// minute and 59.7 s, shown as 60s. From one hour on, seconds are left out.
INSTANTIATE_TEST_SUITE_P(Cases, NiceTimeSpan, ::testing::Values(
    NiceCase{59.0f, "59s"}, NiceCase{0.5f, "1s"}, NiceCase{150.0f, "2m 30s"}, NiceCase{5400.0f, "1h 30m"},
    NiceCase{59.6f, "60s"}, NiceCase{119.7f, "1m 60s"}, NiceCase{3599.9f, "59m 60s"}, NiceCase{3600.0f, "1h 0m"}));

TEST(TimeUtilsDate, EpochInLocalTime) {
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    setenv("TZ", "UTC+2", 1); // POSIX form: two hours behind UTC
    // Makes the C library take up the changed TZ value.
    tzset();
    LocalDateTime d = TimeUtils::UnixTimeMsToDateTime(0);
    EXPECT_EQ(d.year, 1969);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 31);
    EXPECT_EQ(d.hour, 22);
    // One millisecond before the epoch has to round down, to second 59 and millisecond 999;
    // cutting toward zero would leave a negative millisecond part.
    LocalDateTime m = TimeUtils::UnixTimeMsToDateTime(-1);
    EXPECT_EQ(m.millisecond, 999);
    EXPECT_EQ(m.second, 59);
    if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
}

} // namespace
