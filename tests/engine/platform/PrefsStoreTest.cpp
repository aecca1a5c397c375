// Prefs store: kinds, save semantics, durability across a kill, file modes, bad input.
#include "engine/platform/PrefsStore.h"
#include "engine/platform/DataFolder.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>
#include <fstream>
#include <limits>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using engine::PrefKind;
using engine::PrefsStore;
using engine::PrefValue;

namespace {

// Checks what memory, disk and a later reader each see of a prefs store, using a new temporary
// folder for each test. The usual path is Open(), setters that change memory, Save() to write,
// then a second store on the same folder, because the writer's own getters could answer from
// memory alone. Inner scopes end the writer before the reader opens. Several tests provoke log
// messages on purpose, so the fixture mutes the echo to stderr and turns it back on afterwards.
class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetEchoToStderr(false); }
    void TearDown() override { engine::Log::SetEchoToStderr(true); }
    // The fixture does not create this folder; Open() has to.
    std::filesystem::path Folder() const { return dir_ / "prefs"; }
    testsupport::TempDir dir_;
};

// The type held by the variant selects the setter and getter used for the key.
struct KindCase { const char* key; PrefValue value; };

TEST_F(PrefsStoreTest, EveryKindRoundTripsAcrossReopen) {
    // The floats are compared exactly, so storage that rounds would fail. The text with a zero
    // byte is built with length 3, since the plain constructor would stop after "a". An empty key
    // is valid.
    const std::vector<KindCase> cases = {
        {"int.zero", int32_t{0}},
        {"int.min", std::numeric_limits<int32_t>::min()},
        {"int.max", std::numeric_limits<int32_t>::max()},
        {"float.small", 1.17549435e-38f},
        {"float.pi", 3.14159274f},
        {"float.neg", -0.1f},
        {"float.inf", std::numeric_limits<float>::infinity()},
        {"string.empty", std::string()},
        {"string.utf8", std::string("gr\xC3\xBC\xC3\x9F \xE2\x98\x80")},
        {"string.nul", std::string("a\0b", 3)},
        {"", std::string("empty key")},
    };
    {
        PrefsStore s;
        ASSERT_TRUE(s.Open(Folder()).persistent);
        for (auto& c : cases) std::visit([&](auto& v) {
            using T = std::decay_t<decltype(v)>;
            // if constexpr drops the branches for other types; with a plain if, SetInt would have
            // to compile for a string as well.
            if constexpr (std::is_same_v<T, int32_t>) s.SetInt(c.key, v);
            else if constexpr (std::is_same_v<T, float>) s.SetFloat(c.key, v);
            else s.SetString(c.key, v);
        }, c.value);
        auto r = s.Save();
        ASSERT_TRUE(r.ok) << r.error;
        // written is checked beside ok because a save can succeed without putting anything on
        // disk.
        EXPECT_TRUE(r.written);
    }
    PrefsStore s;
    ASSERT_TRUE(s.Open(Folder()).persistent);
    // Catches entries lost or added, which the reads by key could miss.
    EXPECT_EQ(s.Count(), cases.size());
    for (auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::visit([&](auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The getter returns an optional, so a lost key fails even where the expected value is
            // 0 or an empty string.
            if constexpr (std::is_same_v<T, int32_t>) EXPECT_EQ(s.GetInt(c.key), v);
            else if constexpr (std::is_same_v<T, float>) EXPECT_EQ(s.GetFloat(c.key), v);
            else EXPECT_EQ(s.GetString(c.key), v);
        }, c.value);
    }
}

TEST_F(PrefsStoreTest, ValuesReachDiskOnlyOnSave) {
    {
        PrefsStore s;
        ASSERT_TRUE(s.Open(Folder()).persistent);
        s.SetInt("saved", 1);
        ASSERT_TRUE(s.Save().ok);
        s.SetInt("unsaved", 2);
        // Changes a key that is already on disk: after the reopen it must read 1, which shows that
        // destroying a dirty store saves nothing.
        s.SetInt("saved", 3);
        EXPECT_EQ(s.GetInt("unsaved"), 2);  // in memory at once
        EXPECT_TRUE(s.IsDirty());
    }
    PrefsStore s;
    ASSERT_TRUE(s.Open(Folder()).persistent);
    EXPECT_EQ(s.GetInt("saved"), 1);
    EXPECT_FALSE(s.HasKey("unsaved"));
}

