// The HUD's visibility step over its inputs, one row per case on a fresh scene: the settings
// that gate the edit, sandbox and music buttons, the rate-us test with the first reason that
// holds, the skip effect, a custom level (no label, the edit button without edit_level2), the
// sandbox entered from the menu (with and without a piece) and from a level, the game-over scene
// (the rate-us button swings); and record mode, where the HUD hides itself and only a triple tap
// shows it.
#include "tests/game/screens/ScreensFixture.h"

#include "game/look/SceneEffects.h"
#include "game/sandbox/Playground.h"
#include "game/screens/GameHud.h"

#include "framework/state/InfraState.h"

#include "engine/ui/Graphic.h"

#include <cctype>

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

// Where the HUD is when its step runs.
enum class Where {
    Level,           // the first level
    Custom,          // a level opened by name (a custom level)
    SandboxEmpty,    // the sandbox entered from the menu, nothing added
    SandboxPiece,    // the same with one piece added
    SandboxFromLevel,// the sandbox entered from the level (its pieces set aside and copied)
    GameOver,        // the scene past the last level of the last set
};

// One case: the inputs, then the buttons the step leaves on.
struct HudCase {
    const char* what;
    bool playground, editLevel2, sandboxBtn, musicBtn, interstitials, storeInstall;
    const char* connectivity;  // InfraState.AdsDisabledForNoConnectivity
    const char* skipEffect;
    Where where;
    // Expected:
    bool label, edit, sandbox, music;
    const char* rateUsReason;  // "" when the button stays hidden
    bool glow, grad;
    bool add, exit, trash;     // the sandbox's buttons (trash, colour and share go together)
    bool swings;               // the rate-us button's swing runs
};

void PrintTo(const HudCase& c, std::ostream* os) { *os << c.what; }

const HudCase kCases[] = {
    {"defaults of a store install", false, false, false, true, true, true, "", "", Where::Level,
     true, false, false, true, "", false, false, false, false, false, false},
    {"no interstitials: the first reason", true, false, false, true, false, false, "disabled", "glow", Where::Level,
     true, false, false, true, "ads_show_interstitial_false", true, false, false, false, false, false},
    {"not from a store", false, false, false, false, true, false, "", "grad", Where::Level,
     true, false, false, false, "bad_app_store", false, true, false, false, false, false},
    {"ads off for no connectivity", false, false, false, true, true, true, "disabled", "", Where::Level,
     true, false, false, true, "ads_disabled_no_connectivity", false, false, false, false, false, false},
    {"sandbox and edit buttons by their settings", true, true, true, true, true, true, "", "", Where::Level,
     true, true, true, true, "", false, false, false, false, false, false},
    {"edit and sandbox need the playground", false, true, true, true, true, true, "", "", Where::Level,
     true, false, false, true, "", false, false, false, false, false, false},
    {"a custom level: no label, edit without edit_level2", true, false, false, true, true, true, "", "", Where::Custom,
     false, true, false, true, "", false, false, false, false, false, false},
    {"sandbox from the menu: add only, no way back to a level", true, true, true, true, true, true, "", "", Where::SandboxEmpty,
     false, false, false, false, "", false, false, true, false, false, false},
    {"sandbox with a piece: trash, colour and share", true, true, true, true, true, true, "", "", Where::SandboxPiece,
     false, false, false, false, "", false, false, true, false, true, false},
    {"sandbox from the level: the way back", true, true, true, true, true, true, "", "", Where::SandboxFromLevel,
     false, false, false, false, "", false, false, true, true, true, false},
    {"game over: no label, rate-us swings for game_over", true, true, true, true, false, false, "disabled", "", Where::GameOver,
     false, true, true, true, "game_over", false, false, false, false, false, true},
    {"game over without the playground", false, false, false, false, true, true, "", "", Where::GameOver,
     false, false, false, false, "game_over", false, false, false, false, false, true},
};

