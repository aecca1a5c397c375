// Profiling sections: frames and slow-frame counters on a manual clock, nesting, restarts,
// worker threads, wrong-thread ends, the console summaries and the thread-pool runs.
#include "framework/base/ProfilingUtils.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/DebugX.h"
#include "framework/base/TimeUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Zantic::Zanlib;

namespace {

// Runs profiling sections on a clock that moves only when a test moves it, so durations can be
// compared exactly. A test opens a section with ProfileSection, advances the clock or calls Frame,
// and lets the section's scope end, which files its figures under its name. GetAccumSection then
// reads the running totals, while FlushSections hands over what has gathered since the last flush.
// The profiler, logger, clock and scheduler are shared by the whole process, so SetUp and TearDown
// reset them around each test.
class ProfilingTest : public ::testing::Test {
protected:
    // The manual clock goes in before TimeUtils starts, so start times are measured on it.
    // InitOnMainThread must run before a test opens a section, or that section would do nothing.
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::Scheduler::Main().Reset();
        clock_ = std::make_shared<engine::ManualClock>(0.0);
        engine::Time::InstallClock(clock_);
        DebugX::Reset();
        DebugXHooks hooks;
        // Worker threads can log too, hence the lock. The hook holds a pointer to this fixture and
        // must not be called after the fixture is gone.
        hooks.addLogRecord = [this](const std::string& line, const std::optional<std::string>& level) {
            std::lock_guard lock(linesMutex_);
            lines_.push_back(level.value_or("") + "|" + line);
        };
        DebugX::SetHooks(hooks);
        AsyncUtils::ResetForTests();
        TimeUtils::ResetForTests();
        TimeUtils::InitOnMainThread();
        AsyncUtils::InitOnMainThread();
        ProfilingUtils::ResetForTests();
    }
    void TearDown() override {
        ProfilingUtils::ResetForTests();
        DebugX::Reset();
        AsyncUtils::ResetForTests();
        engine::Scheduler::Main().Reset();
        engine::Time::InstallClock(nullptr);
        engine::Log::SetEchoToStderr(true);
    }
    // One frame lasting `ms`: the clock moves, the frame begins and is marked.
    void Frame(int ms) {
        // The clock must move before the mark, otherwise this frame's time would be charged to the
        // next one.
        clock_->Advance(ms / 1000.0);
        engine::Time::BeginFrame(static_cast<float>(ms) / 1000.0f);
        ProfilingUtils::MarkFrame();
    }
    SectionDescriptor Accum(const std::string& name) {
        // EXPECT is used because ASSERT cannot return from a function that has a result. A missing
        // section yields a default descriptor, and the test goes on.
        auto d = ProfilingUtils::GetAccumSection(name);
        EXPECT_TRUE(d.has_value()) << name;
        return d.value_or(SectionDescriptor{});
    }
    bool Logged(const std::string& needle) {
        std::lock_guard lock(linesMutex_);
        for (const auto& l : lines_)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }

    std::shared_ptr<engine::ManualClock> clock_;
    // Guards lines_, which the log hook may fill from a worker while a test reads it.
    std::mutex linesMutex_;
    std::vector<std::string> lines_; // "level|dated line"
};

// ---- Main thread ----------------------------------------------------------------------------

TEST_F(ProfilingTest, SectionWithinOneFrameSpansOneOuterFrameAndNoInnerFrame) {
    Frame(16);
    {
        auto s = ProfilingUtils::ProfileSection("Quick");
        clock_->Advance(0.004);
    }
    SectionDescriptor d = Accum("Quick");
    EXPECT_EQ(d.samples, 1);
    // The frame in which a section opens counts as an outer frame, even when no mark falls inside
    // the section.
    EXPECT_EQ(d.outer_frames, 1);
    EXPECT_EQ(d.total_outer_dur_ms, 4);
    EXPECT_EQ(d.inner_frames, 0);
    EXPECT_FALSE(d.is_multi_frame);
    EXPECT_TRUE(d.is_main_thread);
    EXPECT_EQ(ProfilingUtils::OpenMainThreadSectionCount(), 0u);
}

