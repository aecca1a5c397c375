// The settings window's rows over the real state (each row shows its property at activation,
// a tap flips it and the switch follows; the window reports nothing), and the older menus'
// toggles: labels, icons and the "setting.set" payloads, sound and haptics a frame later.
#include "tests/game/menus/MenuFixture.h"

#include "game/menus/SettingsScreens.h"

#include "game/board/GameState.h"

namespace screenstest {
namespace {

using Solvane::MenuActions;
using Solvane::NewSettingUI;
using Zantic::Zanlib::InfraState;

class SettingsTest : public MenuFixture {
protected:
    NewSettingUI& Row(const char* name) {
        return *Panel(menus_->NewSettingsCanvas).FindChild(std::string("Panel/") + name)->GetComponent<NewSettingUI>();
    }
    Solvane::State& S() { return *state_; }
};

TEST_F(SettingsTest, TheListsSettingsButtonOpensTheWindowWhoseRowsFlipTheirProperties) {
    OpenMenu();
    Tap(List().GetComponent<Solvane::NewLevelSetsCanvas>()->SettingsButton);
    ASSERT_TRUE(Shown(menus_->NewSettingsCanvas));
    EXPECT_EQ(ActivePanel(), "NewSettingsCanvas");

    struct Case {
        const char* row;
        std::function<bool()> value;
    };
    const Case cases[] = {
        {"SnapRotate", [&] { return S().SnapRotate.Value(); }},
        {"SnapGrid", [&] { return S().SnapGrid.Value(); }},
        {"Bloom", [&] { return S().BloomActive.Value(); }},
        {"Sound", [&] { return InfraState::Instance->AudioEnabled.Value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        NewSettingUI& row = Row(c.row);
        const bool before = c.value();
        EXPECT_EQ(row.Switch->isOn, before);  // shown at activation
        Tap(row.Owner());
        EXPECT_EQ(c.value(), !before);
        EXPECT_EQ(row.Switch->isOn, !before);
        Settle(20);  // the knob slides to the new side
        EXPECT_EQ(row.Switch->Knob->anchoredPosition, !before ? row.Switch->OnPosition : row.Switch->OffPosition);
    }
    EXPECT_EQ(Solvane::Game::BloomEnabled(), S().BloomActive.Value());  // the game follows bloom

    // Closed, changed elsewhere, opened again: the row shows the new value without a slide.
    auto& window = *menus_->NewSettingsCanvas->GetComponent<Solvane::NewSettingsCanvas>();
    Tap(window.CloseButton);
    Settle();
    EXPECT_FALSE(Shown(menus_->NewSettingsCanvas));
    EXPECT_TRUE(Shown(menus_->NewLevelSetsCanvas));
    S().SnapRotate.SetValue(!S().SnapRotate.Value());
    Tap(List().GetComponent<Solvane::NewLevelSetsCanvas>()->SettingsButton);
    NewSettingUI& rotate = Row("SnapRotate");
    EXPECT_EQ(rotate.Switch->isOn, S().SnapRotate.Value());
    EXPECT_EQ(rotate.Switch->Knob->anchoredPosition,
              S().SnapRotate.Value() ? rotate.Switch->OnPosition : rotate.Switch->OffPosition);
    EXPECT_TRUE(Records("setting.set").empty());  // this window reports nothing
}

TEST_F(SettingsTest, TheOlderMenusTogglesSetTheirLabelsIconsAndReportEachChange) {
    engine::SceneObject& menu = Panel(menus_->MainMenu);
    menu.SetActive(true);
    Step(2);
    auto& m = *menu.GetComponent<MenuActions>();
    EXPECT_TRUE(m.SettingsArea->ActiveSelf());  // a level has begun
    S().SnapRotate.SetValue(true);
    S().SnapGrid.SetValue(true);
    S().BloomActive.SetValue(true);
    InfraState::Instance->AudioEnabled.SetValue(true);
    InfraState::Instance->HapticEnabled.SetValue(true);

    Tap(m.SnapRotateButton);
    EXPECT_EQ(m.SnapRotateText->text, "FREE\nROTATE");
    EXPECT_NEAR(m.SnapRotateImage->Owner().GetTransform().LocalEulerAngles().z, 115, 1e-3);
    Tap(m.SnapRotateButton);
    EXPECT_EQ(m.SnapRotateText->text, "SNAP\nROTATE");
    EXPECT_NEAR(m.SnapRotateImage->Owner().GetTransform().LocalEulerAngles().z, 90, 1e-3);

    Tap(m.SnapGridButton);
    EXPECT_EQ(m.SnapGridText->text, "FREE\nGRID");
    EXPECT_EQ(m.SnapGridImage->LocalPosition(), (engine::Vec2{0, 0}));
    Tap(m.SnapGridButton);
    EXPECT_EQ(m.SnapGridText->text, "SNAP\nGRID");
    EXPECT_EQ(m.SnapGridImage->LocalPosition(), (engine::Vec2{-15, 15}));

    Tap(m.BloomButton);
    EXPECT_EQ(m.BloomText->text, "FLAT");
    EXPECT_FALSE(m.BloomImage->ActiveSelf());
    EXPECT_TRUE(m.NoBloomImage->ActiveSelf());

    engine::ui::UIInput::Tap(CentreOf(m.SoundButton->Owner()));
    Step();  // the event system flips the switch in this frame
    EXPECT_FALSE(InfraState::Instance->AudioEnabled.Value());
    EXPECT_EQ(m.SoundText->text, "SOUND");  // refreshed one frame later
    Step(2);
    EXPECT_EQ(m.SoundText->text, "MUTE");
    Tap(m.HapticButton);
    EXPECT_EQ(m.HapticText->text, "HAPTIC OFF");

    const auto& conf = Solvane::GameConf();
    const std::vector<Json> expected = {
        {{"name", "snap.rotate"}, {"def_val", conf.snap_rotate_default}, {"set_val", false}},
        {{"name", "snap.rotate"}, {"def_val", conf.snap_rotate_default}, {"set_val", true}},
        {{"name", "snap.grid"}, {"def_val", conf.snap_grid_default}, {"set_val", false}},
        {{"name", "snap.grid"}, {"def_val", conf.snap_grid_default}, {"set_val", true}},
        {{"name", "bloom"}, {"def_val", conf.pp_hdr}, {"set_val", false}},
        {{"name", "sound"}, {"def_val", conf.audio_on_default}, {"set_val", false}},
        {{"name", "haptic"}, {"def_val", conf.haptic_on_default2}, {"set_val", false}},
    };
    EXPECT_EQ(Records("setting.set"), expected);
}

} // namespace
} // namespace screenstest
