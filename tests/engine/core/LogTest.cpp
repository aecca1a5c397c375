// Log: the terminal gets warnings and errors once, as plain text; the log stream gets every line
// as written.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace Log = engine::Log;

// Sends lines to the log and compares its two outputs: stderr, captured by the test library, and
// stream_, filled by a listener. The log's settings are shared by all tests of the process, so
// SetUp puts them in a known state and TearDown leaves the echo off.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(true);
        Log::SetVerbose(false);
        // Forgets which lines the terminal has shown; otherwise a line printed by an earlier test
        // could count as a repeat and be left out.
        Log::ResetTerminalForTests();
        // The listener captures this, so TearDown must remove it before the fixture is gone.
        id_ = Log::AddListener([this](const std::string& m, const std::string&, engine::LogType) { stream_.push_back(m); });
    }
    void TearDown() override {
        Log::RemoveListener(id_);
        Log::SetVerbose(false);
        Log::SetEchoToStderr(false);
    }
    int id_ = -1;
    std::vector<std::string> stream_;
};

TEST_F(LogTest, TerminalShowsWarningsAndErrorsOnceAndTheStreamEverything) {
    testing::internal::CaptureStderr();
    Log::Info("Successfully loaded Default config settings file");
    Log::Warning("Failed to send request<color=dummy></color>");
    Log::Warning("Failed to send request<color=dummy></color>");
    Log::Error("<color=red>config.remote_error</color> {\"err\":1}");
    Log::Error("config.remote_error {\"err\":1}");  // the same line once the markup is gone
    Log::Write(engine::LogType::Exception, "thrown");
    const std::string terminal = testing::internal::GetCapturedStderr();
    // Six writes give three lines: the info line is held back, and each repeat is dropped after
    // its markup is stripped. The level becomes a prefix.
    EXPECT_EQ(terminal,
              "warning: Failed to send request\n"
              "error: config.remote_error {\"err\":1}\n"
              "exception: thrown\n");
    ASSERT_EQ(stream_.size(), 6u);
    EXPECT_EQ(stream_[0], "Successfully loaded Default config settings file");
    EXPECT_EQ(stream_[1], "Failed to send request<color=dummy></color>");  // the stream keeps its markers
}

TEST_F(LogTest, VerboseShowsEveryLineAsItComes) {
    Log::SetVerbose(true);
    testing::internal::CaptureStderr();
    Log::Info("EXPERIMENTS: <color=dummy></color>");
    Log::Info("EXPERIMENTS: ");
    Log::Warning("again");
    Log::Warning("again");
    // Verbose mode turns off the holding back and the repeat check, but markup is still stripped;
    // info lines carry no prefix.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "EXPERIMENTS: \nEXPERIMENTS: \nwarning: again\nwarning: again\n");
}

TEST_F(LogTest, MutedTerminalStillFeedsTheStream) {
    Log::SetEchoToStderr(false);
    testing::internal::CaptureStderr();
    Log::Error("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(stream_.size(), 1u);
}

TEST_F(LogTest, TerminalTextByCase) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Only complete tags of known kinds are removed, so an unknown or unclosed one stays as text.
    // Tab and newline pass through, while other control bytes are spelled out: the single escape
    // byte becomes the four characters \x1b. The nul case passes its length, since a plain literal
    // would end at the nul.
    const Case cases[] = {
        {"plain", "plain"},
        {"a<color=#ff8800>b</color>c", "abc"},
        {"<b>bold</b> <i>it</i> <size=12>big</size>", "bold it big"},
        {"1 < 2 and <unknown> stays", "1 < 2 and <unknown> stays"},
        {"<color=never closed", "<color=never closed"},
        {"tab\tand\nnewline", "tab\tand\nnewline"},
        {"esc \x1b]0;title\x07 bell", "esc \\x1b]0;title\\x07 bell"},  // outside text cannot drive the terminal
        {std::string("nul\0byte", 8), "nul\\x00byte"},
    };
    for (const Case& c : cases) EXPECT_EQ(Log::TerminalText(c.in), c.out) << c.in;
    const std::string longLine(5000, 'x');
    const std::string cut = Log::TerminalText(longLine);
    // The limit counts the kept text alone; the four characters of " ..." come on top of it.
    EXPECT_EQ(cut.size(), engine::Log::kMaxTerminalLine + 4);
    EXPECT_EQ(cut.substr(cut.size() - 4), " ...");
}

} // namespace
