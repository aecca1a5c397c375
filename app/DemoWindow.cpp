/*
 * Checks the command's arguments, opens a window and steps one demonstration scene until the
 * player quits or the frame limit is reached. Each pass feeds window events to the UI, advances
 * the scene, draws its world and presents the picture. The final counts are printed as one JSON
 * line.
 */
#include "app/DemoWindow.h"

#include "app/RunSetup.h"

#include "game/casual/CasualSystems.h"
#include "game/casual/ClickMeScene.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/SdlUIInput.h"
#include "engine/ui/UIRenderer.h"
#include "engine/ui/UIScreen.h"

#include <SDL.h>

#include <cstdio>
#include <limits>

namespace app {

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// Window events to the UI; false when the player asked to quit.
bool PumpDemoEvents(SDL_Window* window) {
    bool keepOn = true;
    SDL_Event ev;
    // The queue is drained even after a quit request, so the UI still receives the events behind
    // it.
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) keepOn = false;
        if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_ESCAPE) keepOn = false;
        (void)engine::ui::FeedSdlEvent(ev, window);
    }
    return keepOn;
}

} // namespace

const CommandSpec& DemoSpec() {
    static const CommandSpec spec{"--demo", {"NAME"}, {{"--frames", true}, {"--data-dir", true}},
                                  "solvane --demo clickme [--frames N] [--data-dir D]"};
    return spec;
}

int RunDemoWindow(const CommandLine& cmd) {
    auto args = cmd.Parse(DemoSpec(), 0);
    if (!args) return BadInput("--demo", args.Error());
    const std::string& name = args->Positional(0);
    if (name != "clickme") return BadInput("--demo", "unknown demo '" + name + "' (the one demo is clickme)");
    // The range starts at 1, so --frames 0 is refused and a result of 0 can only mean the option
    // is absent.
    auto frames = args->IntValue("--frames", 0, 1, std::numeric_limits<int>::max());  // absent: until closed
    if (!frames) return BadInput("--demo", frames.Error());
    if (std::optional<std::string> failed = PrepareRun(cmd)) return BadInput(*failed);
    auto [renderer, error] = engine::Renderer::CreateWindowed("Solvane: click me", kWidth, kHeight);
    if (!renderer) return BadInput("--demo", "no window: " + error);
    engine::ui::UIScreen::SetSize(kWidth, kHeight);
    int shown = 0;
    int coins = 0, lives = 0;
    {
        // The inner block destroys ui and the scene before the renderer, which ui was built on.
        Solvane::Casual::ClickMeDemo demo;
        engine::ui::UIRenderer ui(*renderer);
        // A break skips the increment, so shown counts presented frames only: with --frames 3, Esc
        // seen in the third pass reports 2.
        for (; *frames == 0 || shown < *frames; ++shown) {
            if (!PumpDemoEvents(renderer->Window())) break;
            demo.Step();
            engine::ui::SyncSdlTextInput();
            renderer->Clear(engine::Color{0.05f, 0.05f, 0.1f, 1});
            ui.Draw(demo.GetEngine().GetWorld());
            renderer->Present();
            SDL_Delay(16);
        }
        // Both counts are read before Quit, while the scene is still up; a system without an
        // instance reports 0.
        coins = Solvane::Casual::CurrencySystem::Instance ? Solvane::Casual::CurrencySystem::Instance->CoinsCount() : 0;
        lives = Solvane::Casual::LivesSystem::Instance ? Solvane::Casual::LivesSystem::Instance->Lives() : 0;
        demo.Quit();
    }
    std::printf("{\"demo\":\"%s\",\"frames\":%d,\"coins\":%d,\"lives\":%d}\n", name.c_str(), shown, coins, lives);
    return kExitOk;
}

} // namespace app
