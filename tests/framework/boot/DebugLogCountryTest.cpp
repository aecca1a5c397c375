// DebugLogCountryTest.cpp: the standard debug-log hooks ask for the country from any thread,
// but only the main thread reads the state property (its first read fills a cache); a worker
// gets the country the main thread read last.
#include "framework/base/DebugX.h"
#include "framework/boot/GameCentral.h"
#include "framework/boot/StandardServices.h"
#include "tests/framework/analytics/AnalyticsTestSupport.h"

#include <thread>

using namespace Zantic::Zanlib;

namespace {

class DebugLogCountryTest : public analyticstest::TelemetryFixture {
protected:
    void SetUp() override {
        TelemetryFixture::SetUp();
        InstallStandardHooks();
    }
    void TearDown() override {
        GameCentral::SetHooks(GameCentralHooks{});
        TelemetryFixture::TearDown();
    }
    // Whether the debug log is active as seen from a worker thread.
    static bool ActiveOnWorker() {
        bool active = false;
        std::thread worker([&] { active = DebugX::Active(); });
        worker.join();
        return active;
    }
};

TEST_F(DebugLogCountryTest, WorkersSeeTheCountryTheMainThreadReadLast) {
    struct Step {
        std::optional<std::string> country;  // stored on the main thread
        bool active;                         // the debug log's state on both threads
    };
    const Step steps[] = {{"US", false}, {"IL", true}, {"DE", false}, {std::nullopt, true}};
    for (const Step& s : steps) {
        infra_->CountryCode.SetValue(s.country);
        EXPECT_EQ(DebugX::Active(), s.active) << s.country.value_or("none");
        EXPECT_EQ(ActiveOnWorker(), s.active) << s.country.value_or("none");
    }
}

TEST_F(DebugLogCountryTest, AWorkerNeverReadsTheStateProperty) {
    infra_->CountryCode.SetValue(std::string("US"));
    // No main-thread read since the change: the worker keeps the copy of the last one, and a
    // read of the property itself would fail the main-thread check.
    (void)DebugX::Active();
    infra_->CountryCode.SetValue(std::string("IL"));
    EXPECT_FALSE(ActiveOnWorker());
    EXPECT_TRUE(DebugX::Active());
    EXPECT_TRUE(ActiveOnWorker());
}

} // namespace
