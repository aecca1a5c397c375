#include "app/ScreenshotCommand.h"
#include "engine/platform/AssetsFolder.h"

#include "game/board/Lines2.h"
#include "game/level/LevelSerializer.h"
#include "game/level/LevelTrace.h"
#include "game/look/LevelView.h"

#include "framework/device/AudioSystem.h"

#include "engine/audio/SoundManifest.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace app {

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

int Usage(const char* cmd, const std::string& what) {
    std::fprintf(stderr, "solvane %s: %s\n", cmd, what.c_str());
    return 2;
}

std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

std::filesystem::path AssetsFolder(const std::filesystem::path& relative) { return engine::AssetsFolder::Path(relative); }

// Parses "--frames N" (1..1000000); returns an error text or "".
std::string ParseFrames(const std::string& v, int& frames) {
    try {
        size_t used = 0;
        long n = std::stol(v, &used);
        if (used != v.size() || n < 1 || n > 1000000) return "--frames must be a whole number from 1 to 1000000";
        frames = static_cast<int>(n);
        return "";
    } catch (const std::exception&) {
        return "--frames must be a whole number from 1 to 1000000";
    }
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

int TryRunLevelCommands(int argc, char** argv) {
    if (argc < 2) return -1;
    if (std::strcmp(argv[1], "screenshot") == 0) return RunScreenshotCommand(argc - 2, argv + 2);
    std::string first = argv[1];
    if (first.empty() || first[0] == '-') return -1;
    if (first.size() > 5 && first.compare(first.size() - 5, 5, ".json") == 0) return RunLevelWindow(argc - 1, argv + 1);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// screenshot
// ---------------------------------------------------------------------------------------------

int RunScreenshotCommand(int argc, char** argv) {
    std::string file, out;
    int frames = 1;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames") {
            if (i + 1 >= argc) return Usage("screenshot", "--frames needs a number");
            if (std::string e = ParseFrames(argv[++i], frames); !e.empty()) return Usage("screenshot", e);
        } else if (file.empty()) {
            file = a;
        } else if (out.empty()) {
            out = a;
        } else {
            return Usage("screenshot", "unexpected argument '" + a + "'");
        }
    }
    if (file.empty() || out.empty()) return Usage("screenshot", "usage: solvane screenshot LEVEL_FILE OUT.png [--frames N]");
    std::optional<std::string> text = ReadFile(file);
    if (!text) return Usage("screenshot", "cannot read '" + file + "'");
    std::filesystem::path outDir = std::filesystem::path(out).parent_path();
    if (!outDir.empty() && !std::filesystem::is_directory(outDir))
        return Usage("screenshot", "no folder for '" + out + "'");

    engine::Log::SetEchoToStderr(false);
    try {
        Solvane::ParseLevelFile(*text, Solvane::IsServerForm(*text));  // a bad file fails before any engine
        auto [renderer, error] = engine::Renderer::CreateOffscreen(kWidth, kHeight);
        if (!renderer) return Usage("screenshot", "no renderer: " + error);
        Solvane::LevelView view(AssetsFolder("templates"));
        view.Load(*text);
        view.Step(frames);
        view.Render(*renderer);
        engine::RenderResult r = renderer->Screenshot(out);
        if (!r.ok) return Usage("screenshot", OneLine("cannot write '" + out + "': " + r.error));
        nlohmann::ordered_json report;
        report["file"] = out;
        report["width"] = kWidth;
        report["height"] = kHeight;
        report["frames"] = frames;
        report["segments"] = Solvane::Lines2::Lines().size();
        std::cout << report.dump() << "\n";
        return 0;
    } catch (const std::exception& e) {
        return Usage("screenshot", OneLine(file + ": " + e.what()));
    }
}

// ---------------------------------------------------------------------------------------------
// live window
// ---------------------------------------------------------------------------------------------

int RunLevelWindow(int argc, char** argv) {
    std::string file = argv[0];
    int frames = 0;  // 0: until the window closes
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            if (std::string e = ParseFrames(argv[++i], frames); !e.empty()) return Usage("window", e);
        } else {
            return Usage("window", "unexpected argument '" + a + "'");
        }
    }
    std::optional<std::string> text = ReadFile(file);
    if (!text) return Usage("window", "cannot read '" + file + "'");
    try {
        Solvane::ParseLevelFile(*text, Solvane::IsServerForm(*text));
        auto [renderer, error] = engine::Renderer::CreateWindowed("Solvane", kWidth, kHeight);
        if (!renderer) return Usage("window", "no window: " + error);
        Solvane::LevelView view(AssetsFolder("templates"), true);
        auto& audio = engine::SceneObject::Create("Audio").AddComponent<Zantic::Zanlib::AudioSystem>();
        audio.SetSounds(engine::LoadSoundManifest(AssetsFolder("sounds").string()));
        (void)audio.OpenDevice();  // without an output device the window runs silent (logged)
        view.Load(*text);
        bool quit = false;
        for (int n = 0; !quit && (frames == 0 || n < frames); ++n) {
            SDL_Event ev;
            while (SDL_PollEvent(&ev))
                if (ev.type == SDL_QUIT || (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_ESCAPE)) quit = true;
            view.Step(1);
            view.Render(*renderer);
            renderer->Present();
            SDL_Delay(16);
        }
        return 0;
    } catch (const std::exception& e) {
        return Usage("window", OneLine(file + ": " + e.what()));
    }
}

} // namespace app
