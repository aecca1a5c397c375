// Object files: names, torn files, the wipe, and a kill in the middle of a rewrite.
#include "framework/state/PrefsSaver.h"
#include "framework/state/SerializationUtils.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/ZanticPrefs.h"
#include "tests/framework/state/StateTestSupport.h"

#include <fstream>
#include <map>
#include <random>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Zantic::Zanlib;

namespace {

// The object files go straight into dir_ here, while the prefs store keeps its own file in the
// "prefs" folder below it, so one test can look at both kinds of file side by side.
class StorageTest : public statetest::PrefsFixture {
protected:
    void SetUp() override {
        statetest::PrefsFixture::SetUp();
        StorageUtils::SetDataPath(dir_.Path());
    }
    // The stream is a temporary, so it is flushed and closed when the statement ends and the next
    // line can read the whole file. Binary mode keeps the bytes as given, and going round
    // StorageUtils lets a test plant content that a save would not produce.
    static void Write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
};

TEST_F(StorageTest, NamesMapToFilesDirectlyInTheDataFolder) {
    EXPECT_EQ(StorageUtils::GetFilename("json_levels/abc"), dir_ / "json_levels_abc.json");
    EXPECT_EQ(StorageUtils::GetFilename("a\\b:c"), dir_ / "a_b_c.json");
    // The explicit length of 4 keeps the NUL inside the string; without it the name would stop at
    // "x". Both control characters, the NUL and the newline, become an underscore.
    EXPECT_EQ(StorageUtils::GetFilename(std::string("x\0y\n", 4)), dir_ / "x_y_.json");
    // What ".." turns into is left open. The rule is that the result stays directly in the data
    // folder and does not climb to its parent.
    EXPECT_EQ(StorageUtils::GetFilename("..").parent_path(), dir_.Path());
    EXPECT_THROW(StorageUtils::GetFilename(""), std::invalid_argument);
    EXPECT_THROW(StorageUtils::GetFilename(std::string(300, 'a')), std::invalid_argument);
}

TEST_F(StorageTest, ObjectsRoundTripAndTornFilesReadAsAbsent) {
    std::map<std::string, int> m{{"a", 1}, {"b", 2}};
    StorageUtils::SaveObjectSync(m, "obj", true);
    auto text = StorageUtils::LoadStringSync("obj");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find('\n'), std::string::npos);  // indented
    StorageUtils::SaveObjectSync(m, "obj");
    // std::map walks its keys in order, so the compact text is the same on each run and can be
    // compared exactly.
    EXPECT_EQ(*StorageUtils::LoadStringSync("obj"), "{\"a\":1,\"b\":2}");
    EXPECT_EQ((StorageUtils::LoadObjectSync<std::map<std::string, int>>("obj", {})), m);
    // This default differs both from m and from an empty map, so a result equal to it can have
    // come from nowhere but the fallback.
    const std::map<std::string, int> def{{"d", 0}};
    EXPECT_EQ((StorageUtils::LoadObjectSync<std::map<std::string, int>>("missing", def)), def);
    // Text that does not parse gives the caller's default, with no exception and no partial map:
    // the second text breaks off inside its second key, and the complete "a":1 before it is not
    // returned.
    for (const char* torn : {"", "{\"a\":1,\"b", "\0\0\0"}) {
        Write(dir_ / "obj.json", torn);
        EXPECT_EQ((StorageUtils::LoadObjectSync<std::map<std::string, int>>("obj", def)), def) << torn;
    }
    StorageUtils::DeleteObjectSync("obj");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "obj.json"));
    // Deleting an object that is already gone is no error, so callers need not check first.
    EXPECT_NO_THROW(StorageUtils::DeleteObjectSync("obj"));
}

TEST_F(StorageTest, WipeKeepsConfigUnlessAskedAndClearsPrefsForGood) {
    for (const char* f : {"CachedConfigSettings.json", "StickyConfigValues.json", "curr_level_sets.json", "shot.png"})
        Write(dir_ / f, "x");
    ZanticPrefs::SetInt("k", 1);
    ASSERT_TRUE(ZanticPrefs::Save().ok);
    // With false the two config files stay and the rest goes whatever its extension, as the .json
    // level set and the .png show.
    StorageUtils::DeleteAllPersistentDataPathFiles(false);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "CachedConfigSettings.json"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "StickyConfigValues.json"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "curr_level_sets.json"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "shot.png"));
    WipeAllData(true);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "StickyConfigValues.json"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "prefs" / engine::PrefsStore::kFileName));
    // This value lives in memory alone. After the reopen neither the saved 1 nor this 2 may come
    // back.
    ZanticPrefs::SetInt("k", 2);  // written after the wipe by a live property
    PrefsSaver saver;
    // The quit save has to run while saving is still stopped. If the stop were lifted first, the
    // saver would write the dirty store and k would survive the wipe.
    saver.OnApplicationQuit();
    Store().SetSavingStopped(false);
    Store().Close();
    ASSERT_TRUE(Store().Open(dir_ / "prefs").persistent);
    EXPECT_FALSE(Store().HasKey("k"));
}

