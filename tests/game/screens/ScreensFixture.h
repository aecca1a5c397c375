// ScreensFixture.h: the game scene with the game's screens and menus (every panel from its layout file,
// placeholders where none is shipped) in place of the stand-in, on the flow fixture's manual
// clock. The game is not started by the fixture: tests drive the start-up.
#pragma once

#include "tests/game/flow/FlowFixture.h"

#include "game/flow/GameScene.h"
#include "game/menus/MenuComponents.h"
#include "game/screens/GameScreens.h"
#include "game/screens/PanelInterfaces.h"
#include "game/screens/UIManager.h"
#include "game/screens/WindowUI.h"

#include "engine/ui/UIScreen.h"

namespace screenstest {

class ScreensFixture : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        engine::ui::UIScreen::SetSize(540, 960);
        Solvane::UseGameScreens();
        Solvane::UseGameMenus();
        startGame_ = false;
        FlowFixture::SetUp();
        (void)Solvane::BuildWindowUI();  // as the window does, before the first frame
    }
    void TearDown() override {
        FlowFixture::TearDown();
        Solvane::SetScreensBuilder(nullptr);
        engine::ui::UIScreen::Reset();
    }
    Solvane::UIManager& UI() { return *Solvane::UIManager::Get(); }
    bool Shown(const char* panel) { return UI().IsShown(panel); }
};

} // namespace screenstest