TEST_F(PrefsStoreTest, WrongKindReadsAsAbsentAndKeepsOtherValues) {
    PrefsStore s;
    ASSERT_TRUE(s.Open(Folder()).persistent);
    s.SetString("k", "text");
    s.SetInt("n", 5);
    int errors = 0;
    // The listener refers to a local counter, so it is removed before the test ends.
    int id = engine::Log::AddListener([&](const std::string&, const std::string&, engine::LogType t) {
        if (t == engine::LogType::Warning || t == engine::LogType::Error) ++errors;
    });
    EXPECT_EQ(s.GetInt("k"), std::nullopt);
    // The fallback is returned for a value of the wrong kind just as for a missing key.
    EXPECT_EQ(s.GetInt("k", 9), 9);
    EXPECT_EQ(s.GetFloat("n"), std::nullopt);
    engine::Log::RemoveListener(id);
    // Wrong reads must be reported, but the exact number of messages is left open.
    EXPECT_GE(errors, 2);
    EXPECT_EQ(s.GetString("k"), "text");
    EXPECT_EQ(s.GetInt("n"), 5);
    // Writing another kind replaces the value and its kind.
    s.SetFloat("k", 2.5f);
    EXPECT_EQ(s.KindOf("k"), PrefKind::Float);
    // The old text is gone: a key holds one value of one kind.
    EXPECT_EQ(s.GetString("k"), std::nullopt);
}

TEST_F(PrefsStoreTest, DeleteKeyAndDeleteAllReachDisk) {
    {
        PrefsStore s;
        ASSERT_TRUE(s.Open(Folder()).persistent);
        s.SetInt("a", 1);
        s.SetInt("b", 2);
        ASSERT_TRUE(s.Save().ok);
        // Deleting a key changes memory like a setter does and needs the save that follows.
        s.DeleteKey("a");
        ASSERT_TRUE(s.Save().ok);
    }
    {
        PrefsStore s;
        ASSERT_TRUE(s.Open(Folder()).persistent);
        EXPECT_FALSE(s.HasKey("a"));
        EXPECT_EQ(s.GetInt("b"), 2);
        EXPECT_TRUE(s.DeleteAll().ok);  // at once, no save needed
        EXPECT_EQ(s.Count(), 0u);
    }
    PrefsStore s;
    ASSERT_TRUE(s.Open(Folder()).persistent);
    EXPECT_EQ(s.Count(), 0u);
}

TEST_F(PrefsStoreTest, StoppedSavingWritesNothingMore) {
    {
        PrefsStore s;
        ASSERT_TRUE(s.Open(Folder()).persistent);
        s.SetInt("a", 1);
        ASSERT_TRUE(s.Save().ok);
        ASSERT_TRUE(s.DeleteAll().ok);
        // Comes after DeleteAll(), so the wipe itself still reaches disk and only later writes are
        // held back.
        s.SetSavingStopped(true);
        s.SetInt("a", 2);  // e.g. a property written after a wipe
        EXPECT_FALSE(s.Save().written);
    }
    PrefsStore s;
    ASSERT_TRUE(s.Open(Folder()).persistent);
    EXPECT_FALSE(s.HasKey("a"));
}

