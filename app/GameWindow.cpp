#include "app/GameWindow.h"

#include "app/RunSetup.h"
#include "app/SimAdCard.h"

#include "game/flow/Game.h"
#include "game/flow/GameProgram.h"
#include "game/flow/Keyboard.h"
#include "game/flow/StandInScreens.h"
#include "game/input/BoardInput.h"
#include "game/menus/MenuComponents.h"
#include "game/menus/RatingScreens.h"
#include "game/look/LevelView.h"
#include "game/screens/GameScreens.h"
#include "game/screens/PGItemChooser.h"
#include "game/screens/UIManager.h"
#include "game/screens/WindowUI.h"

#include "engine/render/Font.h"
#include "engine/sdlinput/SdlTouchInput.h"
#include "framework/admin/AdminConsoleHost.h"
#include "framework/state/InfraState.h"
#include "engine/core/Time.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/SdlUIInput.h"
#include "engine/ui/UIRenderer.h"

#include "engine/core/Log.h"
#include "framework/state/StorageUtils.h"

#include <SDL.h>

#include <filesystem>

#include <cstdio>
#include <limits>
#include <memory>

namespace app {

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// The key of an SDL key event as the game names keys, or 0 for keys it does not use.
char KeyOf(const SDL_KeyboardEvent& key) {
    SDL_Keycode k = key.keysym.sym;
    if (k == SDLK_RETURN || k == SDLK_KP_ENTER) return Solvane::Keyboard::kEnter;
    if (k == SDLK_SPACE) return ' ';
    if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9)) return static_cast<char>(k);
    return 0;
}

// ---- The frame's parts ----

bool gScreenshotDue = false;  // F12 was pressed: the next frame is saved
int gScreenshots = 0;         // frames saved in this run

// Saves the frame drawn so far as "<data>/screenshots/screen-<n>.png" and logs its path.
void SaveScreenshot(const engine::Renderer& renderer) {
    const std::filesystem::path folder = Zantic::Zanlib::StorageUtils::DataPath() / "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / ("screen-" + std::to_string(++gScreenshots) + ".png");
    engine::RenderResult saved = renderer.Screenshot(file.string());
    if (saved.ok)
        engine::Log::Info("screenshot: " + file.string());
    else
        engine::Log::Warning("screenshot failed: " + saved.error);
}

// Events: false when the player asked to quit. The admin console sees every event first and
// keeps those it takes while open; an ad on screen takes the rest (but Esc); pointer events go
// to the UI when they begin over one of its elements, else to the board's fingers
// (SdlTouchInput.h); the UI gets the text events next. While the privacy notice is up, keys go
// to it alone (Enter closes it).
bool PumpEvents(Solvane::StandInScreens* screens, Zantic::Zanlib::AdminConsoleHost& console, SimAdCard& ad,
                engine::input::SdlTouchInput& pointers, SDL_Window* window) {
    bool keepOn = true;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) keepOn = false;
        if (console.ProcessEvent(ev)) continue;
        if (ad.ProcessEvent(ev)) continue;
        if (pointers.Feed(ev, window)) continue;
        (void)engine::ui::FeedSdlEvent(ev, window);  // a key may still mean something to the game
        if (ev.type != SDL_KEYDOWN || ev.key.repeat) continue;
        if (ev.key.keysym.sym == SDLK_F12) {
            gScreenshotDue = true;
            continue;
        }
        if (ev.key.keysym.sym == SDLK_ESCAPE) {
            keepOn = false;
            continue;
        }
        if (auto* events = engine::ui::EventSystem::Current(); events && events->WantsTextInput()) continue;  // typing
        char key = KeyOf(ev.key);
        if (!key) continue;
        if (!Solvane::PrivacyNoticeShown()) Solvane::Keyboard::Press(key);
        if (screens) (void)screens->HandleKey(key);
        if (Solvane::UIManager* ui = Solvane::UIManager::Find()) (void)ui->HandleKey(key);
    }
    return keepOn;
}

