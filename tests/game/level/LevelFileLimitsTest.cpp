// The level file's limits as outside input: size (checked before a file is read), nesting,
// integer ranges (a number at the edge of its type is refused, never wrapped), the recording's
// type; and one parse that tells the form.
#include "game/level/LevelSerializer.h"
#include "game/level/LevelTrace.h"

#include "tests/support/TempDir.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Solvane::test {
namespace {

namespace fs = std::filesystem;

std::string Envelope(const std::string& levelData) { return R"({"system_name":"s","level_data":)" + levelData + "}"; }
std::string WithItem(const std::string& item) { return Envelope(R"({"items":[)" + item + R"(],"record":null})"); }
std::string Orb(const std::string& colour) { return WithItem(R"({"id":"orb","uid":"abc","color_id":)" + colour + "}"); }

TEST(LevelFileLimitsTest, RefusedTextsByCase) {
    struct Case {
        const char* name;
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {"colour id 2^64 - 1 (read as -1 before)", Orb("18446744073709551615"), "colour id 18446744073709551615 is outside -2..7"},
        {"colour id 2^63", Orb("9223372036854775808"), "colour id 9223372036854775808 is outside -2..7"},
        {"colour id -2^63", Orb("-9223372036854775808"), "colour id -9223372036854775808 is outside -2..7"},
        {"colour id 2^32 - 1", Orb("4294967295"), "colour id 4294967295 is outside -2..7"},
        {"colour id below int64", Orb("-9223372036854775809"), "is not an integer"},
        {"colour id 3.0", Orb("3.0"), "is not an integer"},
        {"screen width past int", Envelope(R"({"screen_width":4294967296,"items":[]})"),
         "field 'screen_width': 4294967296 is outside the range of a whole number"},
        {"screen height not a number", Envelope(R"({"screen_height":"960","items":[]})"), "field 'screen_height' is not an integer"},
        {"record nested 60,000 deep", Envelope(R"({"items":[],"record":)" + std::string(60000, '[') + std::string(60000, ']') + "}"),
         "nested deeper than 16 levels"},
        {"record of the wrong type", Envelope(R"({"items":[],"record":"moves"})"), "'record' is not a list"},
        {"a text over the size limit", Envelope(R"({"items":[],"pad":")" + std::string(kMaxLevelFileBytes, 'x') + "\"}"),
         "larger than 4194304 bytes"},
        {"not an object", "[1,2]", "not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)ParseAnyLevelFile(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const LevelFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(LevelFileLimitsTest, AcceptedEdgesByCase) {
    struct Case {
        std::string text;
        std::optional<int> colour;
    };
    const Case cases[] = {{Orb("-2"), -2}, {Orb("7"), 7}, {Orb("null"), std::nullopt}, {Orb("0"), 0}};
    for (const Case& c : cases) {
        LevelFileData f = ParseAnyLevelFile(c.text);
        ASSERT_EQ(f.data.items.size(), 1u);
        EXPECT_EQ(f.data.items[0].color_id, c.colour) << c.text;
    }
    // A recording at the deepest legal path fits: content/level_data/record/[i]/raw/[j].
    const std::string deepest = R"({"content":)" +
                                Envelope(R"({"items":[],"record":[{"uid":"a","raw":[[0.5,1,2,3]]}]})") + "}";
    LevelFileData f = ParseAnyLevelFile(deepest);
    EXPECT_TRUE(f.serverForm);
    EXPECT_EQ(f.data.record[0]["raw"][0][3], 3);
}

TEST(LevelFileLimitsTest, OneParseTellsTheForm) {
    EXPECT_FALSE(ParseAnyLevelFile(Orb("1")).serverForm);
    EXPECT_TRUE(ParseAnyLevelFile(R"({"content":)" + Orb("1") + "}").serverForm);
    EXPECT_THROW((void)ParseAnyLevelFile(R"({"content":3})"), LevelFileError);
    EXPECT_FALSE(IsServerForm(std::string(100, '[') + std::string(100, ']')));
}

// A 200 MB file is refused by its size before a byte of it is read (it is sparse: reading it
// would take the time and memory the limit is there to save).
TEST(LevelFileLimitsTest, OversizedFileIsRefusedBeforeItIsRead) {
    testsupport::TempDir dir;
    const fs::path big = dir / "big.json";
    std::ofstream(big) << "{";
    fs::resize_file(big, 200u * 1024 * 1024);
    try {
        (void)ReadLevelFile(big);
        FAIL() << "accepted";
    } catch (const LevelFileError& e) {
        EXPECT_STREQ(e.what(), "the level file is larger than 4194304 bytes (209715200 bytes)");
    }
    const fs::path fits = dir / "fits.json";
    std::ofstream(fits) << Orb("5");
    LevelFileData f = ReadLevelFile(fits);
    ASSERT_EQ(f.data.items.size(), 1u);
    EXPECT_EQ(f.data.items[0].color_id, 5);
    EXPECT_THROW((void)ReadLevelFile(dir / "missing.json"), LevelFileError);
    EXPECT_THROW((void)ReadLevelFile(dir.Path()), LevelFileError);
}

// The trace of a parsed file: its recording is moved into the reader, and the pieces get the
// uids as written.
TEST(LevelFileLimitsTest, TraceOfAParsedFileKeepsTheUids) {
    engine::Log::SetEchoToStderr(false);
    LevelFileData f = ParseAnyLevelFile(WithItem(R"({"id":"orb","uid":"the-orb","world_x":1,"world_y":2,"color_id":3})"));
    engine::Json report = TraceLevel(std::move(f), 1, DefaultTemplatesFolder());
    ASSERT_EQ(report["collectors"].size(), 1u);
    EXPECT_EQ(report["collectors"][0]["uid"], "the-orb");
    EXPECT_EQ(report["collectors"][0]["color_id"], 3);
}

} // namespace
} // namespace Solvane::test