TEST_F(PrefsStoreTest, FileIsReadableByItsUserOnly) {
    PrefsStore s;
    auto r = s.Open(Folder());
    ASSERT_TRUE(r.persistent);
    s.SetInt("a", 1);
    ASSERT_TRUE(s.Save().ok);
    struct stat st{};
    ASSERT_EQ(::stat(r.file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(Folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The write-ahead log can hold the same values as the main file, so it must be private too. It
    // may not exist at this moment, hence the condition.
    std::filesystem::path wal = r.file.string() + "-wal";
    if (::stat(wal.c_str(), &st) == 0) { EXPECT_EQ(st.st_mode & 0077, 0u); }
}

TEST_F(PrefsStoreTest, UnusableFolderWorksInMemory) {
    { std::ofstream(dir_ / "plainfile") << "x"; }
    PrefsStore s;
    // A folder cannot be made beneath a regular file, so Open() fails but leaves a working store.
    auto r = s.Open(dir_ / "plainfile" / "prefs");
    EXPECT_FALSE(r.persistent);
    EXPECT_FALSE(r.error.empty());
    s.SetInt("a", 4);
    EXPECT_EQ(s.GetInt("a"), 4);
    // ok means that nothing failed, written that data reached disk. Code that needs durability
    // must look at written or at persistent.
    EXPECT_TRUE(s.Save().ok);
    EXPECT_FALSE(s.Save().written);
}

// Ways a database file goes bad, each applied to the file of a store that held values.
struct DamageCase {
    const char* name;
    // Runs on the main file once the store that wrote it is closed.
    std::function<void(const std::filesystem::path& file)> damage;
};

std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The {} is the end-of-stream iterator. A file that cannot be opened reads as an empty string.
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteBytesAt(const std::filesystem::path& p, std::streamoff at, const std::string& bytes) {
    // Opening for both reading and writing keeps the existing bytes, where writing alone would
    // truncate the file. The file must already exist.
    std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(at);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A damaged file is moved aside whole under a dated name and a fresh database takes its place,
// so later values reach disk again; the outcome names both.
TEST_F(PrefsStoreTest, DamagedFileIsMovedAsideAndAFreshOneMade) {
    // The cases replace the whole file, overwrite bytes 4096 to 12287 while leaving the start
    // intact, and cut the file to 1024 bytes. Damage must therefore be noticed beyond the first
    // bytes.
    const std::vector<DamageCase> cases = {
        {"not a database", [](const auto& f) { std::ofstream(f, std::ios::binary | std::ios::trunc) << std::string(4096, 'Z'); }},
        {"garbage over the table pages", [](const auto& f) { WriteBytesAt(f, 4096, std::string(8192, '\x5a')); }},
        {"header page only", [](const auto& f) { std::filesystem::resize_file(f, 1024); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also removes the file moved aside by the previous case.
        std::filesystem::remove_all(Folder());
        {
            PrefsStore s;
            ASSERT_TRUE(s.Open(Folder()).persistent);
            // 300 values of 50 bytes make 15000 bytes, more than the 12288 that the second case
            // reaches, so its garbage lands inside the file.
            for (int i = 0; i < 300; ++i) s.SetString("k" + std::to_string(i), std::string(50, 'v'));
            ASSERT_TRUE(s.Save().ok);
            s.Close();  // checkpoints the WAL into the main file
        }
        const auto file = Folder() / PrefsStore::kFileName;
        c.damage(file);
        // Read before the reopen, which moves the file away.
        const std::string damaged = ReadBytes(file);

        PrefsStore s;
        auto r = s.Open(Folder());
        ASSERT_TRUE(r.persistent) << r.error;
        EXPECT_FALSE(r.damage.empty());
        ASSERT_FALSE(r.movedAside.empty());
        EXPECT_EQ(r.movedAside.parent_path(), Folder());
        // rfind with position 0 tests for a prefix; the rest of the name varies with the date.
        EXPECT_EQ(r.movedAside.filename().string().rfind(std::string(PrefsStore::kFileName) + ".corrupt-", 0), 0u);
        EXPECT_EQ(ReadBytes(r.movedAside), damaged);  // kept whole for inspection
        ASSERT_TRUE(s.LastOpen().has_value());
        EXPECT_EQ(s.LastOpen()->movedAside, r.movedAside);
        EXPECT_EQ(s.Count(), 0u);
        s.SetInt("after", 7);
        ASSERT_TRUE(s.Save().written);
        s.Close();
        PrefsStore again;
        auto r2 = again.Open(Folder());
        ASSERT_TRUE(r2.persistent);
        EXPECT_TRUE(r2.movedAside.empty());  // the fresh file is sound
        EXPECT_EQ(again.GetInt("after"), 7);
    }
}

// Failures that are not damage (the folder cannot be used) never move anything.
TEST_F(PrefsStoreTest, UnusableFolderMovesNothingAside) {
    { std::ofstream(dir_ / "plainfile") << "x"; }
    PrefsStore s;
    // Here the regular file itself is given as the folder. It must not be mistaken for a damaged
    // database and renamed.
    auto r = s.Open(dir_ / "plainfile");
    EXPECT_FALSE(r.persistent);
    EXPECT_TRUE(r.movedAside.empty());
    EXPECT_EQ(ReadBytes(dir_ / "plainfile"), "x");
    // No data folder at all: in memory, and nothing written anywhere relative.
    auto none = s.Open({});
    EXPECT_FALSE(none.persistent);
    EXPECT_FALSE(std::filesystem::exists(PrefsStore::kFileName));
}

// A child saves, tells the parent, and is killed with SIGKILL: the saved values must be there.
TEST_F(PrefsStoreTest, SavedValuesSurviveAKill) {
    // The pipe orders the two processes: the parent kills only after the child reports that Save()
    // has returned.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        PrefsStore s;
        // _exit leaves without running destructors or the rest of the test program in the child,
        // so the shared temporary folder is not removed. Each failing step has its own code.
        if (!s.Open(Folder()).persistent) ::_exit(3);
        for (int i = 0; i < 200; ++i) s.SetInt("n" + std::to_string(i), i);
        s.SetString("text", "kept");
        if (!s.Save().ok) ::_exit(4);
        // Set before the parent is told, so it is surely in memory when the kill comes.
        s.SetInt("unsaved", 1);
        char c = 'k';
        if (::write(fds[1], &c, 1) != 1) ::_exit(5);
        // Keeps the store open until the signal, so neither Close() nor the destructor can help
        // the data reach disk.
        for (;;) ::pause();
    }
    ::close(fds[1]);
    char c = 0;
    // With the parent's write end closed, a child that exits early makes this read return 0, and
    // the test fails instead of hanging.
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    ::close(fds[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Confirms that the child died from the signal and did not exit through an error path.
    ASSERT_TRUE(WIFSIGNALED(status));
    PrefsStore s;
    ASSERT_TRUE(s.Open(Folder()).persistent);
    EXPECT_EQ(s.GetString("text"), "kept");
    for (int i = 0; i < 200; ++i) ASSERT_EQ(s.GetInt("n" + std::to_string(i)), i);
    EXPECT_FALSE(s.HasKey("unsaved"));
}

} // namespace