TEST_F(StorageTest, SaverSavesWhenDirtyOnIntervalAndOnPauseFocusQuit) {
    // With an interval of 3.0, the tick at 2.9 leaves the store dirty and the tick at 3.0 saves
    // it.
    PrefsSaver saver(Store(), 3.0);
    saver.Tick(0.0);
    ZanticPrefs::SetInt("a", 1);
    saver.Tick(2.9);
    EXPECT_TRUE(Store().IsDirty());
    saver.Tick(3.0);
    EXPECT_FALSE(Store().IsDirty());
    EXPECT_EQ(saver.SaveCount(), 1);
    saver.Tick(6.5);  // clean: nothing written
    EXPECT_EQ(saver.SaveCount(), 1);
    // A fresh write before each of the three events makes the store dirty again, since a clean one
    // is not counted as a save. One interval save plus pause, focus loss and quit gives 4.
    ZanticPrefs::SetInt("a", 2);
    saver.OnApplicationPause(true);
    ZanticPrefs::SetInt("a", 3);
    saver.OnApplicationFocus(false);
    ZanticPrefs::SetInt("a", 4);
    saver.OnApplicationQuit();
    EXPECT_EQ(saver.SaveCount(), 4);
    Reopen();
    EXPECT_EQ(ZanticPrefs::GetInt("a", 0), 4);
}

TEST_F(StorageTest, ParsePrimitive) {
    EXPECT_EQ(SerializationUtils::ParsePrimitive<int32_t>("-12"), -12);
    EXPECT_EQ(SerializationUtils::ParsePrimitive<float>("1.5"), 1.5f);
    EXPECT_EQ(SerializationUtils::ParsePrimitive<bool>("True"), true);
    EXPECT_EQ(SerializationUtils::ParsePrimitive<std::optional<int32_t>>(std::nullopt), std::nullopt);
    EXPECT_EQ(SerializationUtils::ParsePrimitive<std::optional<int64_t>>("7"), 7);
    // Trailing text rejects the whole input; the leading 1 is not returned.
    EXPECT_THROW(SerializationUtils::ParsePrimitive<int32_t>("1x"), std::invalid_argument);
    // A type with no parser still compiles and fails at run time, with a different exception from
    // the one for bad text.
    struct Date {};
    EXPECT_THROW(SerializationUtils::ParsePrimitive<Date>("2020"), SerializationException);
}

// A child rewrites a large object file in a loop; the parent kills it at a random moment.
// The file must then hold one whole version.
TEST_F(StorageTest, KillDuringRewriteLeavesAWholeFile) {
    // The fixed seed repeats the same delays on each run, though where in a rewrite the kill lands
    // still depends on scheduling.
    std::mt19937 rng(12345);
    for (int round = 0; round < 3; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child must not return into the test framework, so its loop has no exit but _exit or
        // the parent's SIGKILL.
        if (pid == 0) {
            ::close(fds[0]);
            std::map<std::string, std::string> big;
            for (int i = 0; i < 2000; ++i) big["key" + std::to_string(i)] = std::string(100, 'a' + i % 26);
            for (int n = 0;; ++n) {
                // The changing generation makes each version's content differ and adds one key to
                // the 2000 above.
                big["gen"] = std::to_string(n);
                StorageUtils::SaveObjectSync(big, "big");
                // One byte after the first complete save tells the parent that a whole file
                // exists. A kill before that could find no file at all, which would prove nothing.
                if (n == 0) { char c = 'k'; if (::write(fds[1], &c, 1) != 1) ::_exit(2); }
            }
        }
        ::close(fds[1]);
        char c = 0;
        // The parent has closed its own write end, so a child that dies early makes this read
        // return 0 and fail the assertion instead of blocking.
        ASSERT_EQ(::read(fds[0], &c, 1), 1);
        ::close(fds[0]);
        ::usleep(std::uniform_int_distribution<int>(0, 30000)(rng));
        ::kill(pid, SIGKILL);
        // Reaping the child before the load makes sure that no writer is still at work on the
        // file.
        int status = 0;
        ::waitpid(pid, &status, 0);
        auto m = StorageUtils::LoadObjectSync<std::map<std::string, std::string>>("big", {});
        // 2000 keys plus "gen" make 2001. A torn file would load as the empty default and give 0.
        // For the last key, 1999 % 26 is 23, so its value is a hundred times 'x'.
        ASSERT_EQ(m.size(), 2001u) << "round " << round;
        EXPECT_EQ(m["key1999"], std::string(100, 'a' + 1999 % 26));
    }
}

} // namespace
