#include "app/HeadlessCommand.h"

#include "app/RunSetup.h"

#include "engine/core/Time.h"
#include "framework/analytics/BeaconSender.h"
#include "framework/state/InfraState.h"
#include "game/flow/GameProgram.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <limits>
#include <thread>

namespace app {

namespace {

// Taken during static initialisation, before main: the program's start as this process sees it.
const auto kProcessStart = std::chrono::steady_clock::now();

// Set by SIGINT or SIGTERM: the run quits in order at the next frame.
std::atomic<bool> gQuitSignal{false};
void OnQuitSignal(int) { gQuitSignal = true; }

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

const CommandSpec& HeadlessSpec() {
    static const CommandSpec spec{"--headless",
                                  {},
                                  {{"--frames", true}, {"--data-dir", true}, {"--link", true}, {"--autoplay", false}},
                                  "solvane --headless [--frames N] [--data-dir D] [--link URL] [--autoplay]"};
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

    if (std::optional<std::string> failed = PrepareRun(cmd)) return BadInput(*failed);

    // The game's flow without a window; --autoplay stands in for the player and the screens.
    Solvane::GameProgram run({.fixedDelta = 1.0 / 60.0, .autoplay = cmd.Has("--autoplay")});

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
        run.Step();
        pace();
    }
    run.Quit("headless", pace);
    // Where the run left the game: the active set and level, and the levels won so far.
    const auto* infra = Zantic::Zanlib::InfraState::Instance;
    std::printf("{\"frames\":%lld,\"first_frame_s\":%.6f,\"beacons_queued\":%d,\"level_set\":%d,\"level\":%d,"
                "\"levels_won\":%d}\n",
                static_cast<long long>(engine::Time::FrameCount()), firstFrameSeconds,
                Zantic::Zanlib::BeaconSender::QueuedCount(), infra ? infra->ActiveLevelSetNum.Value() : 0,
                infra ? infra->ActiveLevelSetLevelNum.Value() : 0, infra ? infra->WinLevelCount.Value() : 0);
    return kExitOk;
}

} // namespace app
