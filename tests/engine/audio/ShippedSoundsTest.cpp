// The shipped sound folder: every name the game plays is there, decodes, and has a sane length.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"

using namespace engine;

namespace {

// A non-empty environment variable wins. Otherwise the path is built from this source file's own
// location, three levels up from tests/engine/audio, so moving the file changes where it looks.
std::filesystem::path SoundsDir() {
    if (const char* a = std::getenv("SOLVANE_ASSETS"); a && *a) return std::filesystem::path(a) / "sounds";
    return std::filesystem::path(__FILE__).parent_path() / "../../../assets/sounds";
}

// Each name is compared literally, as a key of the loaded folder and inside the manifest text, so
// spelling and letter case must match both.
const char* const kSounds[] = {
    "ui_button_click", "orb_complete", "orb_hum", "star_on", "powered_ls_on", "powered_ls_off",
    "rocket_start", "firework_start", "lightbulb_on", "lightbulb_off", "candle_lit", "candle_off",
    "switch_on", "switch_off", "door_opening", "door_closing", "bomb_hot", "baloon_pop", "disco",
    "level_complete", "level_lost", "rank_up", "star1_A", "star2_A", "star3_A", "star1_B", "star2_B", "star3_B",
};

TEST(ShippedSounds, EveryPlayedNameDecodesAndIsInTheManifest) {
    std::vector<std::string> errors;
    auto clips = LoadClipFolder(SoundsDir().string(), &errors);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::ifstream mf(SoundsDir() / "sounds.json");
    ASSERT_TRUE(mf) << "no manifest in " << SoundsDir();
    std::stringstream manifest;
    manifest << mf.rdbuf();
    for (const char* name : kSounds) {
        SCOPED_TRACE(name);
        auto it = clips.find(name);
        // Ends the test at the first absent name, because the lines below dereference the
        // iterator.
        ASSERT_NE(it, clips.end());
        EXPECT_GT(it->second->Length(), 0.01);
        EXPECT_LT(it->second->Length(), 10.0);
        float peak = 0;
        for (float s : it->second->samples) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.1f);  // audible
        // A plain text search, not a JSON look-up: it needs exactly one space after the colon.
        EXPECT_NE(manifest.str().find("\"name\": \"" + std::string(name) + "\""), std::string::npos);
    }
}

TEST(ShippedSounds, MusicTracksDecodeAndCarryACategory) {
    auto music = LoadClipFolder((SoundsDir() / "music").string());
    ASSERT_GE(music.size(), 2u);
    std::ifstream mf(SoundsDir() / "sounds.json");
    std::stringstream manifest;
    manifest << mf.rdbuf();
    for (const auto& [name, clip] : music) {
        EXPECT_GT(clip->Length(), 4.0) << name;
        // Expects "category" directly after "clip", on a new line indented by six spaces.
        // Reformatting or reordering the manifest fails this check even if its data stays the
        // same.
        EXPECT_NE(manifest.str().find("\"clip\": \"" + name + "\",\n      \"category\""), std::string::npos) << name;
    }
}

} // namespace
