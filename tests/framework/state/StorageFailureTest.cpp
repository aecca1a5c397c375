// Storage that fails: a data folder that cannot be made, a full disk, no data folder at all,
// temp files left by killed writes. Every failure is reported on the console and to telemetry
// whatever the debug log's switch says, once per outage, and the values in memory are kept.
#include "framework/base/DebugX.h"
#include "framework/state/PrefsSaver.h"
#include "framework/state/StorageReport.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/ZanticPrefs.h"
#include "tests/framework/base/RecordingReportSink.h"
#include "tests/framework/state/StateTestSupport.h"

#include <csignal>
#include <fstream>
#include <mutex>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Zantic::Zanlib;
namespace fs = std::filesystem;

namespace {

// Caps the size of files this process may write (a full disk that even root cannot write past);
// lifted again when it goes. SIGXFSZ is ignored meanwhile so a write fails with EFBIG instead.
class FileSizeLimit {
public:
    // The limit belongs to the process, so file writes on other threads fail as well while this
    // object lives.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // The signal is ignored before the limit drops, because its default action would end the
        // process on the first write past the cap.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cap = old_;
        // Only the soft limit is lowered. An unprivileged process cannot raise a lowered hard
        // limit again, so the destructor could not restore it.
        cap.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeLimit() {
        // The limit is restored before the handler. In the other order, a write in between could
        // raise the signal with its old handling back in force.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// The engine console's error lines while it lives.
class ConsoleErrors {
public:
    ConsoleErrors() {
        id_ = engine::Log::AddListener([this](const std::string& m, const std::string&, engine::LogType t) {
            if (t != engine::LogType::Error) return;
            std::lock_guard lock(mutex_);
            lines_.push_back(m);
        });
    }
    // The callback uses this object's mutex and list, so it is removed before they are destroyed.
    ~ConsoleErrors() { engine::Log::RemoveListener(id_); }
    size_t CountContaining(const std::string& part) const {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        // Counts lines, not occurrences: a line that holds the text twice adds 1.
        for (const auto& l : lines_) n += l.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    int id_ = -1;
    // Mutable so that the const count can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class StorageFailureTest : public statetest::PrefsFixture {
protected:
    void SetUp() override {
        statetest::PrefsFixture::SetUp();
        StorageUtils::SetDataPath(dir_.Path());
        // Clears what earlier tests left, since an outage already on record would keep the first
        // failure here from being reported.
        StorageReport::ResetForTests();
        DebugXHooks hooks;
        hooks.countryCode = [] { return std::optional<std::string>("US"); };  // the debug log is inactive
        DebugX::SetHooks(hooks);
    }
    void TearDown() override {
        DebugX::Reset();
        StorageReport::ResetForTests();
        statetest::PrefsFixture::TearDown();
    }
    // The storage failures reported for `name`.
    size_t Failures(const std::string& name) const {
        size_t n = 0;
        // value() gives "" when a report has no name field, so such a report is passed over
        // instead of throwing.
        for (const auto& r : sink_.Reports())
            if (r.name == StorageReport::kFailureEvent && r.data.value("name", "") == name) ++n;
        return n;
    }
    basetest::RecordingReportSink sink_;
};

TEST_F(StorageFailureTest, AFailedSaveIsReportedOncePerOutageWhateverTheLogSwitch) {
    ASSERT_FALSE(DebugX::Active());
    ConsoleErrors console;
    std::ofstream(dir_ / "blocker") << "a file where the data folder should be";
    // A plain file stands where a parent folder is needed, so the data folder cannot be made.
    // Unlike file permissions, this stops root too.
    StorageUtils::SetDataPath(dir_ / "blocker" / "data");
    EXPECT_THROW(StorageUtils::SaveStringSync("{}", "curr_level_sets"), std::exception);
    EXPECT_THROW(StorageUtils::SaveStringSync("{}", "curr_level_sets"), std::exception);
    EXPECT_EQ(Failures("curr_level_sets"), 1u);  // the outage, not every save, is reported
    EXPECT_EQ(console.CountContaining("curr_level_sets"), 1u);
    const auto reports = sink_.Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().kind, "error");
    EXPECT_EQ(reports.front().data.value("op", ""), "save");
    EXPECT_FALSE(reports.front().data.value("err", "").empty());

    // The disk comes back: the save succeeds, and a new outage is reported again.
    StorageUtils::SetDataPath(dir_.Path());
    // The success ends the outage for this name. Without it the next failure would still belong to
    // the first one and the count would stay at 1.
    StorageUtils::SaveStringSync("{}", "curr_level_sets");
    StorageUtils::SetDataPath(dir_ / "blocker" / "data");
    EXPECT_THROW(StorageUtils::SaveStringSync("{}", "curr_level_sets"), std::exception);
    EXPECT_EQ(Failures("curr_level_sets"), 2u);
}

TEST_F(StorageFailureTest, AFullDiskFailsSavesThatKeepTheirValuesUntilItClears) {
    PrefsSaver saver(Store(), 3.0);
    ZanticPrefs::SetInt("level", 12);
    StorageUtils::SaveStringSync(R"({"v":1})", "obj");
    {
        // With a cap of 0 bytes no file can grow. The inner scope lifts the cap before the checks
        // and the retry below.
        FileSizeLimit full(0);
        EXPECT_THROW(StorageUtils::SaveStringSync(std::string(5000, ' ') + R"({"v":2})", "obj"), std::exception);
        // Two failed tries are one outage, so together they give the single "prefs" failure
        // counted below.
        EXPECT_FALSE(saver.SaveNow());
        EXPECT_FALSE(saver.SaveNow());
        EXPECT_TRUE(Store().IsDirty());  // kept for the next try
    }
    EXPECT_EQ(Failures("obj"), 1u);
    EXPECT_EQ(Failures("prefs"), 1u);
    // The failed save must not touch the earlier text. The loop after it checks that no temp file
    // stayed behind, as TempFileOwner gives a number only for a temp file's name.
    EXPECT_EQ(StorageUtils::LoadStringSync("obj"), R"({"v":1})");  // the old file is whole
    for (const auto& e : fs::directory_iterator(dir_.Path()))
        EXPECT_EQ(StorageUtils::TempFileOwner(e.path().filename().string()), std::nullopt) << e.path();
    // The same saver now writes the value it could not save before, and the reopen shows that 12
    // reached the disk.
    EXPECT_TRUE(saver.SaveNow());
    Reopen();
    EXPECT_EQ(ZanticPrefs::GetInt("level", 0), 12);
}

TEST_F(StorageFailureTest, WithoutADataFolderNothingIsWrittenToTheWorkingFolder) {
    const fs::path cwd = dir_ / "cwd";
    fs::create_directories(cwd);
    const fs::path before = fs::current_path();
    // An empty data path joined to a file name gives a relative path, which would land in the
    // working folder. Moving to an empty folder makes such a stray file visible.
    fs::current_path(cwd);
    StorageUtils::SetDataPath({});
    // With no folder, a load answers nullopt and the delete and start calls return quietly; only
    // the save throws.
    EXPECT_EQ(StorageUtils::LoadStringSync("curr_level_sets"), std::nullopt);
    EXPECT_THROW(StorageUtils::SaveStringSync("{}", "curr_level_sets"), std::exception);
    StorageUtils::DeleteObjectSync("curr_level_sets");
    StorageUtils::DeleteAllPersistentDataPathFiles(true);
    StorageUtils::InitOnMainThread();
    // Put back before the checks, so that later tests do not run inside a folder that goes away
    // with this fixture.
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(cwd));
    EXPECT_EQ(Failures("curr_level_sets"), 1u);
}

TEST_F(StorageFailureTest, TempFileNamesTellTheirWriter) {
    struct Case { const char* name; std::optional<long> pid; };
    // A name counts only with a leading dot, ".tmp.", a process number above 0, a dot and a number
    // running to the end. The "z" in "12.1z" spoils it, and 0 and -3 are refused. The third name
    // gives 99 although ".tmp." also occurs earlier in it.
    const std::vector<Case> cases = {
        {".curr_level_sets.json.tmp.4242.0", 4242},
        {".StickyConfigValues.json.tmp.17.123", 17},
        {".a.tmp.b.json.tmp.99.1", 99},
        {"curr_level_sets.json", std::nullopt},
        {".curr_level_sets.json.tmp.", std::nullopt},
        {".x.json.tmp.12", std::nullopt},
        {".x.json.tmp.12.", std::nullopt},
        {".x.json.tmp.-3.1", std::nullopt},
        {".x.json.tmp.0.1", std::nullopt},
        {".x.json.tmp.12.1z", std::nullopt},
        {"notes.tmp.1.2", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(StorageUtils::TempFileOwner(c.name), c.pid) << c.name;
}

TEST_F(StorageFailureTest, StartRemovesTempFilesOfDeadWritersOnly) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips the exit handlers and buffer flushes copied from the parent, so the child cannot
    // repeat the test program's output.
    if (child == 0) ::_exit(0);
    // A child that is not waited for stays a zombie and keeps its number, so the wait is what
    // frees it.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);  // its number now belongs to no process
    const std::string dead = "." + std::string("curr_level_sets.json.tmp.") + std::to_string(child) + ".3";
    const std::string own = ".obj.json.tmp." + std::to_string(::getpid()) + ".0";  // an earlier process with our number
    const std::string live = ".obj.json.tmp.1.0";                                  // init is alive
    for (const auto& n : {dead, own, live, std::string("obj.json"), std::string("notes.tmp")})
        std::ofstream(dir_ / n) << "{";
    // A temp file with this process's own number counts as a leftover here, so the call belongs at
    // start, before any save is under way.
    StorageUtils::InitOnMainThread();
    EXPECT_FALSE(fs::exists(dir_ / dead));
    EXPECT_FALSE(fs::exists(dir_ / own));
    EXPECT_TRUE(fs::exists(dir_ / live));
    EXPECT_TRUE(fs::exists(dir_ / "obj.json"));
    EXPECT_TRUE(fs::exists(dir_ / "notes.tmp"));
}

TEST_F(StorageFailureTest, ADamagedPrefsDatabaseIsReportedOnceTheSinkIsThere) {
    // The store is closed before its folder is replaced, so that it does not hold the old database
    // open.
    Store().Close();
    fs::remove_all(dir_ / "prefs");
    fs::create_directories(dir_ / "prefs");
    // The junk takes the store's own file name so that Open meets it as the database. Open still
    // ends up persistent, so the damage shows only in the report.
    std::ofstream(dir_ / "prefs" / engine::PrefsStore::kFileName) << std::string(3000, 'Q');
    ASSERT_TRUE(Store().Open(dir_ / "prefs").persistent);
    // Cleared so that front() below is a report made by the start call.
    sink_.Clear();
    StorageUtils::InitOnMainThread();
    ASSERT_EQ(sink_.Count("storage.prefs_reset"), 1u);
    const auto r = sink_.Reports().front();
    EXPECT_EQ(r.kind, "error");
    // The damaged file must still exist at the reported path. A missing field gives "", which does
    // not exist, so that fails as well.
    EXPECT_TRUE(fs::exists(r.data.value("moved_to", "")));
    EXPECT_FALSE(r.data.value("err", "").empty());
}

TEST_F(StorageFailureTest, APrefsStoreLeftInMemoryIsReported) {
    std::ofstream(dir_ / "blocker") << "x";
    Store().Close();
    ASSERT_FALSE(Store().Open(dir_ / "blocker" / "prefs").persistent);
    StorageUtils::InitOnMainThread();
    EXPECT_EQ(Failures("prefs"), 1u);
}

TEST_F(StorageFailureTest, TheSaversFirstTickSavesWhatStartUpChanged) {
    ZanticPrefs::SetInt("a", 1);
    // The saver is built after the value was set, so it must find the store already dirty and not
    // rely on seeing the change happen.
    PrefsSaver saver(Store(), 3.0);
    // The first tick saves although its 0.5 is below the 3.0 given to the constructor.
    saver.Tick(0.5);
    EXPECT_FALSE(Store().IsDirty());
    EXPECT_EQ(saver.SaveCount(), 1);
}

} // namespace
