// The sound table: the shipped one loads whole; a hand-made one with bad lines keeps the good ones.
#include "engine/audio/SoundManifest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Follows the same rule as SoundsDir in ShippedSoundsTest.cpp, so a change to the folder layout
// has to be made in both.
std::string ShippedSounds() {
    if (const char* a = std::getenv("SOLVANE_ASSETS"); a && *a) return (std::filesystem::path(a) / "sounds").string();
    return (std::filesystem::path(__FILE__).parent_path() / "../../../assets/sounds").string();
}

TEST(SoundManifest, ShippedTableLoadsEverySoundAndTrack) {
    const SoundManifest m = LoadSoundManifest(ShippedSounds());
    EXPECT_TRUE(m.errors.empty()) << m.errors.front();
    // Vector equality also fixes the order of the groups and rules out extra ones.
    EXPECT_EQ(m.mixerGroups, (std::vector<std::string>{"Sounds", "Music"}));
    const SoundEntry* hum = m.Find("orb_hum");
    ASSERT_NE(hum, nullptr);
    EXPECT_TRUE(hum->loop);
    // Stops here if the clip did not load, since the next line reads its name through the pointer.
    ASSERT_TRUE(hum->clip);
    EXPECT_EQ(hum->clip->name, "orb_hum");
    const SoundEntry* done = m.Find("orb_complete");
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->loop);
    ASSERT_GE(m.music.size(), 2u);
    for (const MusicEntry& t : m.music) {
        EXPECT_FALSE(t.category.empty());
        EXPECT_TRUE(t.clip);
    }
    EXPECT_EQ(m.Find("nope"), nullptr);
}

TEST(SoundManifest, BadEntriesAreReportedAndSkippedAndPathsStayInside) {
    testsupport::TempDir dir;
    // 80 samples at 8000 Hz, 10 ms of real audio, so that entries pointing at a.wav fail only for
    // their own faults.
    auto clip = MakeClip("a", 8000, 1, std::vector<float>(80, 0.5f));
    ASSERT_TRUE(WriteWav16(*clip.clip, (dir / "a.wav").string()));
    // The stream is a temporary: it closes at the end of the statement, so the text is on disk
    // before the loader reads it.
    std::ofstream(dir / "sounds.json") << R"({
      "sounds": [
        {"name": "good", "file": "a.wav", "volume": 0.5, "loop": true},
        {"file": "a.wav"},
        {"name": "escape", "file": "../a.wav"},
        {"name": "absolute", "file": "/etc/passwd"},
        {"name": "missing", "file": "missing.wav"},
        {"name": "loud", "file": "a.wav", "volume": -2}
      ]
    })";
    const SoundManifest m = LoadSoundManifest(dir.Path().string());
    const SoundEntry* good = m.Find("good");
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(good->clip);
    EXPECT_FLOAT_EQ(good->volume, 0.5f);
    EXPECT_TRUE(good->loop);
    // Bad entries end in two ways. One whose file is outside the folder or absent stays in the
    // table with a null clip, while one with a negative volume is dropped and Find returns null.
    ASSERT_NE(m.Find("escape"), nullptr);
    EXPECT_FALSE(m.Find("escape")->clip);
    EXPECT_FALSE(m.Find("absolute")->clip);
    EXPECT_FALSE(m.Find("missing")->clip);
    EXPECT_EQ(m.Find("loud"), nullptr);
    // Matches the five bad entries: the nameless one, escape, absolute, missing and loud.
    EXPECT_EQ(m.errors.size(), 5u);
}

// Tries three stages in one folder: no file, text that is not JSON, and valid JSON with a value of
// the wrong type. An exception escaping from the loader would fail the test.
TEST(SoundManifest, MissingOrBrokenFileIsAnErrorNotAnException) {
    testsupport::TempDir dir;
    EXPECT_FALSE(LoadSoundManifest(dir.Path().string()).errors.empty());
    std::ofstream(dir / "sounds.json") << "{ not json";
    EXPECT_FALSE(LoadSoundManifest(dir.Path().string()).errors.empty());
    std::ofstream(dir / "sounds.json", std::ios::trunc) << R"({"sounds": [{"name": "x", "volume": "loud"}]})";
    const SoundManifest m = LoadSoundManifest(dir.Path().string());
    EXPECT_FALSE(m.errors.empty());
}

} // namespace
