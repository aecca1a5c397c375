// The HUD's visibility step over its inputs, one row per case: the settings that gate the edit,
// sandbox and music buttons, the rate-us test with the first reason that holds, the skip effect,
// a custom level (no label, the edit button without edit_level2), and record mode, where the HUD
// hides itself and only a triple tap shows it.
#include "tests/game/screens/ScreensFixture.h"

#include "game/screens/GameHud.h"

#include "framework/state/InfraState.h"

#include "engine/ui/Graphic.h"

using screenstest::ScreensFixture;
using Solvane::GameHud;

namespace {

class HudVisibility : public ScreensFixture {
protected:
    void Configure(Solvane::Config& conf) override {
        conf.intro = false;
        conf.privacy_system = false;
    }
    void SetUp() override {
        ScreensFixture::SetUp();
        ASSERT_TRUE(PumpUntil([&] { return Game().LevelIsReady(); }));
        Step(2);
        hud_ = UI().GameHudCanvas.Get()->GetComponent<GameHud>();
        ASSERT_NE(hud_, nullptr);
        ASSERT_TRUE(Shown("GameHudCanvas"));
    }
    void TearDown() override {
        if (auto* infra = Zantic::Zanlib::InfraState::Instance) {
            infra->ForceDev.SetValue(false);
            infra->AdsDisabledForNoConnectivity.SetValue("");
            infra->RecordMode.SetValue(false);
        }
        ScreensFixture::TearDown();
    }
    static bool On(const GameHud::ObjectRef& o) { return o && o->ActiveSelf(); }

    GameHud* hud_ = nullptr;
};

// One case: the inputs, then the buttons the step leaves on.
struct HudCase {
    const char* what;
    bool playground, editLevel2, sandboxBtn, musicBtn, interstitials, storeInstall;
    const char* connectivity;  // InfraState.AdsDisabledForNoConnectivity
    const char* skipEffect;
    bool custom;               // a level opened by name (a custom level)
    // Expected:
    bool label, edit, sandbox, music;
    const char* rateUsReason;  // "" when the button stays hidden
    bool glow, grad;
};

const HudCase kCases[] = {
    {"defaults of a store install", false, false, false, true, true, true, "", "", false,
     true, false, false, true, "", false, false},
    {"no interstitials: the first reason", true, false, false, true, false, false, "disabled", "glow", false,
     true, false, false, true, "ads_show_interstitial_false", true, false},
    {"not from a store", false, false, false, false, true, false, "", "grad", false,
     true, false, false, false, "bad_app_store", false, true},
    {"ads off for no connectivity", false, false, false, true, true, true, "disabled", "", false,
     true, false, false, true, "ads_disabled_no_connectivity", false, false},
    {"sandbox and edit buttons by their settings", true, true, true, true, true, true, "", "", false,
     true, true, true, true, "", false, false},
    {"edit and sandbox need the playground", false, true, true, true, true, true, "", "", false,
     true, false, false, true, "", false, false},
    {"a custom level: no label, edit without edit_level2", true, false, false, true, true, true, "", "", true,
     false, true, false, true, "", false, false},
};

TEST_F(HudVisibility, EachCaseShowsItsButtons) {
    auto* infra = Zantic::Zanlib::InfraState::Instance;
    ASSERT_NE(infra, nullptr);
    for (const HudCase& c : kCases) {
        SCOPED_TRACE(c.what);
        Solvane::Config& conf = Solvane::GameConf();
        conf.playground = c.playground;
        conf.edit_level2 = c.editLevel2;
        conf.sandbox_gamehud_btn = c.sandboxBtn;
        conf.music_gamehud_btn = c.musicBtn;
        conf.ads_show_interstitial = c.interstitials;
        conf.skip_effect = c.skipEffect;
        infra->ForceDev.SetValue(c.storeInstall);  // a developer install counts as a store's
        infra->AdsDisabledForNoConnectivity.SetValue(c.connectivity);
        if (c.custom) {
            engine::Task<bool> opened = Game().LoadLevelByName("json:level_002");
            ASSERT_TRUE(Await(opened, 600)) << "the level did not open";
            ASSERT_TRUE(opened.Result());
            ASSERT_TRUE(Game().IsCustomLevel());
        }
        UI().GameHudActive(true);  // the HUD is up: its step runs again
        EXPECT_EQ(hud_->Level.Get()->Enabled(), c.label);
        if (c.label) {
            EXPECT_EQ(hud_->Level.Get()->text, "1 - 1");
        }
        EXPECT_EQ(On(hud_->EditLevelBtn), c.edit);
        EXPECT_EQ(On(hud_->SandboxBtn), c.sandbox);
        EXPECT_EQ(On(hud_->MusicBtn), c.music);
        EXPECT_EQ(On(hud_->RateUsBtn), *c.rateUsReason != 0);
        EXPECT_EQ(GameHud::RateUsReason(), c.rateUsReason);
        if (*c.rateUsReason) {
            EXPECT_EQ(GameHud::rateUsShowReason, c.rateUsReason);
        }
        EXPECT_EQ(On(hud_->SkipEffect), c.glow);
        EXPECT_EQ(On(hud_->SkipGradEffect), c.grad);
        EXPECT_FALSE(On(hud_->PGAddItemBtn)) << "no sandbox buttons outside the sandbox";
        EXPECT_FALSE(On(hud_->ExitSandboxBtn));
        EXPECT_FALSE(On(hud_->PGTrashBtn));
    }
}

// Record mode: the step hides the HUD; a triple tap (not two, not four) brings it back and the
// next one hides it again.
TEST_F(HudVisibility, InRecordModeOnlyATripleTapShowsTheHud) {
    Zantic::Zanlib::InfraState::Instance->RecordMode.SetValue(true);
    UI().GameHudActive(true);
    EXPECT_FALSE(Shown("GameHudCanvas"));
    const struct {
        int taps;
        bool shownAfter;
    } taps[] = {{2, false}, {4, false}, {3, true}, {2, true}, {3, false}, {3, true}};
    for (const auto& t : taps) {
        SCOPED_TRACE(std::to_string(t.taps) + " taps");
        hud_->OnTap(t.taps);
        EXPECT_EQ(Shown("GameHudCanvas"), t.shownAfter);
    }
    // Out of record mode taps change nothing and the step leaves the HUD up.
    Zantic::Zanlib::InfraState::Instance->RecordMode.SetValue(false);
    hud_->OnTap(3);
    EXPECT_TRUE(Shown("GameHudCanvas"));
    UI().GameHudActive(true);
    EXPECT_TRUE(Shown("GameHudCanvas"));
}

} // namespace