// An inner frame is counted at the mark after the one that measured it.
TEST_F(ProfilingTest, SlowFrameCountersFollowTheirThresholds) {
    // The limits are strict and the counters overlap. A 20 ms frame is exactly 50 fps and counts
    // nowhere; 34 ms is about 29 fps and counts below 50, 40 and 30; 101 ms counts in all five.
    struct Row { int ms; int counters; };
    const Row rows[] = {{20, 0}, {21, 1}, {26, 2}, {34, 3}, {51, 4}, {101, 5}};
    for (const Row& r : rows) {
        // Totals gather by name, so each row needs its own.
        const std::string name = "Slow" + std::to_string(r.ms);
        Frame(16);
        {
            auto s = ProfilingUtils::ProfileSection(name);
            Frame(r.ms);
            Frame(16);
        }
        SectionDescriptor d = Accum(name);
        EXPECT_EQ(d.inner_frames, 1) << r.ms;
        EXPECT_EQ(d.total_inner_dur_ms, r.ms);
        EXPECT_EQ(d.longest_inner_frame_ms, r.ms);
        // The frame it opened in plus the two marked inside it.
        EXPECT_EQ(d.outer_frames, 3);
        EXPECT_TRUE(d.is_multi_frame);
        const int sum = d.InnerFramesWithFpsBelow50 + d.InnerFramesWithFpsBelow40 + d.InnerFramesWithFpsBelow30 +
                        d.InnerFramesWithFpsBelow20 + d.InnerFramesWithFpsBelow10;
        EXPECT_EQ(sum, r.counters) << r.ms;
        EXPECT_EQ(d.InnerFramesWithFpsBelow10, r.ms > 100 ? 1 : 0);
    }
}

TEST_F(ProfilingTest, NestedSectionsEachCountTheFramesTheySpan) {
    Frame(16);
    {
        auto outer = ProfilingUtils::ProfileSection("Outer");
        {
            auto inner = ProfilingUtils::ProfileSection("Inner");
            Frame(30);
            Frame(10);
        }
        // Inner has closed and left the open list, while Outer stays on it and keeps counting.
        EXPECT_EQ(ProfilingUtils::OpenMainThreadSectionCount(), 1u);
        Frame(40);
        Frame(10);
    }
    SectionDescriptor in = Accum("Inner");
    // Inner spans its opening frame and two marks, 30 + 10 = 40 ms in all. Only the 30 ms frame is
    // an inner one, because the last frame has no later mark to count it.
    EXPECT_EQ(in.outer_frames, 3);
    EXPECT_EQ(in.inner_frames, 1);
    EXPECT_EQ(in.total_inner_dur_ms, 30);
    EXPECT_EQ(in.total_outer_dur_ms, 40);

    SectionDescriptor out = Accum("Outer");
    EXPECT_EQ(out.outer_frames, 5);
    EXPECT_EQ(out.total_outer_dur_ms, 90);
    EXPECT_EQ(out.inner_frames, 3); // 30, 10, 40
    EXPECT_EQ(out.total_inner_dur_ms, 80);
    EXPECT_EQ(out.longest_inner_frame_ms, 40);
    EXPECT_EQ(out.InnerFramesWithFpsBelow50, 2);
    EXPECT_EQ(out.InnerFramesWithFpsBelow40, 2);
    EXPECT_EQ(out.InnerFramesWithFpsBelow30, 1);
    EXPECT_EQ(out.InnerFramesWithFpsBelow20, 0);
    // 80 ms over 3 inner frames is 26.7, rounded to 27; 90 ms over 5 outer frames is 18.
    EXPECT_EQ(out.avg_inner_frame_dur(), 27);
    EXPECT_EQ(out.avg_outer_frame_dur(), 18);
    EXPECT_FLOAT_EQ(out.inner_fps_below_30(), 1.0f / 3.0f);

    std::vector<std::string> spans = ProfilingUtils::GetAccumMultiFrameMainThreadSpans();
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].rfind("[<b>33</b>fps] <b>Inner</b> (", 0), 0u) << spans[0]; // 30 ms average first
    // The 37 fps follows from the rounded average, 1000 / 27. One slow frame of three prints as
    // 33% and two as 67%.
    EXPECT_EQ(spans[1],
              "[<b>37</b>fps] <b>Outer</b> (<b>0</b>%<10fps, <b>0</b>%<20fps, <b>33</b>%<30fps, <b>67</b>%<40fps, "
              "<b>67</b>%<50fps, <b>90</b>ms = <b>5</b>fr * <b>18</b>ms, longest frame: <b>40</b>ms, "
              "<b>1</b> samples, <b>3</b> inner frames)");
}

