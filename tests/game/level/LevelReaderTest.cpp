// The level-file reader: checks on outside data, item codes with colours, portal pairing, and
// the trace report.
#include "tests/game/level/TraceFixture.h"

#include "engine/platform/NativeAlert.h"

#include "game/board/GameState.h"
#include "game/board/LightAffectors.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Solvane::test {
namespace {

using LevelReaderTest = TraceFixture;

// The argument goes unescaped between the list's brackets, so it must be comma-separated objects
// without brackets of their own. A syntax error in it spoils the whole document, and an empty
// string gives an empty list.
std::string Items(const std::string& items) {
    return R"({"system_name":"s","level_data":{"items":[)" + items + R"(],"record":null}})";
}

// Bad files are refused with a message naming the problem.
struct BadFile {
    std::string text;     // the level file
    std::string message;  // part of the error
};

class BadLevelFile : public LevelReaderTest, public ::testing::WithParamInterface<BadFile> {};

// Only LevelFileError is caught, so an error of another type escapes and fails the test. FAIL()
// returns rather than throwing, so the catch block cannot swallow it.
TEST_P(BadLevelFile, IsRefusedWithAClearError) {
    engine_.reset();  // the trace runs its own engine
    try {
        TraceLevel(GetParam().text, 1, DefaultTemplatesFolder());
        FAIL() << "no error";
    } catch (const LevelFileError& e) {
        // Matching a part of the text leaves the message free to add more context around it.
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// 1e999 is well-formed JSON text but too large for a double, so it counts as a parse failure.
// Colours are refused by both routes, the color_id field and the number after the dot. The last
// row has the server form's "content" wrapper, and the trace still fails on its unknown code.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLevelFile,
    ::testing::Values(BadFile{"not json", "not valid JSON"},
                      BadFile{Items(R"({"id":"orb","uid":"abc","world_x":0,"world_y":0,"color_id":99})"),
                              "colour id 99 is outside -2..7"},
                      BadFile{Items(R"({"id":"orb","uid":"abc","world_x":1e999,"world_y":0})"), "not valid JSON"},
                      BadFile{Items(R"({"id":"orb","uid":"abc","world_x":"1","world_y":0})"), "not a number"},
                      BadFile{Items(R"({"id":"no_such_piece","uid":"abc"})"), "No PlaygroundItem found with code: no_such_piece"},
                      BadFile{Items(R"({"id":"orb.12","uid":"abc"})"), "colour id 12"},
                      BadFile{R"({"content":{"level_data":{"items":[{"id":"nope"}]}}})", "nope"}));

TEST_F(LevelReaderTest, PlainEnvelopeWithAnUnknownCodeBuildsNothing) {
    std::string text = Items(R"({"id":"orb","uid":"abc"},{"id":"zzz","uid":"def"})");
    EXPECT_THROW(serializer_->Deserialize(text, root_, false, true), LevelFileError);
    // The frame lets any pending destruction finish before the children are counted; the valid orb
    // ahead of the bad item must not survive either.
    Step();
    EXPECT_EQ(root_->ChildCount(), 0u);
}

TEST_F(LevelReaderTest, ServerFormKeepsTheGoodPiecesAndTellsThePlayer) {
    // The list of shown alerts is static and outlives a test, so it is emptied before the count
    // below means anything.
    engine::NativeAlert::Reset();
    std::string text = R"({"content":)" + Items(R"({"id":"orb","uid":"abc"},{"id":"zzz"},{"id":"wall"})") + "}";
    auto pieces = serializer_->Deserialize(text, root_, true, true);
    // The bad item sits between two good ones, so a count of 2 shows that reading goes on after
    // it. The wall has no uid and is built all the same.
    EXPECT_EQ(pieces.size(), 2u);
    ASSERT_EQ(serializer_->LastErrors().size(), 1u);
    auto alerts = engine::NativeAlert::Shown();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Error");
    EXPECT_EQ(alerts[0].message, "Had an error loading the level");
}

// The same unknown code as in the server form, but here the exception is the only signal.
TEST_F(LevelReaderTest, PlainEnvelopeErrorsShowNoAlert) {
    engine::NativeAlert::Reset();
    EXPECT_THROW(serializer_->Deserialize(Items(R"({"id":"zzz"})"), root_, false, true), LevelFileError);
    EXPECT_TRUE(engine::NativeAlert::Shown().empty());
}

// An unknown colour word such as "pink" is not an error and leaves the template's colour, whereas
// an out-of-range number such as "orb.12" is refused.
TEST_F(LevelReaderTest, ColourSuffixAndColorIdRecolourPieces) {
    auto pieces = serializer_->Deserialize(
        Items(R"({"id":"orb.3","uid":"a1x"},{"id":"orb.white","uid":"a2x"},{"id":"orb.pink","uid":"a3x"},)"
              R"({"id":"orb.3","uid":"a4x","color_id":5})"),
        root_, false, true);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0]->GetComponent<LightCollector>()->ColorId(), ColorID::Green);
    EXPECT_EQ(pieces[1]->GetComponent<LightCollector>()->ColorId(), ColorID::White);
    EXPECT_EQ(pieces[2]->GetComponent<LightCollector>()->ColorId(), ColorID::White);  // template colour
    EXPECT_EQ(pieces[3]->GetComponent<LightCollector>()->ColorId(), ColorID::Blue);   // color_id wins
    // This piece was asked for as "orb.3"; the colour suffix is not part of its item code.
    EXPECT_EQ(serializer_->ItemCodeOf(pieces[0]), "orb");
}

