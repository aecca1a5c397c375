#include "app/HeadlessCommand.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DeepLink.h"
#include "engine/platform/PrefsStore.h"
#include "framework/analytics/BeaconSender.h"
#include "framework/boot/ZBase.h"
#include "framework/state/PrefsSaver.h"
#include "game/flow/Z.h"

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

// Frames the quit may take (its flush is bounded, so this is only a last guard).
constexpr int kQuitFrameLimit = 60 * 30;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int RunHeadless(const CommandLine& cmd) {
    std::string error;
    // --frames N: run N frames, then quit; without it the run lasts until something quits it.
    std::optional<int> frames;
    if (cmd.Value("--frames")) {
        frames = cmd.IntValue("--frames", 0, error);
        if (!frames) return BadInput(error);
    }
    if (auto dir = cmd.Value("--data-dir"); dir && dir->empty()) return BadInput("--data-dir needs a folder");
    if (auto link = cmd.Value("--link"); link && link->empty()) return BadInput("--link needs a URL");

    engine::DataFolder::InitFromArgs(cmd.Argc(), cmd.Argv());
    // Only a data folder that cannot even be made stops the run; one that cannot be written
    // leaves the run in memory, with every failed save reported.
    if (engine::FolderResult folder = engine::DataFolder::Ensure(engine::DataFolder::Root()); !folder.exists)
        return BadInput("cannot make the data folder: " + folder.error);
    if (!engine::PrefsStore::Main().Open(engine::DataFolder::PrefsFolder()).persistent)
        std::fprintf(stderr, "solvane: the prefs store is not on disk; this run's data will not be kept\n");
    // A link hands the app over as the platform's activation would, before anything starts.
    engine::DeepLinkActivation::ActivateFromArgs(cmd.Argc(), cmd.Argv());
    engine::Application::SetVersion(SOLVANE_VERSION);

    Solvane::Z::Register();
    engine::Engine eng(engine::EngineConfig{.fixedDelta = 1.0 / 60.0});  // runs Z::EssentialInit
    Solvane::Z::BuildFirstScene(eng.GetWorld());

    Zantic::Zanlib::PrefsSaver saver;
    double firstFrameSeconds = -1;
    const int limit = frames ? *frames : std::numeric_limits<int>::max();
    // Frames are paced at 60 per second of real time, as on a device, so network replies and
    // real-time waits land in the frames they would land in there.
    auto nextFrame = std::chrono::steady_clock::now();
    auto paced = [&] {
        eng.Step();
        if (firstFrameSeconds < 0) firstFrameSeconds = SecondsSince(kProcessStart);
        saver.Tick(engine::Time::RealtimeSinceStartup());
        nextFrame += std::chrono::microseconds(16'667);
        std::this_thread::sleep_until(nextFrame);
    };
    std::signal(SIGINT, &OnQuitSignal);
    std::signal(SIGTERM, &OnQuitSignal);
    for (int run = 0; run < limit && !eng.HasQuit() && !gQuitSignal; ++run) {
        paced();
    }
    // The orderly quit: "app.close", one bounded flush, then the engine ends the run.
    if (!eng.HasQuit()) Zantic::Zanlib::ZBase::Quit("headless");
    for (int i = 0; i < kQuitFrameLimit && !eng.HasQuit(); ++i) paced();
    if (!eng.HasQuit()) eng.Quit();
    saver.OnApplicationQuit();
    std::printf("{\"frames\":%lld,\"first_frame_s\":%.6f,\"beacons_queued\":%d}\n",
                static_cast<long long>(engine::Time::FrameCount()), firstFrameSeconds,
                Zantic::Zanlib::BeaconSender::QueuedCount());
    return kExitOk;
}

} // namespace app