// 20 ms frames; opened at 20 ms, the section is past its interval at 1040, 2060 and 3080 ms and
// ends at 3520 ms: three reports while open, a fourth at the end.
TEST_F(ProfilingTest, FlushIntervalReportsAndRestartsWhileOpen) {
    Frame(20);
    // Taken after the first frame, so it is the number of the frame in which the section opens.
    const int64_t startFrame = engine::Time::FrameCount();
    {
        auto s = ProfilingUtils::ProfileSection("Long", true, 1000);
        for (int k = 1; k <= 175; ++k) {
            Frame(20);
            // After 50 frames exactly 1000 ms have passed, which is not yet past the interval. The
            // 51st makes it 1020 ms and triggers the first report.
            if (k == 51) {
                auto flushed = ProfilingUtils::FlushSections();
                ASSERT_TRUE(flushed.has_value());
                const SectionDescriptor& first = flushed->at("Long");
                EXPECT_EQ(first.samples, 1);
                EXPECT_EQ(first.total_outer_dur_ms, 1020);
                // There were 51 marks plus the opening frame, but the frame of the restart is left
                // to the next part, so that no frame is counted twice.
                EXPECT_EQ(first.outer_frames, 51);
                EXPECT_EQ(first.inner_frames, 49); // frames 2..50 of the section
            }
        }
        // The flush at k == 51 did not clear the running totals, so all three reports are still
        // here.
        EXPECT_EQ(Accum("Long").samples, 3);
        // Each restart moves the start time forward; the last one was at 3080 ms.
        EXPECT_EQ(s.Profiler()->StartUnixTimeMs - TimeUtils::StartUnixTimeMs(), 3080);
    }
    SectionDescriptor d = Accum("Long");
    EXPECT_EQ(d.samples, 4);
    // Three parts of 1020 ms and a last one of 440 ms, from 3080 to 3520.
    EXPECT_EQ(d.total_outer_dur_ms, 3500);
    EXPECT_EQ(d.outer_frames, engine::Time::FrameCount() - startFrame + 1);
    auto rest = ProfilingUtils::FlushSections();
    ASSERT_TRUE(rest.has_value());
    EXPECT_EQ(rest->at("Long").samples, 3); // the two later restarts and the end
    // With nothing new to hand over, a flush returns an empty optional rather than an empty map.
    EXPECT_FALSE(ProfilingUtils::FlushSections().has_value());
}

// ---- Threads --------------------------------------------------------------------------------

TEST_F(ProfilingTest, WorkerSectionsAreNamedApartAndNeverSeeFrames) {
    Frame(16);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([] {
            for (int i = 0; i < 100; ++i) {
                // Only the first round of each thread asks for a flush interval. A worker section
                // cannot have one, so this leads to the warning checked below.
                auto outer = ProfilingUtils::ProfileSection("Work", true, i == 0 ? 500 : 0);
                auto inner = ProfilingUtils::ProfileSection("Work.Step");
            }
        });
    }
    for (int i = 0; i < 5; ++i) Frame(40); // marks while the workers run touch only main sections
    // The totals are complete only once all four threads have ended: 4 threads times 100 rounds
    // gives 400 samples.
    for (auto& w : workers) w.join();

    // Worker sections are filed with ".wf" added to the name, so the plain name stays unused.
    EXPECT_FALSE(ProfilingUtils::GetAccumSection("Work").has_value());
    SectionDescriptor d = Accum("Work.wf");
    EXPECT_EQ(d.samples, 400);
    EXPECT_EQ(d.outer_frames, 400);
    EXPECT_EQ(d.inner_frames, 0);
    EXPECT_FALSE(d.is_main_thread);
    EXPECT_FALSE(d.is_multi_frame);
    EXPECT_EQ(Accum("Work.Step.wf").samples, 400);
    EXPECT_TRUE(Logged("warn|") && Logged("Unable to set flushIntervalMs in a worker-tread profiler"));
    auto flushed = ProfilingUtils::FlushSections();
    ASSERT_TRUE(flushed.has_value());
    EXPECT_EQ(flushed->at("Work.wf").samples, 400);
    EXPECT_EQ(ProfilingUtils::OpenMainThreadSectionCount(), 0u);
}

