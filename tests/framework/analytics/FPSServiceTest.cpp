// Frame statistics on a manual clock: buckets, the 5-second period figures, and the histograms
// handed to one record each.
#include "framework/analytics/FPSService.h"

#include "engine/core/Clock.h"
#include "engine/core/Time.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/ProfilingUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace Zantic::Zanlib;
using Json = nlohmann::ordered_json;

namespace {

// FPSService is driven frame by frame on a manual clock, so its figures can be checked as exact
// numbers. OnStart opens the first period, each Frame adds to it, and a frame that takes it past 5
// seconds closes it. GetData then returns the figures of the last closed period along with the
// histograms, which it empties, so every call to it affects what the next one sees. The clock, the
// game time source and the profiling sections are shared by the process, so SetUp and TearDown set
// them around each test.
class FPSServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = std::make_shared<engine::ManualClock>(0.0);
        engine::Time::InstallClock(clock_);
        ProfilingUtils::ResetForTests();
        fps_.ResetForTests();
        FPSService::SetGameTimeSource([this] { return gameTime_; });
    }
    // The game time source captures this fixture, so it must be taken out before the fixture is
    // destroyed.
    void TearDown() override {
        FPSService::SetGameTimeSource(nullptr);
        engine::Time::InstallClock(nullptr);
    }
    // One frame of `dt` seconds through the service.
    void Frame(float dt) {
        // The clock and the frame time move by the same dt before OnFrame runs, so the service
        // sees the new frame whichever of them it reads.
        clock_->Advance(dt);
        engine::Time::BeginFrame(dt);
        fps_.OnFrame();
    }
    static std::vector<std::string> Keys(const Json& j) {
        std::vector<std::string> keys;
        for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
        return keys;
    }

    std::shared_ptr<engine::ManualClock> clock_;
    FPSService fps_;
    double gameTime_ = 0;
};

