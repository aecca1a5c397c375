// PersistedObject: loading on a worker, waiting for it, saves after modifications from several
// threads, a failed load, a second load and Clear.
#include "framework/state/PersistedObject.h"

#include "engine/core/Log.h"
#include "framework/base/DebugX.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <thread>
#include <vector>

using namespace Zantic::Zanlib;

namespace {

using Counts = std::map<std::string, int>;

// The tests follow a persisted map from its file through a load on a worker thread to reads,
// modifications and saves. StartLoad must come once before the value is used; readers then block
// until the load has ended, whether it succeeded or not. Saves run in the background, so a test
// waits for them before it looks at the file or ends.
class PersistedObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        DebugX::Reset();
        StorageUtils::SetDataPath(dir_.Path());
    }
    void TearDown() override { engine::Log::SetEchoToStderr(true); }
    testsupport::TempDir dir_;
};

TEST_F(PersistedObjectTest, ReadersWaitForTheLoadAndSeeTheFilesValue) {
    // The file says 7 and the callback below says 0, so the value read shows which of the two won.
    StorageUtils::SaveObjectSync(Counts{{"wins", 7}}, "stats");
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    PersistedObject<Counts> obj("stats", [gate] {
        gate.wait(); // holds the load on its worker until the test lets it go
        return Counts{{"wins", 0}};
    });
    obj.StartLoad();
    std::future<Counts> read = std::async(std::launch::async, [&] { return obj.UnsafeReadOnlyValue(); });
    // The gate is still closed, so this holds whether or not the reader thread has already
    // started.
    EXPECT_FALSE(obj.IsLoadComplete());
    release.set_value();
    EXPECT_EQ(read.get(), (Counts{{"wins", 7}}));
    EXPECT_TRUE(obj.IsLoadComplete());

    try {
        obj.StartLoad();
        FAIL() << "a second load must throw";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Load of PersistedObject 'stats' as already started once");
    }
    // The refused second load leaves the loaded value as it was.
    EXPECT_EQ(obj.UnsafeReadOnlyValue(), (Counts{{"wins", 7}}));
}

TEST_F(PersistedObjectTest, ModificationsFromManyThreadsAllReachTheFile) {
    {
        PersistedObject<Counts> obj("counter", [] { return Counts{{"n", 0}}; });
        obj.StartLoad();
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t)
            writers.emplace_back([&] {
                // Four threads with 25 steps each make 100. An increment lost between reading and
                // writing back would give less.
                for (int i = 0; i < 25; ++i) obj.ModifyValue([](Counts& c) { c["n"] += 1; });
            });
        for (auto& w : writers) w.join();
        // Without this wait the last save could still be running when the file is read below.
        obj.WaitForPendingSaves();
        EXPECT_EQ(obj.UnsafeReadOnlyValue().at("n"), 100);
    }
    EXPECT_EQ(StorageUtils::LoadObjectSync<Counts>("counter", {}), (Counts{{"n", 100}}));
    PersistedObject<Counts> again("counter", [] { return Counts{}; });
    again.StartLoad();
    EXPECT_EQ(again.UnsafeReadOnlyValue().at("n"), 100);
}

TEST_F(PersistedObjectTest, FailedLoadLeavesTheValueEmptyAndReleasesWaiters) {
    // A directory under the file's name passes an existence check but fails when it is read as a
    // file.
    std::filesystem::create_directory(dir_ / "broken.json"); // exists, cannot be read
    PersistedObject<Counts> obj("broken", [] { return Counts{{"n", 1}}; });
    obj.StartLoad();
    // After a failed load the value is an empty map, not the callback's n = 1.
    EXPECT_TRUE(obj.UnsafeReadOnlyValue().empty());
    EXPECT_TRUE(obj.IsLoadComplete());
    obj.ModifyValue([](Counts& c) { c["n"] = 5; }); // the save fails too: reported, not thrown
    obj.WaitForPendingSaves();
    EXPECT_EQ(obj.UnsafeReadOnlyValue().at("n"), 5);
}

TEST_F(PersistedObjectTest, ClearDeletesTheFileAndStartsAfresh) {
    StorageUtils::SaveObjectSync(Counts{{"n", 3}}, "c");
    PersistedObject<Counts> obj("c", [] { return Counts{{"n", 0}}; });
    obj.StartLoad();
    EXPECT_EQ(obj.UnsafeReadOnlyValue().at("n"), 3);
    obj.Clear();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "c.json"));
    // The value comes from the callback again: 0, not the 3 that was in the file.
    EXPECT_EQ(obj.UnsafeReadOnlyValue().at("n"), 0);
}

} // namespace
