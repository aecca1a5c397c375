// The demonstration's screens with taps through the event system: the win window's reward and
// its doubling, the lose window's restart and revive, the wait of the UI system on its windows,
// the skins (their tiles, prices and the hue of the second colour) and the HUD's labels.
#include "tests/game/casual/CasualFixture.h"

#include "engine/async/TaskCompletionSource.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIRenderer.h"

#include <array>
#include <cmath>
#include <typeinfo>
#include <cstdlib>
#include <filesystem>

namespace casualtest {
namespace {

class CasualScreensTest : public CasualFixture {
protected:
    tmp_WinCanvas& Win() { return Window<tmp_WinCanvas>("tmp_WinCanvas"); }
    tmp_LoseCanvas& Lose() { return Window<tmp_LoseCanvas>("tmp_LoseCanvas"); }
    ClickMeGameCanvas& Board() { return Window<ClickMeGameCanvas>("ClickMeGameCanvas"); }
    int Coins() { return CurrencySystem::Instance->CoinsCount(); }
    // Distance of two hues on the colour circle.
    static float HueGap(float a, float b) {
        const float d = std::fabs(a - b);
        return std::min(d, 1 - d);
    }
};

TEST_F(CasualScreensTest, AWinPaysItsRewardDoubledOncePerWatchedVideo) {
    Tap(Board().ClickMeButton);
    ASSERT_TRUE(Shown("tmp_WinCanvas"));
    EXPECT_EQ(ClickMeGame::Instance->CurrCoinsReward, 20);
    EXPECT_EQ(Label(Win().CoinsReward), "20");
    Tap(Win().DoubleButton);
    Tap(Win().DoubleButton);  // doubling twice: four times the reward
    EXPECT_EQ(Label(Win().CoinsReward), "80");
    EXPECT_EQ(Calls("Game_Rewarded(win)"), 2u);
    system_.reward = false;   // a video not watched to its end pays nothing
    Tap(Win().DoubleButton);
    EXPECT_EQ(Win().coinsReward, 80);
    Tap(Win().ContinueButton);
    EXPECT_FALSE(Shown("tmp_WinCanvas"));
    EXPECT_EQ(Coins(), 80);
    EXPECT_EQ(Calls("Level_Ready(false)"), 2u);  // the continue loaded the next level
}

// While its video is awaited the window takes no second tap: one video, one doubling; and
// continue waits for the answer.
TEST_F(CasualScreensTest, TheDoublingTakesNoSecondTapWhileItsVideoIsAwaited) {
    Tap(Board().ClickMeButton);
    system_.pendingReward.emplace();
    Tap(Win().DoubleButton);
    Tap(Win().DoubleButton);
    Tap(Win().ContinueButton);
    EXPECT_EQ(Calls("Game_Rewarded(win)"), 1u);
    EXPECT_TRUE(Shown("tmp_WinCanvas"));
    (void)system_.pendingReward->TrySetResult(true);
    system_.pendingReward.reset();
    Step(2);
    EXPECT_EQ(Label(Win().CoinsReward), "40");
    Tap(Win().ContinueButton);
    EXPECT_EQ(Coins(), 40);
}

// The lose window: the UI system's wait ends only when the window closes; restart costs a life,
// revive needs its video.
TEST_F(CasualScreensTest, TheLoseWindowIsAwaitedUntilItClosesAndRestartCostsALife) {
    UISystem& ui = *UISystem::Instance.Get();
    engine::Task<void> shown = ui.ShowLoseCanvas();
    Step(10);
    EXPECT_TRUE(Shown("tmp_LoseCanvas"));
    EXPECT_FALSE(shown.IsCompleted());
    system_.reward = false;
    Tap(Lose().ReviveButton);
    EXPECT_TRUE(Shown("tmp_LoseCanvas"));  // not watched: the window stays
    EXPECT_FALSE(shown.IsCompleted());
    Tap(Lose().RestartButton);
    EXPECT_FALSE(Shown("tmp_LoseCanvas"));
    EXPECT_TRUE(shown.IsCompleted());
    EXPECT_EQ(LivesSystem::Instance->Lives(), 4);

    Tap(Board().DontClickMeButton);  // the board's binding: the loss, then the window
    ASSERT_TRUE(Shown("tmp_LoseCanvas"));
    system_.reward = true;
    Tap(Lose().ReviveButton);
    EXPECT_FALSE(Shown("tmp_LoseCanvas"));
    EXPECT_EQ(LivesSystem::Instance->Lives(), 4);  // a revive costs nothing
    EXPECT_EQ(Calls("Game_Rewarded(revive)"), 2u);
}

TEST_F(CasualScreensTest, AWindowlessCanvasIsShownWithoutWaiting) {
    engine::SceneObject& plain = engine::SceneObject::Create("Plain");
    plain.SetActive(false);
    engine::Task<void> shown = UISystem::Instance->ShowAndWait(plain);
    EXPECT_TRUE(shown.IsCompleted());
    EXPECT_TRUE(plain.ActiveSelf());
    EXPECT_EQ(ClickMeUI::Get(), UISystem::Instance.Get());
    EXPECT_EQ(ClickMeSkins::Get(), SkinsSystem::Instance.Get());
}

// The typed accessors: the singleton as the demonstration's class, nothing without one, a
// cast error when the singleton is of another class.
TEST_F(CasualScreensTest, TypedAccessorsRefuseASingletonOfAnotherClass) {
    engine::Destroy(&ClickMeUI::Get()->Owner());
    engine::Destroy(&ClickMeSkins::Get()->Owner());
    Step();
    EXPECT_EQ(ClickMeUI::Get(), nullptr);
    EXPECT_EQ(ClickMeSkins::Get(), nullptr);
    engine::SceneObject::Create("PlainUI").AddComponent<UISystem>();
    engine::SceneObject::Create("PlainSkins").AddComponent<SkinsSystem>();
    EXPECT_THROW((void)ClickMeUI::Get(), std::bad_cast);
    EXPECT_THROW((void)ClickMeSkins::Get(), std::bad_cast);
}

// The hue of the gradient's second colour: raised by 0.1 and wrapped into [0, 1).
TEST_F(CasualScreensTest, RaisingAHueWrapsIntoTheUnitRange) {
    struct Case {
        engine::Color in;
        float hue;  // expected hue after the raise
    };
    const Case cases[] = {
        {{1, 0, 0, 1}, 0.1f},            // red
        {{0, 0, 1, 1}, 2.0f / 3 + 0.1f}, // blue
        {{1, 0, 1, 1}, 5.0f / 6 + 0.1f}, // magenta, below the wrap
        {{1, 0, 0.6f, 1}, 0.0f},         // hue 0.9: exactly at the wrap, back to 0
        {{1, 0, 0.3f, 1}, 0.05f},        // hue 0.95 wraps to 0.05
    };
    for (const Case& c : cases) {
        const engine::Color out = RaiseHue(c.in, 0.1f);
        EXPECT_LT(HueGap(HueOf(out), c.hue), 1e-4f) << c.in.r << "," << c.in.g << "," << c.in.b;
        EXPECT_LT(HueOf(out), 1.0f);
        EXPECT_NEAR(std::max({out.r, out.g, out.b}), std::max({c.in.r, c.in.g, c.in.b}), 1e-5f);  // value kept
        EXPECT_EQ(out.a, c.in.a);
    }
    const engine::Color grey = RaiseHue({0.4f, 0.4f, 0.4f, 0.5f}, 0.1f);  // no hue: unchanged
    EXPECT_NEAR(grey.r, 0.4f, 1e-6f);
    EXPECT_NEAR(grey.b, 0.4f, 1e-6f);
    EXPECT_EQ(grey.a, 0.5f);
}

// The skins window: one tile per skin in order with its price; a tile's click tints the backdrop
// with its colour and the raised hue (the first skin is applied at start).
TEST_F(CasualScreensTest, SkinTilesShowTheirPricesAndAClickTintsTheBackdrop) {
    ClickMeSkins& skins = *ClickMeSkins::Get();
    ASSERT_EQ(skins.Items1.size(), 3u);
    UIGradient& back = *skins.BackImage.Get();
    auto expectSkin = [&](const SkinItemSO& s) {
        EXPECT_EQ(back.m_color1, s.Color);
        EXPECT_LT(HueGap(HueOf(back.m_color2), HueOf(s.Color) + 0.1f), 1e-4f);
        EXPECT_EQ(back.Owner().GetComponent<engine::ui::Image>()->color, s.Color);
        EXPECT_EQ(back.Overlay->color, back.m_color2);
    };
    expectSkin(skins.Items1[0]);
    Tap(Board().SkinsButton);
    ASSERT_TRUE(Shown("tmp_SkinsCanvas"));
    Step(2);
    auto& window = Window<tmp_SkinsCanvas>("tmp_SkinsCanvas");
    const auto tiles = window.ItemsRoot->Children();
    ASSERT_EQ(tiles.size(), 3u);
    const char* prices[] = {"0 (coins)", "40 (coins)", "FREE (RV)"};
    for (size_t i = 0; i < 3; ++i) {
        auto* tile = tiles[i]->GetComponent<SkinItemUI>();
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(Label(tile->Name), skins.Items1[i].Name);
        EXPECT_EQ(Label(tile->PriceText), prices[i]);
        EXPECT_EQ(tile->Image->sprite, skins.Items1[i].Sprite);
    }
    Tap(*tiles[2]);  // the last skin's hue (about 0.96) wraps
    expectSkin(skins.Items1[2]);
    EXPECT_LT(HueOf(back.m_color2), 0.1f);
    Tap(window.CloseButton);
    EXPECT_FALSE(Shown("tmp_SkinsCanvas"));
}

// The HUD: coins, lives and stars follow their systems; the bar is progress over the maximum,
// empty (never NaN) while no maximum is known.
TEST_F(CasualScreensTest, TheHudFollowsCoinsLivesStarsAndProgress) {
    auto& hud = Window<tmp_GamehudCanvas>("tmp_GamehudCanvas");
    EXPECT_EQ(Label(hud.CoinsCount), "0");
    EXPECT_EQ(Label(hud.LivesCount), "5");
    EXPECT_EQ(Label(hud.StarsText), "0");
    for (int i = 0; i < 5; ++i) {
        engine::ui::UIInput::Tap({30, 480});  // the background, left of the buttons
        Step(2);
    }
    EXPECT_EQ(Label(hud.StarsText), "1");  // the first star step is 5
    EXPECT_EQ(hud.StarsProgressImage->fillAmount, 0.0f);
    Solvane::StarsSystem::Instance->Clear();  // a level close: the maximum is the last step
    EXPECT_EQ(Label(hud.StarsText), "0");
    Board().BackgroundClick();
    EXPECT_NEAR(hud.StarsProgressImage->fillAmount, 1.0f / 18, 1e-5f);
    CurrencySystem::Instance->AddCoins(12);
    LivesSystem::Instance->LoseOneLife();
    EXPECT_EQ(Label(hud.CoinsCount), "12");
    EXPECT_EQ(Label(hud.LivesCount), "4");
}


// ---------------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------------

// The board and the win window drawn by the real offscreen renderer: the buttons in their
// colours where the layout puts them. With SOLVANE_SCREENS_DIR set the pictures are written there
// (docs/screens holds them).
TEST_F(CasualScreensTest, TheBoardAndTheWinWindowAreDrawnWhereTheirLayoutsSay) {
    auto made = engine::Renderer::CreateOffscreen(540, 960);
    ASSERT_TRUE(made.renderer) << made.error;
    engine::ui::UIRenderer ui(*made.renderer);
    auto draw = [&](const char* name) {
        made.renderer->Clear(engine::Color{0.05f, 0.05f, 0.1f, 1});
        ui.Draw(engine::World::Current());
        engine::Image shot = made.renderer->ReadPixels();
        if (const char* dir = std::getenv("SOLVANE_SCREENS_DIR"); dir && *dir) {
            std::filesystem::create_directories(dir);
            EXPECT_TRUE(engine::SavePng(shot, (std::filesystem::path(dir) / (std::string(name) + ".png")).string()).ok);
        }
        return shot;
    };
    auto pixel = [](const engine::Image& img, int x, int y) {
        const size_t at = (size_t(y) * size_t(img.width) + size_t(x)) * 4;
        return std::array<int, 3>{img.rgba[at], img.rgba[at + 1], img.rgba[at + 2]};
    };
    Step(2);
    const engine::Image board = draw("clickme");
    ASSERT_EQ(board.width, 540);
    const auto clickMe = pixel(board, 150, 440);     // the green "click me" button (left of its label)
    EXPECT_GT(clickMe[1], clickMe[0] + 60);
    const auto dontClick = pixel(board, 150, 590);   // the red "don't click me"
    EXPECT_GT(dontClick[0], dontClick[1] + 60);

    Tap(Board().ClickMeButton);
    const engine::Image win = draw("clickme_win");
    const auto window = pixel(win, 100, 650);        // the window's panel over the dimmed board
    const auto dimmed = pixel(win, 20, 900);
    EXPECT_NE(window, pixel(board, 100, 650));
    EXPECT_LT(dimmed[0] + dimmed[1] + dimmed[2], 3 * 60);
}

} // namespace
} // namespace casualtest
