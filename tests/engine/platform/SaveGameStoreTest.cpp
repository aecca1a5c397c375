// Save-game store: poses across a reopen, keys that are data never paths, damaged files and
// refused values.
#include "engine/platform/SaveGameStore.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

using engine::Quat;
using engine::SaveGameStore;
using engine::Vec3;

// Checks a store that keeps vectors and rotations by key in one JSON file. Saving changes memory
// and marks the store dirty, Flush() writes the file, and a second store opened on the same path
// shows what really reached disk. The fixture gives each test its own folder and mutes the log
// echo while bad input is fed in.
class SaveGameStoreTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetEchoToStderr(false); }
    void TearDown() override { engine::Log::SetEchoToStderr(true); }
    std::filesystem::path File() const { return dir_ / "savegame.json"; }
    testsupport::TempDir dir_;
};

TEST_F(SaveGameStoreTest, PosesSurviveAReopenOnlyOnceFlushed) {
    SaveGameStore store;
    store.Open(File());
    const Quat turn = Quat::Euler(0, 0, 45);
    store.SaveVector3("PLAY_t_level_001_3-mirror_pos", {1, 2, 0});
    store.SaveRotation("PLAY_t_level_001_3-mirror_rot", turn);
    EXPECT_TRUE(store.Dirty());
    // Opened between the save and the flush. The file does not exist yet, and the store simply
    // starts empty.
    SaveGameStore early;
    early.Open(File());
    EXPECT_FALSE(early.KeyExists("PLAY_t_level_001_3-mirror_pos"));
    ASSERT_TRUE(store.Flush());
    EXPECT_FALSE(store.Dirty());
    SaveGameStore again;
    again.Open(File());
    ASSERT_TRUE(again.KeyExists("PLAY_t_level_001_3-mirror_pos"));
    EXPECT_EQ(*again.LoadVector3("PLAY_t_level_001_3-mirror_pos"), (Vec3{1, 2, 0}));
    const Quat back = *again.LoadRotation("PLAY_t_level_001_3-mirror_rot");
    // Compared with a tolerance because the angle passes through a quaternion and back, which
    // rounds.
    EXPECT_NEAR(back.EulerAngles().z, 45, 1e-3);
    EXPECT_FALSE(again.LoadVector3("missing").has_value());
    EXPECT_FALSE(again.LoadRotation("PLAY_t_level_001_3-mirror_pos").has_value());  // a vector is no rotation
}

TEST_F(SaveGameStoreTest, KeysThatLookLikePathsStayInsideTheOneFile) {
    SaveGameStore store;
    store.Open(File());
    // Besides path forms, the keys hold a newline, quotes and backslashes, which JSON must escape
    // and restore unchanged.
    const std::string keys[] = {"../../etc/passwd", "/tmp/x_pos", "a\nb", "name with \"quotes\" and \\", "C:\\x"};
    for (const std::string& k : keys) store.SaveVector3(k, {3, 4, 5});
    ASSERT_TRUE(store.Flush());
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir_.Path())) entries += e.path().filename() == "savegame.json";
    EXPECT_EQ(entries, 1u);
    // If the test folder sits directly in /tmp, this is where "/tmp/x_pos" would land were it used
    // as a path.
    EXPECT_FALSE(std::filesystem::exists(dir_.Path().parent_path() / "x_pos"));
    SaveGameStore again;
    again.Open(File());
    for (const std::string& k : keys) EXPECT_EQ(again.LoadVector3(k), (Vec3{3, 4, 5})) << k;
}

TEST_F(SaveGameStoreTest, RefusedValuesAndKeysAreNotStored) {
    SaveGameStore store;
    store.Open(std::nullopt);  // memory only
    // JSON has no form for NaN or infinity, so one such component refuses the whole value.
    store.SaveVector3("nan", {NAN, 0, 0});
    store.SaveVector3("inf", {0, INFINITY, 0});
    store.SaveRotation("q", Quat{0, 0, 0, NAN});
    // An empty key is refused here, although PrefsStore accepts one.
    store.SaveVector3("", {1, 1, 1});
    // The byte 0xFF never occurs in valid UTF-8.
    store.SaveVector3(std::string("bad\xff utf8"), {1, 1, 1});
    // Refused values leave the store unchanged, which is why the flush below succeeds without a
    // path.
    EXPECT_FALSE(store.Dirty());
    EXPECT_FALSE(store.KeyExists("nan") || store.KeyExists("inf") || store.KeyExists("q") || store.KeyExists(""));
    EXPECT_TRUE(store.Flush());  // nothing to write, nowhere to write it
}

TEST_F(SaveGameStoreTest, ADamagedFileStartsEmptyAndIsReplacedWhole) {
    // In turn: text that does not parse, an array at the top level, entries of the wrong length or
    // type, and a number too large for a double.
    const char* damaged[] = {"{not json", "[1, 2]", "{\"vectors\": {\"k\": [1, 2]}, \"rotations\": {\"r\": \"x\"}}",
                             "{\"vectors\": {\"k\": [1, 2, 1e400]}}"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Open() reads it.
        std::ofstream(File()) << text;
        SaveGameStore store;
        store.Open(File());
        EXPECT_FALSE(store.KeyExists("k"));
        EXPECT_FALSE(store.KeyExists("r"));
        store.SaveVector3("k", {7, 8, 9});
        ASSERT_TRUE(store.Flush());
        SaveGameStore again;
        again.Open(File());
        EXPECT_EQ(again.LoadVector3("k"), (Vec3{7, 8, 9}));
    }
}

} // namespace
