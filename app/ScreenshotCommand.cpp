/*
 * Runs the two commands that draw a level: one offscreen into a PNG, one live in a window. Both
 * take the same path: the arguments are checked, ReadLevelScene decides whether the file is a
 * scene, ReadLevelFile takes it otherwise, and a LevelView is filled from whichever was read, then
 * stepped and rendered. Failures returned as values and std::exceptions from the level code both
 * end in BadInput. The JSON report is printed last, so a run that fails before it leaves stdout
 * empty.
 */
#include "app/ScreenshotCommand.h"
#include "engine/platform/AssetsFolder.h"

#include "game/board/Lines2.h"
#include "game/level/LevelSerializer.h"
#include "game/level/LevelTrace.h"
#include "game/look/LevelView.h"

#include "framework/device/AudioSystem.h"

#include "engine/audio/SoundManifest.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

namespace app {

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

std::filesystem::path AssetsFolder(const std::filesystem::path& relative) { return engine::AssetsFolder::Path(relative); }

// True when the name ends in ".png", in any case: the only format the renderer writes.
bool NamesPng(const std::string& name) {
    std::string ext = std::filesystem::path(name).extension().string();
    // tolower is undefined for negative values, which a signed char holds for bytes above 127,
    // hence the cast. "Shot.PNG" gives ".png" and passes; "shot" has an empty extension and fails.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

// The file's document when it is a level scene; none for anything else (a level file, or a
// file the level reader then refuses with its own message).
std::optional<nlohmann::json> ReadLevelScene(const std::string& file) {
    // The size is checked before the read, so an oversized file is never loaded here. The
    // error_code form makes a missing file a plain nullopt instead of an exception.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > Solvane::kMaxLevelFileBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this a variable; without them it would
    // declare a function.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto doc = engine::JsonInput::Parse(text, engine::JsonKind::LevelFile);
    // A document that parses but is no scene is dropped here, and the callers then read the file
    // again through ReadLevelFile.
    if (!doc || !Solvane::LevelView::IsLevelScene(doc.Value())) return std::nullopt;
    return doc.Value();
}

} // namespace

const CommandSpec& ScreenshotSpec() {
    static const CommandSpec spec{"screenshot", {"LEVEL_FILE", "OUT.png"}, {{"--frames", true}},
                                  "solvane screenshot LEVEL_FILE OUT.png [--frames N]"};
    return spec;
}

const CommandSpec& WindowSpec() {
    static const CommandSpec spec{"window", {"LEVEL_FILE"}, {{"--frames", true}}, "solvane LEVEL_FILE [--frames N]"};
    return spec;
}

bool NamesLevelFile(const std::string& arg) {
    // The length test keeps the compare in range and refuses a bare ".json"; "a.json" has 6
    // characters and is compared from index 1. Case matters, so "a.JSON" is not a level file, and
    // a leading '-' leaves the argument to be an option.
    return arg.size() > 5 && arg.compare(arg.size() - 5, 5, ".json") == 0 && arg[0] != '-';
}

// ---------------------------------------------------------------------------------------------
// screenshot
// ---------------------------------------------------------------------------------------------

int RunScreenshotCommand(const CommandLine& cmd) {
    // The 1 skips the command's own name, so LEVEL_FILE is positional 0. The window command has no
    // name on the line and passes 0.
    auto args = cmd.Parse(ScreenshotSpec(), 1);
    if (!args) return BadInput("screenshot", args.Error());
    auto frames = args->IntValue("--frames", 1, 1, 1000000);
    if (!frames) return BadInput("screenshot", frames.Error());
    const std::string& file = args->Positional(0);
    const std::string& out = args->Positional(1);
    if (!NamesPng(out)) return BadInput("screenshot", "'" + out + "': the picture is written as PNG; name it *.png");
    std::filesystem::path outDir = std::filesystem::path(out).parent_path();
    // A bare "out.png" has an empty parent path, meaning the current folder; is_directory would
    // refuse the empty path, so it is let through first.
    if (!outDir.empty() && !std::filesystem::is_directory(outDir))
        return BadInput("screenshot", "no folder for '" + out + "'");

    // Log lines would mix with BadInput's single line on stderr, so the echo stops before any
    // level code runs.
    engine::Log::SetEchoToStderr(false);
    try {
        // A level scene (pieces naming each other) or a level file; a bad file fails before any engine.
        std::optional<nlohmann::json> scene = ReadLevelScene(file);
        // Exactly one of scene and level is filled once both reads are done, which is what makes
        // the *level below valid whenever scene is empty.
        std::optional<Solvane::LevelFileData> level;
        if (!scene) level = Solvane::ReadLevelFile(file);
        // The pieces are built before the renderer, so a scene that cannot be built fails alone.
        Solvane::LevelView view(AssetsFolder("templates"));
        if (scene) view.LoadScene(*scene, file);
        else view.Load(std::move(*level));
        auto [renderer, error] = engine::Renderer::CreateOffscreen(kWidth, kHeight);
        if (!renderer) return BadInput("screenshot", "no renderer: " + error);
        view.Step(*frames);
        view.Render(*renderer);
        engine::RenderResult r = renderer->Screenshot(out);
        if (!r.ok) return BadInput("screenshot", "cannot write '" + out + "': " + r.error);
        nlohmann::ordered_json report;
        report["file"] = out;
        report["width"] = kWidth;
        report["height"] = kHeight;
        report["frames"] = *frames;
        // Counted after the steps and the render, while the view is still alive, so the number
        // belongs to the picture just written.
        report["segments"] = Solvane::Lines2::Lines().size();
        std::cout << report.dump() << "\n";
        return kExitOk;
    } catch (const std::exception& e) {
        return BadInput("screenshot", file + ": " + e.what());
    }
}

// ---------------------------------------------------------------------------------------------
// live window
// ---------------------------------------------------------------------------------------------

int RunLevelWindow(const CommandLine& cmd) {
    auto args = cmd.Parse(WindowSpec(), 0);
    if (!args) return BadInput("window", args.Error());
    auto frames = args->IntValue("--frames", 0, 1, 1000000);  // absent: until the window closes
    // The default 0 lies outside the accepted 1 to 1000000, so the loop can use it to mean "no
    // limit" without clashing with a typed value.
    if (!frames) return BadInput("window", frames.Error());
    const std::string& file = args->Positional(0);
    try {
        std::optional<nlohmann::json> scene = ReadLevelScene(file);
        std::optional<Solvane::LevelFileData> level;
        if (!scene) level = Solvane::ReadLevelFile(file);
        // The file is read before this, so a bad level fails without a window flashing up. The
        // renderer is declared before the view and is therefore destroyed after it.
        auto [renderer, error] = engine::Renderer::CreateWindowed("Solvane", kWidth, kHeight);
        if (!renderer) return BadInput("window", "no window: " + error);
        Solvane::LevelView view(AssetsFolder("templates"), true);
        // The audio object is created and given its sounds before the level is loaded, so it is
        // already in place when the pieces are built.
        auto& audio = engine::SceneObject::Create("Audio").AddComponent<Zantic::Zanlib::AudioSystem>();
        audio.SetSounds(engine::LoadSoundManifest(AssetsFolder("sounds").string()));
        (void)audio.OpenDevice();  // without an output device the window runs silent (logged)
        if (scene) view.LoadScene(*scene, file);
        else view.Load(std::move(*level));
        bool quit = false;
        int shown = 0;
        // A quit seen while polling still lets the current pass step, draw and count: Esc during
        // the tenth pass reports 10 frames, and so does --frames 10.
        for (; !quit && (*frames == 0 || shown < *frames); ++shown) {
            SDL_Event ev;
            // The whole queue is drained on each pass; taking one event per frame would let input
            // lag behind when many arrive.
            while (SDL_PollEvent(&ev))
                if (ev.type == SDL_QUIT || (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_ESCAPE)) quit = true;
            view.Step(1);
            view.Render(*renderer);
            renderer->Present();
            // The wait caps the loop at about 62 passes a second (1000 / 16). Each pass steps
            // exactly one frame whatever time it took, so slow drawing slows the level rather than
            // skipping frames.
            SDL_Delay(16);
        }
        // Like every command, a JSON report on stdout: what was shown and for how long.
        nlohmann::ordered_json report;
        report["file"] = file;
        report["width"] = kWidth;
        report["height"] = kHeight;
        report["frames"] = shown;
        report["segments"] = Solvane::Lines2::Lines().size();
        std::cout << report.dump() << "\n";
        return kExitOk;
    } catch (const std::exception& e) {
        return BadInput("window", file + ": " + e.what());
    }
}

} // namespace app
