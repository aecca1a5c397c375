#include "app/HeadlessCommand.h"

#include "app/RunSetup.h"

#include "engine/core/Time.h"
#include "engine/input/ScriptedInput.h"
#include "framework/analytics/BeaconSender.h"
#include "framework/state/InfraState.h"
#include "game/flow/Game.h"
#include "game/flow/GameProgram.h"
#include "game/menus/MenuComponents.h"
#include "game/screens/ColorPicker.h"
#include "game/screens/GameScreens.h"
#include "game/screens/UIManager.h"
#include "game/sandbox/SandboxEntry.h"
#include "game/share/BoardSharing.h"
#include "game/share/RecordActions.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <limits>
#include <string>
#include <vector>
#include <thread>

namespace app {

namespace {

// Taken during static initialisation, before main: the program's start as this process sees it.
const auto kProcessStart = std::chrono::steady_clock::now();

// Set by SIGINT or SIGTERM: the run quits in order at the next frame.
std::atomic<bool> gQuitSignal{false};
void OnQuitSignal(int) { gQuitSignal = true; }

// Largest touch script read (a script of every frame of an hour is far smaller).
constexpr std::uintmax_t kMaxTouchScriptBytes = 4u << 20;

// The touch script of --touch, or the reason it cannot be played.
engine::Result<engine::input::ScriptedInput, std::string> ReadTouchScript(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return engine::Refuse(std::string("--touch: cannot read " + path));
    if (size > kMaxTouchScriptBytes) return engine::Refuse(std::string("--touch: " + path + " is larger than 4 MiB"));
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) return engine::Refuse(std::string("--touch: cannot read " + path));
    return engine::input::ScriptedInput::Parse(text.str());
}

// The item codes of --sandbox-add: comma separated, each a catalogue code's characters.
engine::Result<std::vector<std::string>, std::string> SandboxCodes(const std::string& list) {
    std::vector<std::string> codes;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        std::string code = list.substr(start, comma - start);
        const bool plain = !code.empty() && code.size() <= 64 &&
                           code.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
        if (!plain) return engine::Refuse(std::string("--sandbox-add: '" + code + "' is not an item code"));
        codes.push_back(std::move(code));
        start = comma + 1;
    }
    return codes;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

const CommandSpec& HeadlessSpec() {
    static const CommandSpec spec{"--headless",
                                  {},
                                  {{"--frames", true}, {"--data-dir", true}, {"--link", true}, {"--autoplay", false}, {"--touch", true},
                                   {"--sandbox", false}, {"--sandbox-add", true}, {"--sandbox-color", true}, {"--record-steps", true}, {"--share-out", true},
                                   {"--board-out", true}},
                                  "solvane --headless [--frames N] [--data-dir D] [--link URL] [--autoplay] [--touch SCRIPT] "
                                  "[--sandbox] [--sandbox-add CODE,...] [--sandbox-color N] [--record-steps F:ACTION,...] [--share-out FILE] "
                                  "[--board-out FILE]"};
    return spec;
}

int RunHeadless(const CommandLine& cmd) {
    auto args = cmd.Parse(HeadlessSpec(), 0);
    if (!args) return BadInput("--headless", args.Error());
    // --frames N: run N frames, then quit; without it the run lasts until something quits it.
    std::optional<int> frames;
    if (args->Has("--frames")) {
        auto n = args->IntValue("--frames", 0, 0, std::numeric_limits<int>::max());
        if (!n) return BadInput("--headless", n.Error());
        frames = *n;
    }

    // --touch SCRIPT: scripted fingers play on the board, one script frame per frame.
    std::optional<engine::input::ScriptedInput> touch;
    if (std::optional<std::string> path = args->Value("--touch")) {
        auto script = ReadTouchScript(*path);
        if (!script) return BadInput("--headless", script.Error());
        touch = std::move(script.Value());
    }

    // --sandbox: the sandbox opens once the first level is ready (its stored board comes back);
    // --sandbox-add CODE,...: then these catalogue pieces are added at their free places.
    std::optional<Solvane::SandboxEntry> sandbox;
    if (std::optional<std::string> list = args->Value("--sandbox-add")) {
        auto codes = SandboxCodes(*list);
        if (!codes) return BadInput("--headless", codes.Error());
        sandbox.emplace(std::move(codes.Value()));
    } else if (args->Has("--sandbox")) {
        sandbox.emplace(std::vector<std::string>{});
    }
    // --sandbox-color N: the colour ring, which no one taps without a window, answers N (a palette
    // colour, 0-7) whenever it opens; without it the ring is closed without a choice.
    std::optional<int> ringColour;
    if (args->Has("--sandbox-color")) {
        auto n = args->IntValue("--sandbox-color", 0, 0, 7);
        if (!n) return BadInput("--headless", n.Error());
        ringColour = *n;
    }
    // --record-steps F:ACTION,...: the record panel's buttons (and the HUD's share) at given frames.
    std::vector<Solvane::RecordActions::Step> steps;
    if (std::optional<std::string> list = args->Value("--record-steps")) {
        auto parsed = Solvane::RecordActions::ParseSteps(*list);
        if (!parsed) return BadInput("--headless", "--record-steps: " + parsed.Error());
        steps = std::move(parsed.Value());
    }
    // --share-out FILE: every link handed to the share sheet, one per line.
    if (std::optional<std::string> out = args->Value("--share-out")) {
        const std::string file = *out;
        Solvane::BoardSharing::OnLinkShared = [file](const std::string& link) {
            std::ofstream(file, std::ios::app) << link << "\n";
        };
    }

    if (std::optional<std::string> failed = PrepareRun(cmd)) return BadInput(*failed);

    // The game's flow and its screens without a window (panels switch, nothing is drawn);
    // --autoplay stands in for the player, pressing the screens' own buttons.
    Solvane::UseGameScreens();
    Solvane::UseGameMenus();
    Solvane::GameProgram run({.fixedDelta = 1.0 / 60.0, .autoplay = cmd.Has("--autoplay")});
    if (Solvane::UIManager* screens = Solvane::UIManager::Find()) {
        screens->autoplay = cmd.Has("--autoplay");
        screens->introTappable = screens->autoplay;  // no window: only the stand-in player taps
    }

    double firstFrameSeconds = -1;
    const int limit = frames ? *frames : std::numeric_limits<int>::max();
    // Frames are paced at 60 per second of real time, as on a device, so network replies and
    // real-time waits land in the frames they would land in there.
    auto nextFrame = std::chrono::steady_clock::now();
    auto pace = [&] {
        if (firstFrameSeconds < 0) firstFrameSeconds = SecondsSince(kProcessStart);
        nextFrame += std::chrono::microseconds(16'667);
        std::this_thread::sleep_until(nextFrame);
    };
    std::signal(SIGINT, &OnQuitSignal);
    std::signal(SIGTERM, &OnQuitSignal);
    for (int n = 0; n < limit && !run.HasQuit() && !gQuitSignal; ++n) {
        if (touch) touch->Tick();
        if (sandbox) sandbox->Tick();
        (void)Solvane::AnswerShownRing(ringColour);  // false: no ring waits this frame
        for (const Solvane::RecordActions::Step& step : steps)
            if (step.frame == n) Solvane::RecordActions::Run(step.action);
        run.Step();
        pace();
    }
    // --board-out FILE: the level file of the board the run ends on.
    if (std::optional<std::string> out = args->Value("--board-out")) {
        Solvane::Game* game = Solvane::Game::instance.Get();
        std::ofstream file(*out, std::ios::binary | std::ios::trunc);
        try {
            if (game) file << game->SerializeCurrentLevel();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "--board-out: the board was not written: %s\n", e.what());
        }
    }
    run.Quit("headless", pace);
    // Where the run left the game: the active set and level, and the levels won so far.
    const auto* infra = Zantic::Zanlib::InfraState::Instance;
    std::string sandboxPart;
    if (sandbox)
        sandboxPart = ",\"sandbox\":{\"entered\":" + std::string(sandbox->Entered() ? "true" : "false") +
                      ",\"entered_frame\":" + std::to_string(sandbox->EnteredFrame()) +
                      ",\"pieces\":" + std::to_string(Solvane::SandboxPieceCount()) + "}";
    std::printf("{\"frames\":%lld,\"first_frame_s\":%.6f,\"beacons_queued\":%d,\"level_set\":%d,\"level\":%d,"
                "\"levels_won\":%d%s}\n",
                static_cast<long long>(engine::Time::FrameCount()), firstFrameSeconds,
                Zantic::Zanlib::BeaconSender::QueuedCount(), infra ? infra->ActiveLevelSetNum.Value() : 0,
                infra ? infra->ActiveLevelSetLevelNum.Value() : 0, infra ? infra->WinLevelCount.Value() : 0, sandboxPart.c_str());
    return kExitOk;
}

} // namespace app
