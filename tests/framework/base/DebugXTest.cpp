// DebugX: activity by country, dated lines, production rules, the dummy suffix and marks.
#include "framework/base/DebugX.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using namespace Zantic::Zanlib;

namespace {

// Drives the static DebugX log through hooks that read the fixture's country and production flag.
// Each line is caught at its two outputs: the engine's log listener fills console_, and the
// addLogRecord hook fills store_. The tests change the country or the flag, log something, and
// compare the two lists. DebugX, the engine log and the clock are shared by the whole process, so
// SetUp and TearDown reset them around each test.
struct ConsoleLine { std::string text; engine::LogType type; };
struct StoreLine { std::string line; std::optional<std::string> level; };

class DebugXTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = std::make_shared<engine::ManualClock>(100.0);
        engine::Time::InstallClock(clock_);
        // The clock is installed at 100 and moved only afterwards, so stored lines are expected to
        // carry [12.345], the time since installation, and not [112.345].
        clock_->Advance(12.345);
        engine::Log::SetEchoToStderr(false);
        listener_ = engine::Log::AddListener([this](const std::string& m, const std::string&, engine::LogType t) {
            std::lock_guard lock(mutex_);
            console_.push_back({m, t});
        });
        // Reset drops the hooks as well as the marks, so it has to come before Install.
        DebugX::Reset();
        Install();
    }
    void TearDown() override {
        // The listener captures this fixture, so it must be gone before the fixture is destroyed.
        engine::Log::RemoveListener(listener_);
        engine::Log::SetEchoToStderr(true);
        DebugX::Reset();
        engine::Time::InstallClock(nullptr);
    }
    // Hooks that read the fixture's country and production flag and record the store.
    void Install() {
        DebugXHooks hooks;
        // The hooks read the fields at call time, so a test can change country_ or production_
        // without installing them again.
        hooks.countryCode = [this] { return country_; };
        hooks.isProduction = [this] { return production_; };
        hooks.addLogRecord = [this](const std::string& line, const std::optional<std::string>& level) {
            // The same mutex guards both lists, because this hook and the listener also run on
            // worker threads.
            std::lock_guard lock(mutex_);
            store_.push_back({line, level});
        };
        DebugX::SetHooks(std::move(hooks));
    }

    std::shared_ptr<engine::ManualClock> clock_;
    int listener_ = 0;
    std::mutex mutex_;
    std::vector<ConsoleLine> console_;
    std::vector<StoreLine> store_;
    // Empty means the country is unknown, which leaves the log active by default.
    std::optional<std::string> country_;
    bool production_ = false;
};

TEST_F(DebugXTest, ActiveWhileCountryUnknownOrIsrael) {
    struct Case { std::optional<std::string> country; bool active; };
    // An empty code counts as unknown, and the match is case-sensitive: "il" is treated as another
    // country.
    for (const auto& c : {Case{std::nullopt, true}, Case{"", true}, Case{"IL", true}, Case{"US", false}, Case{"il", false}}) {
        country_ = c.country;
        EXPECT_EQ(DebugX::Active(), c.active) << c.country.value_or("<none>");
    }
    // country_ is still "il" here, which would make the log inactive, so the true result can only
    // come from the hooks being gone.
    DebugX::Reset();
    EXPECT_TRUE(DebugX::Active()) << "no hooks: the country is unknown";
}

TEST_F(DebugXTest, LinesAreDatedInTheStoreAndPlainOnTheConsole) {
    DebugX::Log("hello");
    DebugX::LogWarning("careful");
    DebugX::LogError("broken");
    ASSERT_EQ(store_.size(), 3u);
    EXPECT_EQ(store_[0].line, "[12.345] hello");
    // Plain lines reach the store with no level at all, while warnings and errors name theirs.
    EXPECT_EQ(store_[0].level, std::nullopt);
    EXPECT_EQ(store_[1].line, "[12.345] careful");
    EXPECT_EQ(store_[1].level, "warn");
    EXPECT_EQ(store_[2].level, "error");
    ASSERT_EQ(console_.size(), 3u);
    EXPECT_EQ(console_[0].text, "hello");
    EXPECT_EQ(console_[0].type, engine::LogType::Log);
    EXPECT_EQ(console_[1].type, engine::LogType::Warning);
    EXPECT_EQ(console_[2].type, engine::LogType::Error);
    EXPECT_EQ(DebugX::CreateDatedLogMessage("x"), "[12.345] x");
}

