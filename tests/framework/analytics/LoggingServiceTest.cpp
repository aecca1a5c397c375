// The log store: its cap, its colours, its error count and event, and DebugX writing into it.
#include "framework/analytics/LoggingService.h"

#include "engine/core/Log.h"
#include "framework/base/DebugX.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace Zantic::Zanlib;

namespace {

// The store is one shared instance that outlives each test, so it is emptied on both sides of a
// test. DebugX also keeps its hooks between tests and is reset afterwards, as one test installs a
// hook that refers to a local variable.
class LoggingServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        Store().ResetForTests();
    }
    void TearDown() override {
        Store().ResetForTests();
        DebugX::Reset();
        engine::Log::SetEchoToStderr(true);
    }
    static LoggingService& Store() { return LoggingService::Instance(); }
};

TEST_F(LoggingServiceTest, KeepsTheLatest201Lines) {
    // With a cap of 201, the oldest line left after 250 is number 250 - 201 + 1 = 50.
    for (int i = 1; i <= 250; ++i) Store().AddLogRecord("line " + std::to_string(i));
    std::vector<std::string> lines = Store().LogRecords();
    ASSERT_EQ(lines.size(), 201u);
    EXPECT_EQ(lines.front(), "line 50");
    EXPECT_EQ(lines.back(), "line 250");
}

TEST_F(LoggingServiceTest, LinesAreColouredByLevel) {
    struct Row { std::optional<std::string> level; std::string text; std::string stored; };
    // An info line turns purple when its text holds "error" in lower case; the capitalised word
    // leaves it green, so the match is case-sensitive. A line without a level is stored as it
    // came, with no colour tag.
    const Row rows[] = {
        {"debug", "d", "<color=#888888>d</color>"},
        {"info", "sent", "<color=green>sent</color>"},
        {"info", "record sent without error", "<color=purple>record sent without error</color>"},
        {"info", "Error is capitalised", "<color=green>Error is capitalised</color>"},
        {"warn", "w", "<color=orange>w</color>"},
        {"error", "e", "<color=red>e</color>"},
        {"verbose", "v", "<color=purple>v</color>"},
        {std::nullopt, "plain", "plain"},
    };
    for (const Row& r : rows) {
        Store().AddLogRecord(r.text, r.level);
        EXPECT_EQ(Store().LogRecords().back(), r.stored) << r.level.value_or("none");
    }
    // The count goes by level, not by text: the info lines that mention an error add nothing.
    EXPECT_EQ(Store().ErrorCount(), 1);
    // The limit of 10 covers the text with its ending, six letters plus the four characters of "
    // ...", and not the colour tags.
    EXPECT_EQ(LoggingService::WrapInLevelColor("abcdefghijkl", "error", 10), "<color=red>abcdef ...</color>");
}

TEST_F(LoggingServiceTest, NewErrorsRaiseTheEventOnceInTheNextFrame) {
    int raised = 0;
    engine::EventId id = Store().OnNewErrorLogRecords.Subscribe([&] { ++raised; });
    Store().OnFrame();
    EXPECT_EQ(raised, 0);
    // Adding a record does not raise the event itself; OnFrame does, and three errors between two
    // frames are merged into one call.
    for (int i = 0; i < 3; ++i) Store().AddLogRecord("bad", "error");
    Store().AddLogRecord("not counted", "warn");
    EXPECT_EQ(raised, 0);
    Store().OnFrame();
    EXPECT_EQ(raised, 1);
    // A frame with no new error since the last one stays silent, though the error count is still
    // above zero.
    Store().OnFrame();
    EXPECT_EQ(raised, 1);
    Store().AddLogRecord("again", "error");
    Store().OnFrame();
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(Store().ErrorCount(), 4);
    // The handler refers to a local variable and the store lives on, so the subscription must end
    // with the test.
    Store().OnNewErrorLogRecords.Unsubscribe(id);
}

TEST_F(LoggingServiceTest, WritersOnManyThreadsKeepTheCapAndTheCount) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([] {
            // Odd values of i are errors, 500 per thread and 2000 in all. The count includes
            // errors whose lines the cap has already pushed out.
            for (int i = 0; i < 1000; ++i) Store().AddLogRecord("x", i % 2 ? "error" : "info");
        });
    for (auto& w : writers) w.join();
    EXPECT_EQ(Store().LogRecords().size(), 201u);
    EXPECT_EQ(Store().ErrorCount(), 2000);
}

// Creating a store installs only the log-store hook: DebugX's country rule still holds.
TEST_F(LoggingServiceTest, DebugXWritesIntoTheStoreAndKeepsItsOtherHooks) {
    std::string country = "IL";
    DebugX::Reset();
    DebugXHooks hooks;
    // The country is captured by reference, so the assignment further down changes what DebugX is
    // told.
    hooks.countryCode = [&country]() -> std::optional<std::string> { return country; };
    DebugX::SetHooks(hooks);
    // The lines are read back below from the shared instance, not from this local object.
    LoggingService installer; // what the store's creation does

    DebugX::LogWarning("careful");
    DebugX::Log("note");
    DebugX::LogError("broken");
    // The second argument keeps this line out of the store, hence three records from four calls.
    DebugX::Log("console only", true);
    std::vector<std::string> lines = Store().LogRecords();
    ASSERT_EQ(lines.size(), 3u);
    // The message follows a bracketed prefix, so the test checks the start and the end of the line
    // instead of the whole text. A rfind from position 0 that returns 0 means "starts with".
    EXPECT_EQ(lines[0].rfind("<color=orange>[", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("] careful</color>"), std::string::npos) << lines[0];
    // A plain Log has no level, so the bracket comes first with no colour tag before it.
    EXPECT_EQ(lines[1].front(), '[');
    EXPECT_NE(lines[1].find("] note"), std::string::npos);
    EXPECT_EQ(lines[2].rfind("<color=red>[", 0), 0u);
    EXPECT_EQ(Store().ErrorCount(), 1);

    country = "US"; // inactive: nothing is written
    DebugX::LogError("hidden");
    EXPECT_EQ(Store().LogRecords().size(), 3u);
}

} // namespace