TEST(FPSBucketTest, RatesRoundToTheNearestBucket) {
    struct Row { double fps; int64_t five; int64_t ten; };
    // 57.4 / 5 = 11.48 rounds to 11, bucket 55, while 57.4 / 10 = 5.74 rounds to 6, bucket 60.
    // Halves go up: 62.5 / 5 = 12.5 gives 13, bucket 65. A low rate such as 2.4 lands in bucket 0,
    // which is a real bucket.
    const Row rows[] = {{57.4, 55, 60}, {60.0, 60, 60}, {62.5, 65, 60}, {64.9, 65, 60}, {2.4, 0, 0}, {7.5, 10, 10}};
    for (const Row& r : rows) {
        EXPECT_EQ(FPSService::Bucket(r.fps, 5), r.five) << r.fps;
        EXPECT_EQ(FPSService::Bucket(r.fps, 10), r.ten) << r.fps;
    }
    // Rates that are zero, negative, infinite or not a number give no bucket at all, which differs
    // from bucket 0.
    for (double bad : {0.0, -3.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_EQ(FPSService::Bucket(bad, 5), std::nullopt) << bad;
}

TEST_F(FPSServiceTest, BeforeItsStartARecordHasOnlyNullHistograms) {
    Json data = fps_.GetData();
    EXPECT_EQ(Keys(data), (std::vector<std::string>{"framesH", "framesL"}));
    EXPECT_TRUE(data["framesH"].is_null());
}

// 1/64 s frames: the period closes on frame 321, 5.015625 s after the start.
TEST_F(FPSServiceTest, PeriodFiguresAfterFiveSeconds) {
    // Game time at the start is the baseline: 4.0 at the closing frame less 1.0 here gives the 3
    // game seconds expected below.
    gameTime_ = 1.0;
    fps_.OnStart();
    fps_.UpdateEnd(1.0f, 1.25f);
    fps_.UpdateEnd(1.0f, 1.25f);
    fps_.UpdateEnd(1.0f, 2.5f); // a second or more: not counted
    fps_.LateUpdateEnd(2.0f, 2.125f);
    fps_.PreRenderEnd(2.0f, 2.0625f);
    fps_.PostRenderEnd(2.0f, 2.03125f);
    fps_.FrameEnd(2.0f, 2.5f);
    // 1/64 is exact in binary, so 320 frames add up to exactly 5 s with no rounding error, and the
    // period needs more than that to close.
    for (int i = 0; i < 320; ++i) Frame(1.0f / 64.0f);
    EXPECT_EQ(Keys(fps_.GetData()), (std::vector<std::string>{"framesH", "framesL"})); // exactly 5 s: not yet
    // Game time is set before the closing frame because that frame fixes the period's figures.
    gameTime_ = 4.0;
    Frame(1.0f / 64.0f);
    Json d = fps_.GetData();
    EXPECT_EQ(Keys(d), (std::vector<std::string>{
                           "fps_avg", "fps_duration", "last_period_fps", "last_period_seconds", "total_frames",
                           "total_seconds", "total_game_seconds", "cumulative_update_time",
                           "cumulative_late_update_time", "cumulative_pre_render_time",
                           "cumulative_post_render_time", "cumulative_frame_end_time", "framesH", "framesL"}));
    EXPECT_EQ(d["fps_avg"], 64);
    // This is the nominal period length; last_period_seconds is the measured one, 321 / 64 =
    // 5.015625.
    EXPECT_EQ(d["fps_duration"].get<float>(), 5.0f);
    EXPECT_EQ(d["last_period_fps"].get<float>(), 64.0f);
    EXPECT_EQ(d["last_period_seconds"].get<float>(), 5.015625f);
    EXPECT_EQ(d["total_frames"], 321);
    EXPECT_EQ(d["total_seconds"].get<float>(), 5.015625f);
    EXPECT_EQ(d["total_game_seconds"].get<float>(), 3.0f);
    // 0.25 + 0.25; the third call lasted 1.5 s and is left out.
    EXPECT_DOUBLE_EQ(d["cumulative_update_time"].get<double>(), 0.5);
    EXPECT_DOUBLE_EQ(d["cumulative_late_update_time"].get<double>(), 0.125);
    EXPECT_DOUBLE_EQ(d["cumulative_pre_render_time"].get<double>(), 0.0625);
    EXPECT_DOUBLE_EQ(d["cumulative_post_render_time"].get<double>(), 0.03125);
    EXPECT_DOUBLE_EQ(d["cumulative_frame_end_time"].get<double>(), 0.5);
    EXPECT_EQ(d["framesH"], (Json{{"total", 1}, {"65", 1}})); // 64 fps: the earlier frames went to the records before

    // The next period counts from the frame that closed the last one.
    for (int i = 0; i < 320; ++i) Frame(1.0f / 64.0f);
    // 320 frames again make exactly 5 s, and this longer one closes the period at 5.03125 s. The
    // total becomes 321 + 321 = 642 frames, and 321 / 5.03125 = 63.8 still rounds to 64.
    Frame(1.0f / 32.0f);
    Json next = fps_.GetData();
    EXPECT_EQ(next["total_frames"], 642);
    EXPECT_EQ(next["fps_avg"], 64);
    EXPECT_EQ(next["last_period_seconds"].get<float>(), 5.03125f);
}

TEST_F(FPSServiceTest, RecordsShareThePeriodButEachFrameGoesToOneHistogram) {
    fps_.OnStart();
    // The period closes on frame 321, which leaves 9 frames in the next one, far from closing
    // during the rest of the test.
    for (int i = 0; i < 330; ++i) Frame(1.0f / 64.0f); // past the first period
    (void)fps_.GetData();
    Frame(1.0f / 60.0f);
    Frame(1.0f / 60.0f);
    Frame(1.0f / 30.0f);
    Frame(1.0f / 57.4f);
    Json first = fps_.GetData();
    // Buckets stand in the order in which their first frame came, not sorted by rate.
    EXPECT_EQ(Keys(first["framesH"]), (std::vector<std::string>{"total", "60", "30", "55"}));
    EXPECT_EQ(first["framesH"], (Json{{"total", 4}, {"60", 2}, {"30", 1}, {"55", 1}}));
    // The 57.4 fps frame falls in 55 in the fine histogram but in 60 in the coarse one, hence
    // three there.
    EXPECT_EQ(first["framesL"], (Json{{"total", 4}, {"60", 3}, {"30", 1}}));
    Frame(1.0f / 30.0f);
    Frame(0.0f); // no frame rate: counted as a frame, in no bucket
    Json second = fps_.GetData();
    // Two frames ran but the total is 1: it counts only frames that found a bucket.
    EXPECT_EQ(second["framesH"], (Json{{"total", 1}, {"30", 1}}));
    EXPECT_EQ(first["total_frames"], second["total_frames"]);
    EXPECT_EQ(first["last_period_seconds"], second["last_period_seconds"]);
    // With no frame since the last record the histogram is an empty one with total 0, not the null
    // seen before the start.
    EXPECT_EQ(fps_.GetData()["framesL"], (Json{{"total", 0}}));
}

TEST_F(FPSServiceTest, EachFrameMarksTheOpenProfilingSections) {
    AsyncUtils::InitOnMainThread();
    fps_.OnStart();
    Frame(0.016f);
    {
        // The local variable keeps the section open until the block ends, so its figures are read
        // after the closing brace.
        auto section = ProfilingUtils::ProfileSection("Fps.Span");
        Frame(0.030f);
        Frame(0.016f);
        Frame(0.016f);
    }
    auto d = ProfilingUtils::GetAccumSection("Fps.Span");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->inner_frames, 2);
    // Three frames run inside the section but two are counted: 30 + 16 = 46 ms, with 30 the
    // longest.
    EXPECT_EQ(d->total_inner_dur_ms, 46);
    EXPECT_EQ(d->longest_inner_frame_ms, 30);
    AsyncUtils::ResetForTests();
}

} // namespace