// The level, the status line, then the UI's canvases over both.
void Render(engine::Renderer& renderer, engine::ui::UIRenderer& ui, engine::World& world, const engine::Font* font,
            Solvane::StandInScreens* screens) {
    Solvane::RenderLevelScene(renderer, world);
    if (font && screens) renderer.DrawText(*font, screens->StatusLine(), {12, 12}, engine::Color{0.85f, 0.88f, 0.95f, 1});
    Solvane::PGItemUI::PaintPreviews(renderer);  // the item chooser's previews, into their tiles' textures
    ui.Draw(world);
}

} // namespace

const CommandSpec& GameSpec() {
    static const CommandSpec spec{"game",
                                  {},
                                  {{"--frames", true}, {"--data-dir", true}, {"--link", true}, {"--autoplay", false}},
                                  "solvane [--frames N] [--data-dir D] [--link URL] [--autoplay]"};
    return spec;
}

int RunGameWindow(const CommandLine& cmd) {
    auto args = cmd.Parse(GameSpec(), 0);
    if (!args) return BadInput("game", args.Error());
    std::optional<int> frames;
    if (args->Has("--frames")) {
        auto n = args->IntValue("--frames", 0, 0, std::numeric_limits<int>::max());
        if (!n) return BadInput("game", n.Error());
        frames = *n;
    }
    if (std::optional<std::string> failed = PrepareRun(cmd)) return BadInput(*failed);
    auto [renderer, rendererError] = engine::Renderer::CreateWindowed("Solvane", kWidth, kHeight);
    if (!renderer) return BadInput("no window: " + rendererError);
    engine::FontResult font = engine::Font::OpenDefault(15);

    Solvane::UseGameScreens();  // the game's screens in place of the stand-in
    Solvane::UseGameMenus();    // with the level sets, levels, settings and rating screens
    Solvane::UseOurRatingDialog();
    Solvane::GameProgram run({.autoplay = cmd.Has("--autoplay"),
                              .openAudioDevice = true,
                              .windowUI = [] { (void)Solvane::BuildWindowUI(); }});
    if (Solvane::UIManager* screens = Solvane::UIManager::Find()) screens->autoplay = cmd.Has("--autoplay");
    engine::ui::UIRenderer ui(*renderer);
    Solvane::Game::ReadScreen = [r = renderer.get()] { return r->ReadPixels(); };
    auto pace = [] { SDL_Delay(16); };
    const int limit = frames ? *frames : std::numeric_limits<int>::max();
    Zantic::Zanlib::AdminConsoleHost console;  // the developers' console over the game
    engine::input::SdlTouchInput pointers;      // the mouse and touches: the UI's, else the board's
    SimAdCard ad(kWidth, kHeight);             // the simulated networks' ads, over the game
    ad.Install();
    uint64_t lastTicks = SDL_GetTicks64();
    for (int n = 0; n < limit && !run.HasQuit(); ++n) {
        Solvane::SetBoardViewport(renderer->OutputSize());
        if (!PumpEvents(run.Screens(), console, ad, pointers, renderer->Window())) break;
        run.Step();
        engine::ui::SyncSdlTextInput();
        Render(*renderer, ui, run.GetEngine().GetWorld(), font.font.get(), run.Screens());
        if (gScreenshotDue) {
            gScreenshotDue = false;
            SaveScreenshot(*renderer);
        }
        const uint64_t now = SDL_GetTicks64();
        const float dt = float(now - lastTicks) / 1000.0f;
        ad.Advance(dt);
        ad.Draw(*renderer);
        console.Frame(*renderer, dt);
        lastTicks = now;
        renderer->Present();
        pace();
    }
    run.Quit("window", pace);
    Solvane::Game::ReadScreen = nullptr;
    // Where the run left the game, as the headless run reports it (the window tests read it).
    const auto* infra = Zantic::Zanlib::InfraState::Instance;
    std::printf("{\"frames\":%lld,\"level_set\":%d,\"level\":%d,\"levels_won\":%d}\n",
                static_cast<long long>(engine::Time::FrameCount()), infra ? infra->ActiveLevelSetNum.Value() : 0,
                infra ? infra->ActiveLevelSetLevelNum.Value() : 0, infra ? infra->WinLevelCount.Value() : 0);
    return kExitOk;
}

} // namespace app
