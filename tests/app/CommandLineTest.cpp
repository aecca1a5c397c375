// CommandLine: each command's arguments are checked against what it declares; anything else is
// a one-line reason.
#include "app/CommandLine.h"
#include "app/HeadlessCommand.h"
#include "app/ScreenshotCommand.h"
#include "app/TraceCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace apptest {
namespace {

using app::CommandLine;

// An argument vector that lives as long as the command line reading it.
struct Argv {
    explicit Argv(std::vector<std::string> a) : args(std::move(a)) {
        args.insert(args.begin(), "solvane");
        // The pointers lead into the strings in args, so they are taken only after the insert,
        // which moves those strings. Changing args later would leave them dangling.
        for (auto& s : args) ptrs.push_back(s.data());
    }
    CommandLine Line() { return CommandLine(static_cast<int>(ptrs.size()), ptrs.data()); }
    std::vector<std::string> args;
    std::vector<char*> ptrs;
};

TEST(CommandLineTest, ArgumentsAgainstTheirCommandByCase) {
    struct Case {
        const app::CommandSpec* spec;
        // How many words after the program name to skip before parsing: 1 passes over "trace",
        // while 0 starts at the first word, since the headless and window forms have no command
        // word.
        size_t first;
        std::vector<std::string> args;
        std::string error;  // "" when accepted
    };
    // The accepted rows show that options may stand before or after the file and that "--frames 5"
    // and "--frames=5" are equal. An empty value after "=" is refused just like a missing one, and
    // an unknown option is named without its "=1" part.
    const Case cases[] = {
        {&app::TraceSpec(), 1, {"trace", "a.json"}, ""},
        {&app::TraceSpec(), 1, {"trace", "a.json", "--frames", "5"}, ""},
        {&app::TraceSpec(), 1, {"trace", "--frames=5", "a.json"}, ""},
        {&app::TraceSpec(), 1, {"trace", "a.json", "--verbose"}, ""},
        {&app::TraceSpec(), 1, {"trace"}, "missing LEVEL_FILE"},
        {&app::TraceSpec(), 1, {"trace", "a.json", "b.json"}, "unexpected argument 'b.json'"},
        {&app::TraceSpec(), 1, {"trace", "a.json", "--frames"}, "--frames needs a value"},
        {&app::TraceSpec(), 1, {"trace", "a.json", "--frames="}, "--frames needs a value"},
        {&app::TraceSpec(), 1, {"trace", "a.json", "--bogus"}, "unknown option '--bogus'"},
        {&app::TraceSpec(), 1, {"trace", "a.json", "--bogus=1"}, "unknown option '--bogus'"},
        {&app::TraceSpec(), 1, {"trace", "a.json", "--verbose=1"}, "--verbose takes no value"},
        {&app::ScreenshotSpec(), 1, {"screenshot", "a.json"}, "missing OUT.png"},
        {&app::ScreenshotSpec(), 1, {"screenshot", "a.json", "o.png"}, ""},
        {&app::HeadlessSpec(), 0, {"--headless", "--frames", "3", "--data-dir", "d", "--link", "x://y"}, ""},
        {&app::HeadlessSpec(), 0, {"--frames", "3", "--headless"}, ""},  // the flag may stand anywhere
        {&app::HeadlessSpec(), 0, {"--headless", "--bogus"}, "unknown option '--bogus'"},
        {&app::HeadlessSpec(), 0, {"--headless", "stray"}, "unexpected argument 'stray'"},
        {&app::HeadlessSpec(), 0, {"--headless", "--data-dir"}, "--data-dir needs a value"},
        {&app::WindowSpec(), 0, {"a.json", "--frames", "2"}, ""},
        {&app::WindowSpec(), 0, {"a.json", "b.json"}, "unexpected argument 'b.json'"},
    };
    for (const Case& c : cases) {
        Argv argv(c.args);
        CommandLine line = argv.Line();
        auto parsed = line.Parse(*c.spec, c.first);
        std::string joined;
        for (auto& a : c.args) joined += a + " ";
        if (c.error.empty()) {
            EXPECT_TRUE(parsed.Ok()) << joined << (parsed.Ok() ? "" : parsed.Error());
        } else {
            ASSERT_FALSE(parsed.Ok()) << joined;
            // A substring is enough, so the wording around the reason may change; the reason
            // itself must still stay on one line.
            EXPECT_NE(parsed.Error().find(c.error), std::string::npos) << joined << ": " << parsed.Error();
            EXPECT_EQ(parsed.Error().find('\n'), std::string::npos);
        }
    }
}

TEST(CommandLineTest, ValuesAndWholeNumbers) {
    Argv argv({"trace", "a.json", "--frames", "12", "--verbose"});
    CommandLine line = argv.Line();
    auto parsed = line.Parse(app::TraceSpec(), 1);
    ASSERT_TRUE(parsed.Ok());
    EXPECT_EQ(parsed->Positional(0), "a.json");
    EXPECT_TRUE(parsed->Has("--verbose"));
    EXPECT_EQ(parsed->Value("--frames"), "12");
    // The arguments after the name are the fallback, the lowest and the highest value. The -1 lies
    // outside the range, so a refused value cannot pass for an expected one.
    EXPECT_EQ(parsed->IntValue("--frames", 1, 1, 100).ValueOr(-1), 12);
    // An option that was not given yields the fallback, 7, and not an error.
    EXPECT_EQ(parsed->IntValue("--absent", 7, 1, 100).ValueOr(-1), 7);
    struct Case {
        const char* value;
        bool ok;
    };
    // Both ends of the range are allowed, and one step past either is refused. Trailing text as in
    // "12abc" fails as a whole instead of being read as 12, and the 20-digit value is too large
    // even for 64 bits.
    const Case cases[] = {{"1", true},     {"1000000", true}, {"0", false},  {"1000001", false}, {"-3", false},
                          {"3.5", false}, {"12abc", false},  {"abc", false}, {"99999999999999999999", false}};
    for (const Case& c : cases) {
        Argv a({"trace", "a.json", "--frames", c.value});
        CommandLine l = a.Line();
        auto p = l.Parse(app::TraceSpec(), 1);
        // Parsing accepts every one of these texts, even "-3", as the option's value; only
        // IntValue judges the number.
        ASSERT_TRUE(p.Ok());
        auto n = p->IntValue("--frames", 1, 1, 1000000);
        EXPECT_EQ(n.Ok(), c.ok) << c.value;
        if (!n.Ok()) {
            EXPECT_EQ(n.Error(), std::string("--frames must be a whole number from 1 to 1000000, not '") + c.value + "'");
        }
    }
}

} // namespace
} // namespace apptest