TEST_F(LevelReaderTest, PoseAndScaleComeFromTheFile) {
    auto pieces = serializer_->Deserialize(
        Items(R"({"id":"wall","uid":"w1x","world_x":2,"world_y":-3,"z_rotation":30,"scale_x":4,"scale_y":0.5},)"
              R"({"id":"wall","uid":"w2x","scale_x":4})"),
        root_, false, true);
    ASSERT_EQ(pieces.size(), 2u);
    const engine::Transform& t = pieces[0]->GetTransform();
    EXPECT_NEAR(t.Position().x, 2, 1e-5);
    EXPECT_NEAR(t.Position().y, -3, 1e-5);
    // The angle is read back from the rotation as an Euler angle, hence a looser tolerance than
    // for the position.
    EXPECT_NEAR(t.EulerAngles().z, 30, 1e-3);
    EXPECT_FLOAT_EQ(t.LocalScale().x, 4);
    EXPECT_FLOAT_EQ(pieces[1]->GetTransform().LocalScale().x, 1);  // one scale alone is ignored
    EXPECT_EQ(serializer_->UidToGo().at("w1x"), pieces[0]);
}

TEST_F(LevelReaderTest, PortalsPairInFileOrderAndALoneOneStaysUnlinked) {
    auto pieces = serializer_->Deserialize(
        Items(R"({"id":"portal_a","uid":"p1x"},{"id":"portal_a","uid":"p2x"},{"id":"portal_b","uid":"p3x"},)"
              R"({"id":"portal_b","uid":"p4x"},{"id":"portal_b","uid":"p5x"})"),
        root_, false, true);
    ASSERT_EQ(pieces.size(), 5u);
    auto portal = [&](int i) { return pieces[i]->GetComponent<Portal>(); };
    // The k-th _a links to the k-th _b, whatever stands between them. With a, a, b, b, b the pairs
    // are 0-2 and 1-3, and index 4 has no third _a to join.
    EXPECT_EQ(portal(0)->Other.Get(), portal(2));
    EXPECT_EQ(portal(2)->Other.Get(), portal(0));
    EXPECT_EQ(portal(1)->Other.Get(), portal(3));
    EXPECT_EQ(portal(4)->Other.Get(), nullptr);
}

TEST_F(LevelReaderTest, ShippedLevelFileTracesToItsReport) {
    // The path starts from this source file, so the test does not depend on the working directory
    // but needs the source tree when it runs.
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "levels" / "mirror_to_orb.json");
    std::stringstream text;
    text << in.rdbuf();
    engine_.reset();  // the trace runs its own engine
    engine::Json report = TraceLevel(text.str(), 60, DefaultTemplatesFolder());
    ASSERT_EQ(report["segments"].size(), 2u);
    EXPECT_EQ(report["segments"][0]["source"], "1-source");
    EXPECT_EQ(report["segments"][1]["conduit"], "0.95 in-air:True");
    ASSERT_EQ(report["collectors"].size(), 1u);
    EXPECT_EQ(report["collectors"][0]["uid"], "2-orb");
    EXPECT_EQ(report["collectors"][0]["state"], "Increasing");
    // 60 frames of 1/60 second at 2 per second, scaled by the conduit of 0.95, come to 1.9.
    EXPECT_NEAR(report["collectors"][0]["energy"].get<double>(), 60 * 0.95 * 2 / 60.0, 1e-3);
}

TEST(GameStateTest, PropertiesUseGamePrefixedKeysAndDefaults) {
    // The settings are global and this test has no fixture to restore them, so it resets them
    // before and after.
    ResetGameConf();
    GameConf().snap_grid_default = true;
    State state;
    EXPECT_EQ(state.WinDelay.SettingName(), "game.win_delay");
    // The key is not derived from the member's name: MoveTutLevel is stored under move_tut_lvl.
    EXPECT_EQ(state.MoveTutLevel.SettingName(), "game.move_tut_lvl");
    EXPECT_EQ(state.GetSingleProp<bool>("snap_grid").SettingName(), "game.snap_grid");
    ResetGameConf();
}

} // namespace
} // namespace Solvane::test