TEST_F(ProfilingTest, SectionEndedOnAnotherThreadIsDroppedAndLeavesTheOpenList) {
    // A section normally ends with its scope; the heap copy lets another thread end it. The count
    // of 1 below also shows that moving a section neither closes it nor opens a second one.
    auto s = std::make_unique<ProfilingUtils::Section>(ProfilingUtils::ProfileSection("Moved"));
    EXPECT_EQ(ProfilingUtils::OpenMainThreadSectionCount(), 1u);
    // The join makes sure the section has ended before the open list is read.
    std::thread([&] { s.reset(); }).join();
    EXPECT_EQ(ProfilingUtils::OpenMainThreadSectionCount(), 0u);
    EXPECT_TRUE(Logged("error|") && Logged("Section 'Moved' starts and ends on different threads, it will not be logged"));
    EXPECT_FALSE(ProfilingUtils::GetAccumSection("Moved").has_value());
    Frame(16); // must not touch the freed section
}

TEST_F(ProfilingTest, DisabledOrUnknownMainThreadGivesADoNothingSection) {
    EXPECT_TRUE(ProfilingUtils::ProfileSection("Off", false).IsDummy());
    // Forgets the main thread, so the profiler cannot tell which kind of section to open. The hook
    // is then installed again after DebugX::Reset so that the messages can still be read.
    AsyncUtils::ResetForTests();
    DebugX::Reset();
    DebugXHooks hooks;
    hooks.addLogRecord = [this](const std::string& line, const std::optional<std::string>& level) {
        std::lock_guard lock(linesMutex_);
        lines_.push_back(level.value_or("") + "|" + line);
    };
    DebugX::SetHooks(hooks);
    {
        // The failure is logged and not thrown, so the profiled code runs on with a section that
        // records nothing.
        auto s = ProfilingUtils::ProfileSection("Early");
        EXPECT_TRUE(s.IsDummy());
    }
    EXPECT_TRUE(Logged("Dependency 'MainThreadId' is not set"));
    EXPECT_TRUE(Logged("SpanDescriptor.ProfileSection() threw an error: AsyncUtils.InitOnMainThread() was never called"));
    EXPECT_FALSE(ProfilingUtils::GetAccumSection("Early").has_value());
    EXPECT_FALSE(ProfilingUtils::GetAccumSection("Off").has_value());
}

// ---- Summaries and thread-pool runs ---------------------------------------------------------

TEST_F(ProfilingTest, AccumulatedSummaryLinesByTotalTime) {
    Frame(16);
    // Three samples under one name add up to 100 ms and print with their average, 100 / 3 = 33. A
    // name with a single sample prints its total alone.
    for (int ms : {30, 30, 40}) {
        auto s = ProfilingUtils::ProfileSection("Thrice");
        clock_->Advance(ms / 1000.0);
    }
    {
        auto s = ProfilingUtils::ProfileSection("Once");
        clock_->Advance(0.150);
    }
    // Joined at once, so only one thread moves the clock at a time.
    std::thread([this] {
        auto s = ProfilingUtils::ProfileSection("Bg");
        clock_->Advance(0.120);
    }).join();
    // Sorted by total time, longest first, with main thread and worker sections in one list.
    EXPECT_EQ(ProfilingUtils::GetAccumSections(),
              (std::vector<std::string>{"[150ms] <b>Once</b>", "[120ms] <b>Bg.wf</b>", "[100ms / 3 = 33ms] <b>Thrice</b>"}));
}

TEST_F(ProfilingTest, ThreadPoolRunsOpenAnOuterAndAWorkerSection) {
    // The name is used twice: "Job" covers the whole run as seen from the main thread, and
    // "Job.Inner" covers the work on the pool thread, where it gains the ".wf" ending.
    auto task = AsyncUtils::RunOnThreadPool([] { return 7; }, true, std::string("Job"));
    // The bound turns a task that never completes into a failed assertion instead of a hang.
    for (int i = 0; i < 2000 && !task.IsCompleted(); ++i) {
        // Waits briefly for the worker to post its completion. RunFrame below then runs what was
        // posted on this thread, which lets the task finish.
        engine::Scheduler::Main().WaitForPosted(std::chrono::milliseconds(50));
        Frame(16);
        engine::FrameTime t;
        t.frame = static_cast<uint64_t>(engine::Time::FrameCount());
        engine::Scheduler::Main().RunFrame(t);
    }
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 7);
    SectionDescriptor outer = Accum("Job");
    EXPECT_TRUE(outer.is_main_thread);
    // The exact count depends on how long the worker takes. At least one frame is marked before
    // RunFrame can finish the task, so with the opening frame there are two or more.
    EXPECT_GE(outer.outer_frames, 2);
    EXPECT_EQ(Accum("Job.Inner.wf").samples, 1);
    EXPECT_EQ(ProfilingUtils::OpenMainThreadSectionCount(), 0u);
}

} // namespace
