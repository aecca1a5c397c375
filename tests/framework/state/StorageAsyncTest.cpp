// Async object files: which thread serialises, reads and writes, completion on the main thread
// with frames pumped by the test, failures, call order of quick saves, and the profiled names.
#include "framework/state/StorageUtils.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/DebugX.h"
#include "framework/base/ProfilingUtils.h"
#include "framework/base/TimeUtils.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace Zantic::Zanlib;
using engine::Task;

namespace {

// Drives async object files end to end: an object becomes JSON, is written or read back, and its
// task completes once frames have run. There is no real main loop, so SetUp makes the test's
// thread the main thread and Pump plays the frames on a manual clock. Probe's to_json notes its
// thread here, which lets the tests tell inline work from worker work; the variable is atomic
// because a worker may write it. The scheduler, log and profiler are shared by the whole process,
// so SetUp and TearDown reset what one test could leave for the next.
std::atomic<int32_t> gSerialisedOn{-1};

// An object that notes which thread turned it into JSON.
struct Probe {
    int value = 0;
};
// nlohmann::json finds this function by its name and argument type, so it has to stay in Probe's
// namespace.
void to_json(nlohmann::json& j, const Probe& p) {
    gSerialisedOn = AsyncUtils::CurrentThreadId();
    j = nlohmann::json{{"value", p.value}};
}
// at() throws when "value" is absent, so a wrong object becomes an error and not a Probe holding
// 0.
void from_json(const nlohmann::json& j, Probe& p) { p.value = j.at("value").get<int>(); }

class StorageAsyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::Scheduler::Main().Reset();
        clock_ = std::make_shared<engine::ManualClock>(0.0);
        engine::Time::InstallClock(clock_);
        DebugX::Reset();
        AsyncUtils::ResetForTests();
        TimeUtils::ResetForTests();
        // The resets come before these calls so that they cannot undo them. Both must run on the
        // thread that later pumps the frames.
        TimeUtils::InitOnMainThread();
        AsyncUtils::InitOnMainThread();
        ProfilingUtils::ResetForTests();
        StorageUtils::SetDataPath(dir_.Path());
        errorListener_ = engine::Log::AddListener([this](const std::string& m, const std::string&, engine::LogType t) {
            // Errors may be logged from a worker, so the list is filled under the mutex.
            std::lock_guard lock(errorsMutex_);
            if (t == engine::LogType::Error) errors_.push_back(m);
        });
    }
    void TearDown() override {
        // The listener holds this fixture's pointer, so it has to go before the fixture does.
        engine::Log::RemoveListener(errorListener_);
        ProfilingUtils::ResetForTests();
        AsyncUtils::ResetForTests();
        engine::Scheduler::Main().Reset();
        engine::Time::InstallClock(nullptr);
        engine::Log::SetEchoToStderr(true);
    }
    // Runs frames (16 ms each) until `task` completes; the number of frames it took.
    template <typename T> int Pump(const Task<T>& task) {
        int frames = 0;
        // The bound keeps a task that never completes from hanging the run: after 2000 frames the
        // loop ends and the check below it fails.
        while (!task.IsCompleted() && frames < 2000) {
            // The manual clock takes no real time, so this wait gives workers a chance to finish.
            // Without it the loop could use up its 2000 frames before the file work was done.
            engine::Scheduler::Main().WaitForPosted(std::chrono::milliseconds(50));
            // The same 16 ms step goes to the clock, to Time and to the frame record, to keep them
            // together. After 10 frames the clock and both record totals have moved by 0.16 s.
            clock_->Advance(0.016);
            engine::Time::BeginFrame(0.016f);
            time_.frame += 1;
            time_.realTime += 0.016;
            time_.scaledTime += 0.016;
            engine::Scheduler::Main().RunFrame(time_);
            ++frames;
        }
        EXPECT_TRUE(task.IsCompleted());
        return frames;
    }
    std::string FileText(const std::string& file) {
        std::ifstream in(dir_ / file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testsupport::TempDir dir_;
    std::shared_ptr<engine::ManualClock> clock_;
    engine::FrameTime time_;
    int errorListener_ = 0;
    std::mutex errorsMutex_;
    std::vector<std::string> errors_; // error lines; read once the tasks are done
};

using IntMap = std::map<std::string, int>;

// ---- Round trips and threads ----------------------------------------------------------------

TEST_F(StorageAsyncTest, SaveThenLoadRoundTripsCompactOrIndented) {
    const IntMap m{{"a", 1}, {"b", 2}};
    for (bool prettify : {false, true}) {
        Task<void> save = StorageUtils::SaveObject(m, "dir/obj", prettify, true);
        EXPECT_FALSE(save.IsCompleted()); // the write is on a worker; completion needs a frame
        EXPECT_GE(Pump(save), 1);
        save.Result();
        // The slash in "dir/obj" becomes an underscore, so the file lies in the data folder itself
        // and not in a subfolder.
        const std::string text = FileText("dir_obj.json");
        EXPECT_EQ(text.find('\n') != std::string::npos, prettify) << text;
        for (bool worker : {false, true}) {
            Task<IntMap> load = StorageUtils::LoadObject<IntMap>("dir/obj", {}, worker);
            Pump(load);
            EXPECT_EQ(load.Result(), m);
        }
    }
}

TEST_F(StorageAsyncTest, MissingFileGivesTheDefaultAndNoError) {
    // The default has an entry so that an empty map could not pass for it.
    const IntMap def{{"d", 9}};
    Task<IntMap> load = StorageUtils::LoadObject<IntMap>("missing", def, true);
    Pump(load);
    EXPECT_EQ(load.Result(), def);
    Task<std::optional<std::string>> text = StorageUtils::LoadStringAsync("missing");
    Pump(text);
    // Read as plain text, a missing file gives nullopt.
    EXPECT_EQ(text.Result(), std::nullopt);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(StorageAsyncTest, SaveObjectSerialisesOnTheCallingThreadAndResumesOnTheMainThread) {
    const int32_t mainId = AsyncUtils::CurrentThreadId();
    gSerialisedOn = -1;
    bool resumedOnMain = false;
    // The coroutine reaches its captures through the lambda object, so flow must stay alive until
    // the task completes. Calling a temporary lambda would leave them dangling.
    auto flow = [&]() -> Task<void> {
        co_await StorageUtils::SaveObject(Probe{5}, "probe", false, /*useWorkerThread*/ true);
        resumedOnMain = AsyncUtils::IsMainThread();
    };
    // The call runs the coroutine up to its first suspension, so the object is already JSON when
    // flow returns, even though a worker was asked for.
    Task<void> t = flow();
    EXPECT_EQ(gSerialisedOn.load(), mainId); // before any frame ran
    Pump(t);
    t.Result();
    EXPECT_TRUE(resumedOnMain);
    EXPECT_EQ(FileText("probe.json"), "{\"value\":5}");
}

TEST_F(StorageAsyncTest, SerializeObjectAsyncOnAWorkerWritesACopy) {
    const int32_t mainId = AsyncUtils::CurrentThreadId();
    Probe p{1};
    gSerialisedOn = -1;
    // The worker gets a copy made during the call, so setting p.value to 2 afterwards cannot reach
    // the text, which keeps the 1.
    Task<std::string> text = JsonUtils::SerializeObjectAsync(p, "probe", Formatting::None, true);
    p.value = 2; // the caller goes on using its object
    Pump(text);
    EXPECT_EQ(text.Result(), "{\"value\":1}");
    EXPECT_NE(gSerialisedOn.load(), mainId);

    Task<std::string> inlineText = JsonUtils::SerializeObjectAsync(p, "probe", Formatting::Indented, false);
    ASSERT_TRUE(inlineText.IsCompleted()); // no worker: done on return
    EXPECT_EQ(inlineText.Result(), "{\n  \"value\": 2\n}");
    Task<Probe> parsed = JsonUtils::DeserializeObjectAsync<Probe>("{\"value\":7}", "probe", true);
    Pump(parsed);
    EXPECT_EQ(parsed.Result().value, 7);
}

// ---- Failures -------------------------------------------------------------------------------

TEST_F(StorageAsyncTest, TornFileIsReportedAndReadAsTheDefault) {
    for (const char* torn : {"", "{\"a\":1,\"b", "[1,2]"}) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load starts. The array is valid JSON but the wrong shape for a map, and it counts as
        // unreadable too.
        std::ofstream(dir_ / "obj.json", std::ios::binary) << torn;
        errors_.clear();
        Task<IntMap> load = StorageUtils::LoadObject<IntMap>("obj", IntMap{{"d", 0}}, true);
        Pump(load);
        EXPECT_EQ(load.Result(), (IntMap{{"d", 0}})) << torn;
        ASSERT_EQ(errors_.size(), 1u) << torn;
        EXPECT_NE(errors_[0].find("Object file 'obj' is unreadable"), std::string::npos);
    }
}

TEST_F(StorageAsyncTest, ReadAndWriteFailuresFaultTheTaskAfterTheSectionCloses) {
    std::filesystem::create_directory(dir_ / "adir.json"); // exists, cannot be read as a file
    Task<IntMap> load = StorageUtils::LoadObject<IntMap>("adir", {}, false);
    Pump(load);
    // Unlike a missing or torn file, a read that fails outright is not replaced by the default:
    // the task faults and Result throws.
    EXPECT_TRUE(load.IsFaulted());
    EXPECT_THROW(load.Result(), std::runtime_error);

    StorageUtils::SetDataPath(dir_ / "plainfile");
    std::ofstream(dir_ / "plainfile") << "x"; // the data folder is a file: nothing can be written
    Task<void> save = StorageUtils::SaveObject(IntMap{{"a", 1}}, "obj");
    Pump(save);
    EXPECT_TRUE(save.IsFaulted());
    EXPECT_THROW(save.Result(), std::runtime_error);
    // A step that throws must still close its timed section; one left open would be counted here.
    EXPECT_EQ(ProfilingUtils::OpenMainThreadSectionCount(), 0u);

    // The error for an empty name arrives through the task. The call itself must not throw, since
    // it stands outside EXPECT_THROW.
    Task<void> badName = StorageUtils::SaveObject(IntMap{}, "");
    Pump(badName);
    EXPECT_THROW(badName.Result(), std::invalid_argument);
}

// Many writes of one name race on the pool; the file must end with the last call's text.
TEST_F(StorageAsyncTest, QuickSavesOfOneNameLeaveTheLastCallsText) {
    for (int round = 0; round < 3; ++round) {
        std::vector<Task<void>> saves;
        // All 21 saves are started before one is pumped, so their writes can overlap. The values
        // differ by round (round 2 ends at 220), so text left by an earlier round cannot pass.
        for (int i = 0; i <= 20; ++i) saves.push_back(StorageUtils::SaveObject(IntMap{{"v", round * 100 + i}}, "race"));
        for (auto& s : saves) Pump(s);
        EXPECT_EQ(StorageUtils::LoadObjectSync<IntMap>("race", {}), (IntMap{{"v", round * 100 + 20}}));
    }
    // A sync save after async ones wins over any of them still queued.
    Task<void> late = StorageUtils::SaveObject(IntMap{{"v", 1}}, "race");
    // The earlier save may still be queued when this one returns. It must then leave the file
    // alone, or the older 1 would replace the 2.
    StorageUtils::SaveObjectSync(IntMap{{"v", 2}}, "race");
    Pump(late);
    // Being overtaken is not a failure, so this must not throw.
    late.Result();
    EXPECT_EQ(StorageUtils::LoadObjectSync<IntMap>("race", {}), (IntMap{{"v", 2}}));
}

// ---- Profiled names -------------------------------------------------------------------------

TEST_F(StorageAsyncTest, EachStepIsTimedUnderItsName) {
    Task<void> save = StorageUtils::SaveObject(IntMap{{"a", 1}}, "obj");
    Pump(save);
    Task<IntMap> load = StorageUtils::LoadObject<IntMap>("obj", {}, true);
    Pump(load);
    // The text comes first and the name second. Both are strings, so swapped arguments would still
    // compile.
    StorageUtils::SaveStringSync("{}", "s");
    (void)StorageUtils::LoadStringSync("s");
    // Names are matched whole, so renaming a timed step breaks its entry here. Those ending in
    // ".wf" come from the load, which asked for a worker.
    for (const char* name : {"JsonUtils.SerializeObjectAsync.obj", "JsonUtils.SerializeObject.obj.Sync",
                             "StorageUtils.LoadStringAsync.ReadFile.obj.Sync", "JsonUtils.DeserializeObjectAsync.obj",
                             "JsonUtils.DeserializeObjectAsync.obj.Inner.wf", "JsonUtils.DeserializeObject.obj.Sync.wf",
                             "StorageUtils.SaveStringSync.WriteFile.s.Sync", "StorageUtils.LoadStringSync.ReadFile.s.Sync"})
        EXPECT_TRUE(ProfilingUtils::GetAccumSection(name).has_value()) << name;
    auto read = ProfilingUtils::GetAccumSection("StorageUtils.LoadStringAsync.ReadFile.obj.Sync");
    // Stops the test if the section is absent, because the lines below dereference it.
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->is_main_thread);
    EXPECT_TRUE(read->is_multi_frame); // opened on the main thread, closed frames later
}

} // namespace
