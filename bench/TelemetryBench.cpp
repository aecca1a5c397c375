// TelemetryBench.cpp: the cost of tracking an event; of one transmit of 100 records, end to end
// (built, posted to a loopback logging endpoint, the reply back on the main thread); and of its
// two halves apart: building it (the JSON value on the main thread and its text, as the worker
// makes it) and posting an already built text.
#include "engine/async/Scheduler.h"
#include "engine/core/Log.h"
#include "engine/platform/PrefsStore.h"
#include "framework/analytics/AnalyticsHooks.h"
#include "framework/analytics/BeaconRecords.h"
#include "framework/analytics/BeaconSender.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/DebugX.h"
#include "framework/base/HttpUtils.h"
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

// 100 records as the sender queues them for one event.
std::vector<std::shared_ptr<BeaconIndividuals>> HundredRecords() {
    std::vector<std::shared_ptr<BeaconIndividuals>> records;
    for (int i = 0; i < BeaconSender::MAX_BEACONS_IN_TRANSMIT; ++i) {
        auto b = std::make_shared<BeaconIndividuals>();
        b->level = "info";
        b->module = BeaconSender::DEFAULT_MODULE;
        b->event = "level.won";
        b->data = BeaconSender::SerializeData(nlohmann::ordered_json(SampleData()));
        b->meta = {{"level_num", 12}, {"level_name", "Prism Alley"}, {"play_num", 3}};
        b->local_time = "12:34:56";
        b->local_date = "2024-05-06";
        b->record_num = i;
        b->time_ms = 1715000000000 + i;
        records.push_back(std::move(b));
    }
    return records;
}

// Building one transmit of 100 records: the value from the queued records and the common block
// (main thread), then its compact text (what the worker sends).
void BM_Transmit100_Build(benchmark::State& state) {
    TelemetryWorld world;
    const auto records = HundredRecords();
    size_t bytes = 0;
    for (auto _ : state) {
        Transmit transmit;
        transmit.beacons = records;
        for (auto& b : transmit.beacons) b->transmit_num = 7;
        transmit.common = BeaconSender::Commons();
        transmit.client_sending_time_ms = TimeUtils::UnixTimeMs();
        nlohmann::ordered_json body = transmit;
        std::string text = body.dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
        if (body["beacons"].size() != records.size()) {
            state.SkipWithError("the transmit does not hold its 100 records");
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Transmit100_Build)->Unit(benchmark::kMicrosecond);

// Posting an already built 100-record transmit to the loopback endpoint, until the reply is back
// on the main thread.
void BM_Transmit100_Post(benchmark::State& state) {
    TelemetryWorld world;
    Transmit transmit;
    transmit.beacons = HundredRecords();
    transmit.common = BeaconSender::Commons();
    const std::string text = nlohmann::ordered_json(transmit).dump();
    const std::string url = BeaconSender::LOGGING_SERVER_URL();
    world.server.ClearRequests();
    for (auto _ : state) {
        auto t = HttpUtils::HttpReq(url, "POST", HttpContent(text), 5000, "beacon");
        while (!t.IsCompleted()) world.Frame();
        if (t.IsFaulted()) {
            state.SkipWithError("the post failed");
            return;
        }
    }
    const auto posted = world.server.Requests();
    if (posted.empty() || posted.back().body != text) state.SkipWithError("the loopback endpoint did not get the transmit");
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_Transmit100_Post)->Unit(benchmark::kMillisecond);

} // namespace
