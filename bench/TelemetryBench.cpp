// TelemetryBench.cpp: the cost of tracking an event, and of building and posting one transmit of
// 100 records to a loopback logging endpoint.
#include "engine/async/Scheduler.h"
#include "engine/core/Log.h"
#include "engine/platform/PrefsStore.h"
#include "framework/analytics/AnalyticsHooks.h"
#include "framework/analytics/BeaconSender.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/DebugX.h"
#include "framework/base/TimeUtils.h"
#include "framework/state/InfraState.h"
#include "framework/state/InfraStateLogic.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace Zantic::Zanlib;

namespace {

// The framework state over a temp prefs store, the main thread and a quiet debug log.
struct TelemetryWorld {
    testsupport::TempDir dir;
    std::unique_ptr<InfraState> infra;
    testsupport::LoopbackServer server;
    TelemetryWorld() {
        engine::Log::SetEchoToStderr(false);
        TimeUtils::InitOnMainThread();
        AsyncUtils::InitOnMainThread();
        (void)engine::PrefsStore::Main().Open(dir / "prefs");  // an in-memory store serves as well
        InfraStateLogic::ResetForNewRun();
        infra = std::make_unique<InfraState>();
        DebugXHooks dh;
        dh.countryCode = [] { return std::optional<std::string>("US"); };
        DebugX::SetHooks(dh);
        AnalyticsHooks h;
        std::string base = server.BaseUrl();
        h.loggingHost = [base] { return base; };
        AnalyticsHooks::Install(h);
        InfraStateLogic::MarkRunStart("1.0", TimeUtils::UnixTimeMs());
        BeaconSender::ResetForTests();
    }
    ~TelemetryWorld() {
        BeaconSender::ResetForTests();
        infra.reset();
        engine::PrefsStore::Main().Close();
    }
    void Frame() {
        static uint64_t frame = 0;
        engine::FrameTime t;
        t.frame = ++frame;
        engine::Scheduler::Main().WaitForPosted(std::chrono::milliseconds(1));
        engine::Scheduler::Main().RunFrame(t);
    }
};

const ZanticAnalytics::Data& SampleData() {
    static const ZanticAnalytics::Data d{{"score", 3}, {"moves", 41}, {"colors", {1, 2, 5}}, {"name", "Prism Alley"}};
    return d;
}

// One event through TrackBeacon (not activated, so nothing is sent); the queue is emptied every
// 1000 events outside the timing.
void BM_TrackBeacon(benchmark::State& state) {
    TelemetryWorld world;
    int n = 0;
    for (auto _ : state) {
        ZanticAnalytics::Info("level.won", SampleData());
        if (++n == 1000) {
            state.PauseTiming();
            BeaconSender::ResetForTests();
            n = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrackBeacon);

// Building and posting one transmit of 100 records, until the reply is back on the main thread.
void BM_Transmit100(benchmark::State& state) {
    TelemetryWorld world;
    for (auto _ : state) {
        state.PauseTiming();
        BeaconSender::SetIsActivated(false);
        for (int i = 0; i < 100; ++i) ZanticAnalytics::Info("level.won", SampleData(), false);
        BeaconSender::SetIsActivated(true);
        state.ResumeTiming();
        auto t = BeaconSender::Flush();
        while (!t.IsCompleted()) world.Frame();
        if (BeaconSender::QueuedCount() != 0) state.SkipWithError("transmit failed");
    }
}
BENCHMARK(BM_Transmit100)->Unit(benchmark::kMillisecond);

} // namespace
