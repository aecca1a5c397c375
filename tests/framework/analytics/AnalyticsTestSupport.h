// AnalyticsTestSupport.h: a telemetry fixture over real parts: the prefs store in a temp
// folder, the framework state, the loopback logging endpoint, a manual clock and frame pumping.
#pragma once

#include "engine/async/Scheduler.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PrefsStore.h"
#include "engine/platform/Reachability.h"
#include "framework/analytics/AnalyticsHooks.h"
#include "framework/analytics/AnalyticsReportSink.h"
#include "framework/analytics/BeaconSender.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/DebugX.h"
#include "framework/base/TimeUtils.h"
#include "framework/state/InfraState.h"
#include "framework/state/InfraStateLogic.h"
#include "framework/state/StorageUtils.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace analyticstest {

using Json = nlohmann::ordered_json;

class TelemetryFixture : public ::testing::Test {
protected:
    static constexpr int64_t StartUnixMs = 1'700'000'000'000;

    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        clock_ = std::make_shared<engine::ManualClock>(0.0, StartUnixMs);
        engine::Time::InstallClock(clock_);
        engine::Scheduler::Main().Reset();
        Zantic::Zanlib::TimeUtils::ResetForTests();
        Zantic::Zanlib::TimeUtils::InitOnMainThread();
        Zantic::Zanlib::AsyncUtils::InitOnMainThread();
        engine::Reachability::Reset();
        // Object files (the telemetry kept for the next run among them) go to the temp folder.
        previousDataPath_ = Zantic::Zanlib::StorageUtils::DataPath();
        Zantic::Zanlib::StorageUtils::SetDataPath(dir_.Path());
        ASSERT_TRUE(engine::PrefsStore::Main().Open(dir_ / "prefs").persistent);
        Zantic::Zanlib::InfraStateLogic::ResetForNewRun();
        infra_ = std::make_unique<Zantic::Zanlib::InfraState>();
        Zantic::Zanlib::DebugX::Reset();
        Zantic::Zanlib::DebugXHooks dh;
        dh.countryCode = [] { return std::optional<std::string>("US"); }; // debug log inactive
        Zantic::Zanlib::DebugX::SetHooks(dh);
        InstallHooks();
        Zantic::Zanlib::AnalyticsReportSink::Install();  // the lower layers' reports become records
        Zantic::Zanlib::BeaconSender::ResetForTests();
        Zantic::Zanlib::ZanticAnalytics::ResetForTests();
        Zantic::Zanlib::InfraStateLogic::MarkRunStart("1.2.0", StartUnixMs);
    }
    void TearDown() override {
        PumpFrames(2);
        Zantic::Zanlib::BeaconSender::ResetForTests();
        Zantic::Zanlib::ReportSink::Install(nullptr);
        Zantic::Zanlib::AnalyticsHooks::Reset();
        Zantic::Zanlib::InfraStateLogic::SessionTimesProvider = nullptr;
        Zantic::Zanlib::DebugX::Reset();
        engine::Scheduler::Main().Reset();
        infra_.reset();
        engine::PrefsStore::Main().Close();
        Zantic::Zanlib::StorageUtils::SetDataPath(previousDataPath_);
        engine::Reachability::Reset();
        engine::Time::InstallClock(nullptr);
        engine::Log::SetEchoToStderr(true);
    }

    // Hooks pointing at the loopback server; `customize` may add more.
    void InstallHooks(const std::function<void(Zantic::Zanlib::AnalyticsHooks&)>& customize = {}) {
        Zantic::Zanlib::AnalyticsHooks h;
        std::string base = server_.BaseUrl();
        h.loggingHost = [base] { return base; };
        h.appIdentity = [] {
            Zantic::Zanlib::AppIdentity id;
            id.systemName = "solvane";
            id.hostname = "host-1";
            id.ver = "1.2.0";
            id.osName = "Linux";
            id.osMajor = "6";
            id.uaName = "LinuxPlayer";
            id.runId = "1700000000000__host-1";
            return id;
        };
        h.configValue = [this](const std::string& key) -> std::optional<Json> {
            auto it = config_.find(key);
            if (it == config_.end()) return std::nullopt;
            return *it;
        };
        if (customize) customize(h);
        Zantic::Zanlib::AnalyticsHooks::Install(h);
    }

    // One frame: the manual clock moves by `seconds`, then the scheduler runs at its reading.
    void Frame(double seconds = 0.0) {
        clock_->Advance(seconds);
        engine::FrameTime t;
        t.frame = ++frame_;
        t.realTime = clock_->MonotonicSeconds();
        t.scaledTime = t.realTime;
        engine::Scheduler::Main().RunFrame(t);
    }
    void PumpFrames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Frames (without moving the manual clock) until `done`, waiting on HTTP workers; 15 s cap.
    bool PumpUntil(const std::function<bool()>& done) {
        auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(15)) return false;
            engine::Scheduler::Main().WaitForPosted(std::chrono::milliseconds(10));
            Frame();
        }
        return true;
    }
    // Pumps until `count` POSTs to "/p1" have been answered and the sender settled.
    bool PumpPosts(size_t count) {
        return PumpUntil([&] { return Posts().size() >= count; }) && Settle();
    }
    // Frames until nothing is posted for a short while (requests complete, flushes end).
    bool Settle() {
        for (int quiet = 0; quiet < 5;) {
            if (engine::Scheduler::Main().WaitForPosted(std::chrono::milliseconds(20))) quiet = 0;
            else ++quiet;
            Frame();
        }
        return true;
    }
    // The transmits received, parsed.
    std::vector<Json> Posts() const {
        std::vector<Json> out;
        for (const auto& r : server_.RequestsTo("/p1"))
            if (r.method == "POST") out.push_back(Json::parse(r.body));
        return out;
    }
    // The debug beacons received: the decoded "__req" values, parsed.
    std::vector<Json> DebugBeacons() const {
        std::vector<Json> out;
        for (const auto& r : server_.RequestsTo("/p1"))
            if (r.method == "GET") out.push_back(Json::parse(r.Param("__req")));
        return out;
    }

    testsupport::TempDir dir_;
    std::filesystem::path previousDataPath_;  // the data folder before the test
    testsupport::LoopbackServer server_;
    std::shared_ptr<engine::ManualClock> clock_;
    std::unique_ptr<Zantic::Zanlib::InfraState> infra_;
    Json config_ = Json::object(); // the configuration object's values
    uint64_t frame_ = 0;
};

} // namespace analyticstest
