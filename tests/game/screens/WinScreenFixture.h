// WinScreenFixture.h: the game's screens with the current win screen (`ui3` "new") and the rank
// system on, no intro, notice or double-stars offer; the first level up and the win screen's
// component at hand. Tests drive the screen on the manual clock.
#pragma once

#include "tests/game/screens/ScreensFixture.h"

#include "game/screens/NewWinCanvas.h"

namespace screenstest {

class WinScreenFixture : public ScreensFixture {
protected:
    void Configure(Solvane::Config& conf) override {
        conf.ui3 = "new";
        conf.intro = false;
        conf.privacy_system = false;
        conf.rank_system = true;
        conf.offer_2x_stars_interval = 0;
    }
    void SetUp() override {
        ScreensFixture::SetUp();
        ASSERT_TRUE(PumpUntil([&] { return Game().LevelIsReady(); }));
        win_ = UI().NewWinCanvas.Get()->GetComponent<Solvane::NewWinCanvas>();
        ASSERT_NE(win_, nullptr);
    }

    Solvane::NewWinCanvas* win_ = nullptr;  // the win screen
};

} // namespace screenstest