class HudRows : public HudVisibility, public ::testing::WithParamInterface<HudCase> {
protected:
    // Takes the game to where the case's HUD is.
    void Go(Where where) {
        Solvane::Playground& sandbox = Solvane::Playground::Ensure();
        switch (where) {
        case Where::Level: return;
        case Where::Custom: {
            engine::Task<bool> opened = Game().LoadLevelByName("json:level_002");
            ASSERT_TRUE(Await(opened, 600)) << "the level did not open";
            ASSERT_TRUE(opened.Result());
            ASSERT_TRUE(Game().IsCustomLevel());
            return;
        }
        case Where::SandboxEmpty:
        case Where::SandboxPiece: {
            engine::Task<void> entered = sandbox.EnterPlaygroundMode(false);
            ASSERT_TRUE(Await(entered));
            if (where == Where::SandboxPiece) {
                engine::Task<engine::SceneObject*> added = sandbox.AddByCode("mirror");
                ASSERT_TRUE(Await(added));
                ASSERT_NE(added.Result(), nullptr);
            }
            ASSERT_FALSE(Game().MidLevel());
            return;
        }
        case Where::SandboxFromLevel: {
            engine::Task<void> edit = sandbox.EditCurrentLevel();
            ASSERT_TRUE(Await(edit));
            ASSERT_TRUE(Game().MidLevel());
            return;
        }
        case Where::GameOver: {
            Game().UnlockAllLevels();
            const auto& map = *Zantic::Zanlib::LevelMapManager::Instance;
            const auto last = map.TryGetLevelSetByNum(map.NumLevelSets());
            ASSERT_TRUE(last);
            engine::Task<bool> loaded = Game().LoadSpecificLevel(map.GetNumLevelsInSet(*last), *last);
            ASSERT_TRUE(Await(loaded));
            ASSERT_TRUE(loaded.Result());
            engine::Task<void> past = Game().LoadNextLevel(false);
            ASSERT_TRUE(Await(past));
            ASSERT_TRUE(PumpUntil([&] { return Game().TransitionsPending() == 0; }));
            ASSERT_TRUE(Game().IsGameOverScene());
            return;
        }
        }
    }
};

TEST_P(HudRows, EachCaseShowsItsButtons) {
    const HudCase& c = GetParam();
    auto* infra = Zantic::Zanlib::InfraState::Instance;
    ASSERT_NE(infra, nullptr);
    Solvane::Config& conf = Solvane::GameConf();
    conf.playground = c.playground;
    conf.edit_level2 = c.editLevel2;
    conf.sandbox_gamehud_btn = c.sandboxBtn;
    conf.music_gamehud_btn = c.musicBtn;
    conf.ads_show_interstitial = c.interstitials;
    conf.skip_effect = c.skipEffect;
    infra->ForceDev.SetValue(c.storeInstall);  // a developer install counts as a store's
    infra->AdsDisabledForNoConnectivity.SetValue(c.connectivity);
    Go(c.where);
    if (HasFatalFailure()) return;
    // Twice, as the menus and the sandbox refresh the HUD that is up: the step alone decides.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        UI().GameHudActive(true);
        ASSERT_TRUE(Shown("GameHudCanvas"));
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
        EXPECT_EQ(On(hud_->PGAddItemBtn), c.add);
        EXPECT_EQ(On(hud_->ExitSandboxBtn), c.exit);
        EXPECT_EQ(On(hud_->PGTrashBtn), c.trash);
        EXPECT_EQ(On(hud_->PGColorBtn), c.trash);
        EXPECT_EQ(On(hud_->PGShareBtn), c.trash);
        ASSERT_TRUE(hud_->rateUsSE) << "the rate-us button has no swing";
        EXPECT_EQ(hud_->rateUsSE->semiRotateTween.IsActive(), c.swings);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HudRows, ::testing::ValuesIn(kCases), [](const ::testing::TestParamInfo<HudCase>& p) {
    std::string name;
    for (const char* ch = p.param.what; *ch; ++ch)
        if (std::isalnum(static_cast<unsigned char>(*ch))) name += *ch;
    return name;
});

// Out of the game-over scene the swing stops: a level after it leaves the button still.
TEST_F(HudVisibility, TheRateUsSwingStopsOutsideTheGameOverScene) {
    Solvane::GameConf().ads_show_interstitial = false;  // the rate-us button shows on a level too
    ASSERT_TRUE(hud_->rateUsSE);
    hud_->rateUsSE->StartSemiRotation(hud_->rateUsSE->SemiRotateAngle, 1);
    UI().GameHudActive(true);
    EXPECT_TRUE(On(hud_->RateUsBtn));
    EXPECT_FALSE(hud_->rateUsSE->semiRotateTween.IsActive());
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
