// The report sink: every kind of report reaches the installed sink as sent, from any thread, and
// nothing is kept or fails while none is installed.
#include "framework/base/ReportSink.h"
#include "tests/framework/base/RecordingReportSink.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

using Zantic::Zanlib::ReportSink;

// Sends reports through the static calls and compares what a recording sink collected. The
// installed sink is process-wide state: the first test clears it explicitly, while the recorder
// takes its place on construction and gives it up on destruction. The recorder's scope therefore
// bounds the time in which reports are collected.
TEST(ReportSinkTest, WithoutASinkReportsAreDropped) {
    ReportSink::Install(nullptr);
    ReportSink::Info("dropped");
    ReportSink::Exception("dropped", std::runtime_error("x"));
    ReportSink::ConfigLoaded("1.0", nullptr);
    ReportSink::StartSending(0);
    basetest::RecordingReportSink sink;  // installs itself
    // An empty list shows that reports sent with no sink are not queued and handed to the sink
    // installed later.
    EXPECT_TRUE(sink.Reports().empty());
}

TEST(ReportSinkTest, EveryKindReachesTheSinkInOrderFromAnyThread) {
    {
        basetest::RecordingReportSink sink;
        EXPECT_EQ(ReportSink::Installed(), &sink);
        ReportSink::Info("a.info", {{"k", 1}});
        ReportSink::Warn("a.warn");
        ReportSink::Error("a.error", {{"e", "x"}});
        ReportSink::Exception("a.place", std::runtime_error("broken"));
        ReportSink::Exception("a.ptr", std::make_exception_ptr(std::runtime_error("gone")));
        ReportSink::ConfigLoaded("2.1", {{"exp", 3}});
        ReportSink::StartSending(0);
        std::thread worker([] { ReportSink::Info("from.worker"); });
        // Joining before the list is read gives the worker's report a fixed last place, index 7.
        worker.join();
        const auto r = sink.Reports();
        // An ASSERT rather than an EXPECT, because the loop below indexes expected, which has
        // exactly eight entries.
        ASSERT_EQ(r.size(), 8u);
        const std::pair<const char*, const char*> expected[] = {
            {"info", "a.info"}, {"warn", "a.warn"},   {"error", "a.error"}, {"ex", "a.place"},
            {"ex", "a.ptr"},    {"config", "2.1"},    {"start", "0"},       {"info", "from.worker"}};
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].kind, expected[i].first) << i;
            EXPECT_EQ(r[i].name, expected[i].second) << i;
        }
        EXPECT_EQ(r[0].data, (nlohmann::ordered_json{{"k", 1}}));
        EXPECT_EQ(r[3].data["message"], "broken");
        EXPECT_EQ(r[5].data, (nlohmann::ordered_json{{"exp", 3}}));
    }
    EXPECT_EQ(ReportSink::Installed(), nullptr) << "the recording sink uninstalls itself";
}

} // namespace
