// The record panel from its layout on a started game: shown with the state's RecordMovements,
// its buttons record, stop, play back and share (to a loopback level host and link service).
#include "tests/game/screens/ScreensFixture.h"

#include "game/board/DragableWithRuler.h"
#include "game/board/GameState.h"
#include "game/screens/RecordCanvas.h"
#include "game/share/BoardSharing.h"

#include "framework/base/IdentitySettings.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace {

// Drives one recording from start to shared link through the panel's own buttons. SetUp points
// both services at the loopback server, waits for a level, then sets RecordMovements in the state,
// which brings the panel up. The single test records a mirror move, stops, plays it back and
// shares it, each step relying on the recording left by the one before. Links arrive through a
// callback into links_.
class RecordCanvasTest : public screenstest::ScreensFixture {
protected:
    void Configure(Solvane::Config& conf) override {
        conf.intro = false;
        conf.privacy_system = false;
        conf.deeplink_url = std::string();
    }
    void SetUp() override {
        // Both hosts share one server, so only the path tells an upload from a link request.
        for (const char* host : {"upload", "link"}) Zantic::Zanlib::IdentitySettings::SetHost(host, server_.BaseUrl());
        server_.Route(Solvane::BoardSharing::kUploadPath, {200, R"({"content_id":"rec1"})"});
        server_.Route("/v1/url", {200, R"({"url":"solvane://open?ztcm_action=lvl&ztc_cid=rec1"})"});
        Solvane::BoardSharing::OnLinkShared = [this](const std::string& link) { links_.push_back(link); };
        ScreensFixture::SetUp();
        ASSERT_TRUE(PumpUntil([&] { return Game().LevelIsReady(); })) << "no level";
        state_->ShareNoticeGiven = true;
        state_->RecordMovements = true;
        Step(2);
    }
    // The callback captures this fixture, so it is cleared before the fixture goes.
    void TearDown() override {
        Solvane::BoardSharing::OnLinkShared = nullptr;
        ScreensFixture::TearDown();
        Zantic::Zanlib::IdentitySettings::Reset();
    }
    // Has to find the panel while it is hidden too: the test's last check reads it inactive.
    Solvane::RecordCanvas& Panel() { return *engine::FindObjectOfType<Solvane::RecordCanvas>(true); }
    // The frame stepped after the press lets its effect show before the caller checks. A failed
    // assert leaves only this helper, not the test.
    void Press(const engine::Ref<engine::ui::Button>& button) {
        ASSERT_NE(button.Get(), nullptr);
        button.Get()->Press();
        Step();
    }
    engine::Color Light() { return Panel().RecImage.Get()->color; }

    testsupport::LoopbackServer server_;
    std::vector<std::string> links_;
};

TEST_F(RecordCanvasTest, ThePanelFollowsTheStateAndItsButtonsRecordStopPlayAndShare) {
    ASSERT_TRUE(Panel().Owner().ActiveInHierarchy());
    Press(Panel().RecordBtn);
    EXPECT_TRUE(Game().RecordingMode());
    EXPECT_EQ(Light().g, 0.0f);  // red
    // A move of the mirror while recording.
    engine::SceneObject& mirror = *Game().Serializer().UidToGo().at("3-mirror");
    mirror.GetComponentInChildren<Solvane::DragableWithRuler>(true)->OnSelect();
    Step();
    // One move per frame, x going 1.3, 1.1, 0.9, 0.7, 0.5.
    for (int i = 1; i <= 5; ++i) {
        mirror.GetTransform().SetPosition({1.5f - 0.2f * static_cast<float>(i), -3, 0});
        Step();
    }
    Press(Panel().RecordBtn);  // while recording: the same as stop
    EXPECT_FALSE(Game().RecordingMode());
    EXPECT_EQ(Light().g, 1.0f);
    ASSERT_TRUE(Game().currRecording.has_value());
    // Five moves of one object make one entry, not five.
    ASSERT_EQ(Game().currRecording->size(), 1u);

    Press(Panel().PlayBtn);
    EXPECT_TRUE(Game().PlaybackMode());
    EXPECT_FLOAT_EQ(mirror.GetTransform().Position().x, 1.5f);  // back at its first pose
    Press(Panel().StopBtn);
    EXPECT_FALSE(Game().PlaybackMode());

    Press(Panel().ShareBtn);
    // The link comes after requests to the server, so frames are pumped until the callback has
    // run.
    ASSERT_TRUE(PumpUntil([&] { return !links_.empty(); }));
    EXPECT_EQ(links_[0], "solvane://open?ztcm_action=lvl&ztc_cid=rec1");
    const auto uploads = server_.RequestsTo(Solvane::BoardSharing::kUploadPath);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_NE(uploads[0].body.find("\"record\":[{\"uid\":\"3-mirror\""), std::string::npos) << uploads[0].body;

    // Hiding needs no button: the panel follows the state on the next frame.
    state_->RecordMovements = false;
    Step();
    EXPECT_FALSE(Panel().Owner().ActiveInHierarchy());
}

} // namespace