TEST_F(DebugXTest, KnownOtherCountryWritesNothing) {
    country_ = "US";
    DebugX::Log("a");
    DebugX::LogWarning("b");
    DebugX::LogError("c");
    // While active, this missing mark would be reported as an error. Here even that stays silent.
    DebugX::AssertSet("Never.Set");
    EXPECT_TRUE(store_.empty());
    EXPECT_TRUE(console_.empty());
    EXPECT_EQ(DebugX::CreateDatedLogMessage("x"), "");
}

TEST_F(DebugXTest, ProductionKeepsOnlyErrorsOnTheConsole) {
    production_ = true;
    DebugX::Log("info");
    DebugX::LogWarning("warn");
    DebugX::LogError("error");
    EXPECT_EQ(store_.size(), 3u) << "the store still gets every line";
    ASSERT_EQ(console_.size(), 1u);
    EXPECT_EQ(console_[0].text, "error");
}

TEST_F(DebugXTest, FlagsSkipTheStoreAndMarkTheConsoleLine) {
    // The second argument keeps a line out of the store, and the third adds the suffix.
    DebugX::Log("quiet", true, false);
    DebugX::LogError("tagged", false, true);
    ASSERT_EQ(store_.size(), 1u);
    EXPECT_EQ(store_[0].line, "[12.345] tagged") << "the suffix goes to the console copy only";
    ASSERT_EQ(console_.size(), 2u);
    EXPECT_EQ(console_[0].text, "quiet");
    EXPECT_EQ(console_[1].text, "tagged<color=dummy></color>");
    DebugX::LogEditor("editor");
    DebugX::InitLog("init");
    EXPECT_EQ(console_.size(), 2u) << "editor and start-up tracing are left out of this build";
}

TEST_F(DebugXTest, MissingMarksAreReportedNeverThrown) {
    DebugX::MarkSet("AppInfo.Init");
    DebugX::AssertSet("AppInfo.Init");
    EXPECT_TRUE(console_.empty());
    // The report goes through the normal error path, so it reaches both the console and the store.
    EXPECT_NO_THROW(DebugX::AssertSet("State.Created"));
    ASSERT_EQ(console_.size(), 1u);
    EXPECT_EQ(console_[0].text, "Dependency 'State.Created' is not set");
    EXPECT_EQ(console_[0].type, engine::LogType::Error);
    ASSERT_EQ(store_.size(), 1u);
    EXPECT_EQ(store_[0].line, "[12.345] Dependency 'State.Created' is not set");
}

TEST_F(DebugXTest, MarksSetWhileInactiveAreMissingLater) {
    country_ = "US";
    // A mark set while the log is inactive is not recorded, so turning the log active afterwards
    // does not bring it back.
    DebugX::MarkSet("Config.LocalReady");
    country_ = "IL";
    DebugX::AssertSet("Config.LocalReady");
    ASSERT_EQ(console_.size(), 1u);
    EXPECT_EQ(console_[0].text, "Dependency 'Config.LocalReady' is not set");
}

TEST_F(DebugXTest, WorkerThreadsLogWhileHooksChange) {
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([] { for (int i = 0; i < 200; ++i) DebugX::Log("w", false, true); });
    // Hooks are replaced 50 times while four workers log 200 lines each. Every set of hooks writes
    // to the same store_, so 4 * 200 = 800 lines must arrive whichever set a call picks up.
    for (int i = 0; i < 50; ++i) Install();
    for (auto& w : workers) w.join();
    EXPECT_EQ(store_.size(), 800u);
    EXPECT_EQ(console_.size(), 800u);
}

} // namespace
