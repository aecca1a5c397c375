// PrivacyNoticeWindowTest.cpp: a new install's first window is the privacy notice, and until it
// is closed nothing that touches personal data runs (the device data, the attribution service,
// the advertising identifier) and the game does not start; its button or Enter closes it, which
// grants consent for this and every later run.
#include "tests/window/WindowTestSupport.h"

namespace {

using namespace std::chrono_literals;

// Log lines of what only runs once personal data may be collected.
const char* const kPersonalData[] = {"] device_data ", "KochavaService initialized", "] advertising_id "};

class PrivacyNoticeWindowTest : public windowtest::WindowTest {
protected:
    bool Printed(const std::string& text) const { return Output().find(text) != std::string::npos; }
    void ExpectPersonalDataHeld() const {
        for (const char* line : kPersonalData) EXPECT_FALSE(Printed(line)) << line << " ran before the notice closed";
        EXPECT_FALSE(Printed("level.ready")) << "the game started behind the notice";
    }
};

// The notice's "Continue" button on the 540 x 960 window: the panel (920 x 1040 at scale 0.5)
// is centred, the button 130 high with its bottom 70 above the panel's.
constexpr int kContinueX = 270, kContinueY = 672;

} // namespace

TEST_F(PrivacyNoticeWindowTest, NoticeHoldsThePersonalDataServicesUntilItsButtonClosesIt) {
    StartGame({"--verbose"}, 500ms);
    ASSERT_TRUE(WaitForOutput("privacy.show_prompt")) << Output();
    std::this_thread::sleep_for(2s);  // frames go by: nothing is released by time
    ExpectPersonalDataHeld();
    ClickAt(120, 300, 1s);            // on the panel, beside the button: the notice stays
    ClickAt(270, 900, 1s);            // on the backdrop: the level's place, not the level
    ExpectPersonalDataHeld();

    ClickAt(kContinueX, kContinueY);
    EXPECT_TRUE(WaitForOutput("privacy.user_accept"));
    for (const char* line : kPersonalData) EXPECT_TRUE(WaitForOutput(line)) << line;
    ClickAt(270, 480);                // the intro's tap to start
    EXPECT_TRUE(WaitForOutput("level.ready"));  // then the game starts
    Quit();
    engine::PrefsStore& store = Reopen();
    EXPECT_EQ(store.GetInt("zantic_enum_game.privacy.consent"), 1);  // Granted
    EXPECT_EQ(store.GetInt("game.privacy.pii_allowed"), 1);
}

TEST_F(PrivacyNoticeWindowTest, EnterClosesTheNoticeAndALaterRunShowsNone) {
    StartGame({"--verbose"}, 500ms);
    ASSERT_TRUE(WaitForOutput("privacy.show_prompt")) << Output();
    ASSERT_EQ(Xdo("key --window " + window_ + " Return"), 0);
    EXPECT_TRUE(WaitForOutput("privacy.user_accept"));
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(Xdo("key --window " + window_ + " Return"), 0);  // the intro's tap to start
    EXPECT_TRUE(WaitForOutput("level.ready"));
    Quit();

    StartGame({"--verbose"}, 500ms);
    ASSERT_EQ(Xdo("key --window " + window_ + " Return"), 0);  // no notice: the intro's tap
    EXPECT_TRUE(WaitForOutput("level.ready")) << Output();
    EXPECT_TRUE(WaitForOutput("advertising_id"));
    EXPECT_FALSE(Printed("privacy.show_prompt"));
    Quit();
}
