// AdsWindowTest.cpp: the ad system in the program's window with the simulated networks (in
// developer mode, which lets ads through as a store install does): a rewarded skip puts the
// full-screen ad card up, closing it early pays nothing and the level
// stays, watching it to the end skips the level; an interstitial shows at the next-level
// opportunity the configuration opens; a direct install (no store) shows no ads at all.
#include "tests/window/WindowTestSupport.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// The card's close button ("X") on the 540 x 960 window, and its countdown.
constexpr int kCloseX = 492, kCloseY = 48;
constexpr auto kCountdown = 5s;

class AdsWindowTest : public windowtest::WindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    // An install in developer mode (ads allowed as in a store install, and every log line
    // printed), through the closed privacy notice to the first level.
    // The ad source is the test's parameter (past the first run's draw of one).
    void StartDeveloperInstall(const std::function<void(nlohmann::ordered_json&)>& change = {}) {
        AssetsWithConfig([&](nlohmann::ordered_json& c) {
            c["ads_source"] = GetParam();
            if (change) change(c);
        });
        StorePrefs([](engine::PrefsStore& store) {
            store.SetInt("game.force_dev", 1);
            store.SetInt("ads_source_set2", 1);
        });
        StartGame({"--verbose"}, 500ms);
        ASSERT_TRUE(WaitForOutput("privacy.show_prompt")) << Output();
        Key("Return");
        // The intro's tap to start; a card the ad source shows meanwhile takes the keys first.
        for (int i = 0; i < 8 && !WaitForOutput("level.ready", 1500ms); ++i) Key("Return");
        ASSERT_TRUE(WaitForOutput("level.ready")) << Output();
    }
    // Every key here gives the ad cards a moment to come and go.
    void Key(const std::string& key) { WindowTest::Key(key, 300ms); }
    // Lines holding both texts.
    size_t Lines(const std::string& a, const std::string& b) const {
        std::istringstream in(Output());
        size_t n = 0;
        for (std::string line; std::getline(in, line);) n += line.find(a) != std::string::npos && line.find(b) != std::string::npos;
        return n;
    }
    // Waits until the source has had `n` ads of `type` ready (the ad source initialises behind the
    // closed notice, loads, and loads again after each show).
    bool WaitForReady(const std::string& type, size_t n = 1, std::chrono::milliseconds limit = 20s) const {
        const std::string quoted = "\"type\":\"" + type + "\"";
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end && Lines("] ads.ready ", quoted) < n) std::this_thread::sleep_for(50ms);
        return Lines("] ads.ready ", quoted) >= n;
    }
    // The report the window prints when it closes: where the run left the game.
    nlohmann::json Report() const {
        const std::string out = Output();
        const size_t at = out.rfind("{\"frames\"");
        if (at == std::string::npos) return {};
        return nlohmann::json::parse(out.substr(at, out.find('\n', at) - at));
    }
};

} // namespace

TEST_P(AdsWindowTest, ARewardedSkipShowsTheAdAndSkipsTheLevelOnlyWhenWatchedToTheEnd) {
    StartDeveloperInstall();
    ASSERT_TRUE(WaitForReady("VideoRewarded")) << Output();
    Key("k");
    ASSERT_TRUE(WaitForCount("ads: simulated rewarded video on screen", 1)) << Output();
    Key("n");  // the card takes the keys: the game's next-level key does nothing
    std::this_thread::sleep_for(1s);
    ClickAt(kCloseX, kCloseY, 1s);  // early
    ASSERT_TRUE(WaitForCount("ads: simulated ad closed early", 1)) << Output();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Count("level.ready"), 1u) << "not paid: the level stays";

    ASSERT_TRUE(WaitForReady("VideoRewarded", 2)) << Output();
    Key("k");
    ASSERT_TRUE(WaitForCount("ads: simulated rewarded video on screen", 2)) << Output();
    std::this_thread::sleep_for(kCountdown + 500ms);
    ClickAt(kCloseX, kCloseY, 1s);
    ASSERT_TRUE(WaitForCount("ads: simulated ad closed after its end", 1)) << Output();
    ASSERT_TRUE(WaitForCount("level.ready", 2)) << Output();
    Quit();
    const nlohmann::json report = Report();
    EXPECT_EQ(report["level"], 2) << Output();
    EXPECT_EQ(report["levels_won"], 0) << "skipped, not won";
    EXPECT_EQ(Count("ads: simulated interstitial on screen"), 0u) << "the shipped settings hold interstitials back";
}

TEST_P(AdsWindowTest, AnInterstitialShowsAtTheNextLevelOpportunityTheSettingsOpen) {
    StartDeveloperInstall([](nlohmann::ordered_json& c) {
        c["ads_video_min_level_num"] = 1;
        c["ads_video_min_level_wins"] = 0;
        c["ads_video_min_delay_sec"] = 0.0;
    });
    ASSERT_TRUE(WaitForReady("VideoInterstitial")) << Output();
    Key("n");  // the next level, with its ad opportunity
    ASSERT_TRUE(WaitForCount("ads: simulated interstitial on screen", 1)) << Output();
    EXPECT_EQ(Count("level.ready"), 1u) << "the next level waits for the ad";
    std::this_thread::sleep_for(kCountdown + 500ms);
    Key("Return");  // an interstitial over its countdown closes with Enter too
    ASSERT_TRUE(WaitForCount("ads: simulated ad closed after its end", 1)) << Output();
    ASSERT_TRUE(WaitForCount("level.ready", 2)) << Output();
    Key("n");  // the cooldown after an ad holds the next one back
    ASSERT_TRUE(WaitForCount("level.ready", 3)) << Output();
    EXPECT_EQ(Count("ads: simulated interstitial on screen"), 1u);
    Quit();
    EXPECT_EQ(Report()["level"], 3) << Output();
}

// The mobile-ads adapter alone (the shipped source), and the mediation chain over the mediation SDK.
INSTANTIATE_TEST_SUITE_P(Sources, AdsWindowTest, ::testing::Values("AdMob", "MD_I"));

TEST_F(AdsWindowTest, ADirectInstallShowsNoAdAndARewardedSkipIsNotPaid) {
    StartGame({"--verbose"}, 500ms);
    ASSERT_TRUE(WaitForOutput("privacy.show_prompt")) << Output();
    Key("Return");
    Key("Return");  // the intro's tap to start
    ASSERT_TRUE(WaitForOutput("level.ready")) << Output();
    std::this_thread::sleep_for(2s);  // time for a source to load, were it allowed to
    Key("k");
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(Count("ads: simulated"), 0u) << Output();
    EXPECT_EQ(Count("level.ready"), 1u);
    Quit();
    EXPECT_EQ(Report()["level"], 1);
}
