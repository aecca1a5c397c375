// The level-file writer and ApplyLevel: a written board reads back to the same board (every piece
// kind, poses, scales, colours, portal pairs, the recording), the writer's edge cases, and the
// board root's replacement.
#include "tests/game/level/TraceFixture.h"

#include "tests/framework/base/RecordingReportSink.h"

#include "game/board/DragableWithRuler.h"
#include "game/board/LightAffectors.h"
#include "game/level/LevelRecords.h"

#include "engine/core/SceneLoader.h"

#include <cmath>
#include <filesystem>

namespace Solvane::test {
namespace {

// Tests here make a board with Build or Apply, write it with SerializeCurrentLevel, and then
// inspect the JSON or read it back through ApplyLevel. Build calls Deserialize directly and lets
// errors through as exceptions. Apply takes the route that first clears the root and answers a
// refused file with an empty optional.
class LevelWriterTest : public TraceFixture {
protected:
    // Builds `pieces` under the board root through ApplyLevel; fails the test when refused.
    std::vector<engine::SceneObject*> Apply(const std::string& text, bool fromCdn = false) {
        // ApplyLevel takes no root argument; it builds under the one set here.
        serializer_->SetDeserializationRoot(root_);
        auto built = serializer_->ApplyLevel(text, fromCdn, true);
        // An ASSERT would need a function returning void. The test therefore carries on after a
        // refusal, and value_or gives it an empty list instead of an exception.
        EXPECT_TRUE(built.has_value());
        return built.value_or(std::vector<engine::SceneObject*>{});
    }
};

// What the writer and reader must agree on for one piece.
struct Facts {
    std::string code;
    // Position is in world units, rotation in degrees about z, and scale is local to the piece.
    float x, y, rot, sx, sy;
    std::optional<ColorID> colour;
    int partner;  // index of the linked portal, -1 when none
};

// Two boards hold different objects, so portal links cannot be compared as pointers. Each link
// becomes the partner's index in the list, which is comparable as long as both lists keep file
// order. A partner missing from the list gives -1, the same as no link.
std::vector<Facts> FactsOf(const std::vector<engine::SceneObject*>& pieces) {
    std::vector<Facts> out;
    for (engine::SceneObject* p : pieces) {
        const engine::Transform& t = p->GetTransform();
        int partner = -1;
        if (Portal* portal = p->GetComponentInChildren<Portal>(true); portal && portal->Other) {
            for (size_t i = 0; i < pieces.size(); ++i)
                if (&portal->Other->Owner() == pieces[i]) partner = static_cast<int>(i);
        }
        // The values must follow the order of the fields in Facts, since they are filled by
        // position; swapping two of the floats would still compile.
        out.push_back({LevelSerializer::GetItemCode(*p), t.Position().x, t.Position().y, LevelSerializer::GetZRotation(*p),
                       t.LocalScale().x, t.LocalScale().y, GetColorID(*p), partner});
    }
    return out;
}

// A table with every piece kind of the catalogue, at varied poses, scales and colours.
std::vector<Piece> EveryKind() {
    // The columns are code, x, y, rotation, the two scales and the colour. A scale of 0 and a
    // colour of -99 become null in the file, so the template decides, while -1 is a real colour
    // id. The portals stand at indexes 16, 17, 18 and 20, and the round-trip test names those
    // numbers, so a row added above them shifts the expectations.
    return {
        {"light_source", -4, 3, 90, 0, 0, 5},     {"orb", 4.5f, -2.25f, 0, 0, 0, 3},
        {"orb", 1, 1, 12.5f, 1.5f, 1.5f, -1},     {"wall", 0, -6, 0, 10, 0.5f, -99},
        {"pin", -2, -2, 0, 0, 0, -99},            {"mirror", 0.125f, 0.375f, 330, 0, 0, -99},
        {"glass_prism", 2, 2, 45, 2, 2, -99},     {"glass_right_triangle", -3, 1, 200, 0.5f, 1.25f, -99},
        {"glass_rectangle", 3, -3, 17.25f, 0, 0, -99}, {"glass_diamond", -1, 4, 359.5f, 0, 0, -99},
        {"glass_lens_convex", 1.5f, -4, 90, 0, 0, -99}, {"glass_lens_concave", -1.5f, -4, 270, 0, 0, -99},
        {"glass_half_circle", 2.5f, 4, 180, 0, 0, -99}, {"glass_circle", -2.5f, 0, 0, 0.75f, 0.75f, -99},
        {"filter", 0, 2, 60, 0, 0, 6},            {"semi_mirror", 1, -1, 135, 0, 0, 2},
        {"portal_a", -5, -5, 0, 0, 0, -99},       {"portal_b", 5, 5, 0, 0, 0, -99},
        {"portal_a", -5, 5, 0, 0, 0, -99},        {"black_hole", 0, 5, 0, 0, 0, -99},
        {"portal_b", 5, -5, 0, 0, 0, -99},        {"star", 3, 3, 0, 0, 0, -99},
    };
}

TEST_F(LevelWriterTest, AWrittenBoardReadsBackToTheSameBoard) {
    std::vector<engine::SceneObject*> first = Build(EveryKind());
    ASSERT_EQ(first.size(), EveryKind().size());
    std::vector<Facts> before = FactsOf(first);
    std::string text = serializer_->SerializeCurrentLevel(first, RecordingToJson(std::nullopt));

    // ApplyLevel empties its root before building. A second root keeps the first board out of its
    // way.
    engine::SceneObject& other = engine::SceneObject::Create("Board2");
    serializer_->SetDeserializationRoot(&other);
    std::optional<std::vector<engine::SceneObject*>> second = serializer_->ApplyLevel(text, false, true);
    ASSERT_TRUE(second.has_value());
    std::vector<Facts> after = FactsOf(*second);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].code + " #" + std::to_string(i));
        EXPECT_EQ(after[i].code, before[i].code);
        EXPECT_NEAR(after[i].x, before[i].x, 1e-5);
        EXPECT_NEAR(after[i].y, before[i].y, 1e-5);
        // Angles are compared around the circle: 359.9999 against 0 differs by nearly 360 as plain
        // numbers, but remainder turns that into 0.0001.
        EXPECT_NEAR(std::remainder(after[i].rot - before[i].rot, 360.0f), 0, 1e-3);
        EXPECT_NEAR(after[i].sx, before[i].sx, 1e-6);
        EXPECT_NEAR(after[i].sy, before[i].sy, 1e-6);
        EXPECT_EQ(after[i].colour, before[i].colour);
        EXPECT_EQ(after[i].partner, before[i].partner);
    }
    // The portals pair in file order: first _a with first _b, second with second.
    EXPECT_EQ(before[16].partner, 17);
    // Index 19 is the black hole, so the second pair also shows that other pieces between portals
    // do not disturb the pairing.
    EXPECT_EQ(before[18].partner, 20);
    // Written again, the board gives the same items (angles within the Euler round trip's noise).
    engine::Json a = engine::Json::parse(text), b = engine::Json::parse(serializer_->SerializeCurrentLevel(*second, nullptr));
    // The rotation is dropped from both documents because the loop above has already compared it
    // with a tolerance, which the exact comparison below cannot give.
    for (auto* doc : {&a, &b})
        for (auto& item : (*doc)["level_data"]["items"]) item.erase("z_rotation");
    // All other fields must match exactly, uids and the null recording included.
    EXPECT_EQ(a, b);
}

TEST_F(LevelWriterTest, TheFileCarriesTheFieldsInOrderWithNullsWritten) {
    // Scale 0 and colour -99 reach the reader as null, so the scale and colour checked below come
    // from the built piece and not from the input.
    std::vector<engine::SceneObject*> pieces = Build({{"wall", 1.5f, -2, -30, 0, 0, -99}});
    engine::Json doc = engine::Json::parse(serializer_->SerializeCurrentLevel(pieces, nullptr));
    std::vector<std::string> top, data, item;
    // Iteration follows the order in which the keys stand in the document, because Json keeps
    // insertion order. With a type that sorts its keys, these lists would say nothing about the
    // file.
    for (auto& [k, v] : doc.items()) top.push_back(k);
    for (auto& [k, v] : doc["level_data"].items()) data.push_back(k);
    for (auto& [k, v] : doc["level_data"]["items"][0].items()) item.push_back(k);
    EXPECT_EQ(top, (std::vector<std::string>{"system_name", "level_data"}));
    EXPECT_EQ(data, (std::vector<std::string>{"screen_width", "screen_height", "items", "record"}));
    EXPECT_EQ(item, (std::vector<std::string>{"id", "uid", "world_x", "world_y", "z_rotation", "scale_x", "scale_y", "color_id"}));
    const engine::Json& w = doc["level_data"]["items"][0];
    EXPECT_EQ(w["id"], "wall");
    // LevelJson names pieces "u", then the index, then "x", and the writer keeps the uid that was
    // read.
    EXPECT_EQ(w["uid"], "u0x");
    // 1.5 has an exact binary form, so no tolerance is needed here.
    EXPECT_EQ(w["world_x"].get<double>(), 1.5);
    EXPECT_NEAR(w["z_rotation"].get<double>(), 330, 1e-3);  // -30 degrees is written in [0, 360)
    EXPECT_TRUE(w["color_id"].is_null());                 // a wall has no colour
    EXPECT_EQ(w["scale_x"].get<double>(), 1.0);            // scales are always written
    EXPECT_TRUE(doc["level_data"]["record"].is_null());
    EXPECT_EQ(doc["level_data"]["screen_width"], 540);
}

TEST_F(LevelWriterTest, AnEmptyBoardWritesAnEmptyList) {
    engine::Json doc = engine::Json::parse(serializer_->SerializeCurrentLevel({}, nullptr));
    // empty() also holds for null, so the type is checked separately: a board without pieces must
    // be written as [].
    EXPECT_TRUE(doc["level_data"]["items"].is_array());
    EXPECT_TRUE(doc["level_data"]["items"].empty());
}

TEST_F(LevelWriterTest, TheRecordingTravelsWithTheBoard) {
    std::vector<engine::SceneObject*> pieces = Build({{"mirror", 0, 0, 0, 0, 0, -99}});
    // The two entries cover the optional parts from both sides: the first has raw samples and no
    // ease, the second an ease and no samples. A raw sample has four numbers, and the first
    // entry's run from 0.5 to 1.75, which is 0.5 + 1.25.
    Recording rec{{"u0x", 0.5f, 1.25f, "move", {0, 0, 0}, {1, 2, 0}, std::nullopt, {{0.5f, 0, 0, 0}, {1.75f, 1, 2, 0}}},
                  {"u0x", 2, 0.5f, "rotate", {0, 0, 0}, {0, 0, 45}, std::string("OutQuad"), {}}};
    std::string text = serializer_->SerializeCurrentLevel(pieces, RecordingToJson(rec));
    (void)Apply(text);
    // The serializer keeps the recording of the file it last applied, still as JSON, and the
    // caller converts it.
    std::optional<Recording> back = RecordingFromJson(serializer_->Record());
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), 2u);
    // Comparing the JSON forms covers each written field at once, without needing an equality
    // operator on Recording.
    EXPECT_EQ(RecordingToJson(back), RecordingToJson(rec));
    EXPECT_EQ((*back)[1].ease, "OutQuad");
    EXPECT_FALSE((*back)[0].ease.has_value());
}

TEST_F(LevelWriterTest, BadRecordingsAreRefused) {
    const char* cases[] = {
        R"("move")",                                                         // not a list
        R"([{"uid":"a","type":"move","from":[0,0],"to":[0,0,0]}])",          // a pose of two numbers
        R"([{"uid":"a","type":"move","from":[0,0,"x"],"to":[0,0,0]}])",      // not a number
        R"([{"uid":"a","type":"move","start":-1}])",                         // negative time
        R"([{"uid":"a","type":"move","raw":[[0,1,2]]}])",                    // a raw sample of three
        R"([{"uid":"a","type":"move","to":[0,1e300,0]}])",                   // absurd
    };
    // Each text is valid JSON, so the refusal comes from RecordingFromJson. A parse error would
    // have another type and fail the expectation.
    for (const char* c : cases) EXPECT_THROW(RecordingFromJson(engine::Json::parse(c)), LevelFileError) << c;
    // Null is not a bad recording; it means there is none and gives an empty optional.
    EXPECT_FALSE(RecordingFromJson(engine::Json()).has_value());
}

TEST_F(LevelWriterTest, APieceOfNoKnownColourKindFailsTheWriting) {
    engine::SceneObject& odd = engine::SceneObject::Create("odd", root_);
    // The piece has an item code but no component that tells its colour kind, so writing gets past
    // the code and stops at the colour.
    odd.AddComponent<DragableWithRuler>().item_code = "odd";
    try {
        (void)serializer_->SerializeCurrentLevel({&odd}, nullptr);
        FAIL() << "written";
    } catch (const std::invalid_argument& e) {
        // The object and its item code share the name, so the check holds whichever of the two the
        // message mentions.
        EXPECT_NE(std::string(e.what()).find("odd"), std::string::npos);
    }
    engine::SceneObject& bare = engine::SceneObject::Create("bare", root_);
    EXPECT_THROW((void)serializer_->SerializeCurrentLevel({&bare}, nullptr), std::invalid_argument);  // no item code
}

TEST_F(LevelWriterTest, UidLookupsNameWhatTheyKnow) {
    std::vector<engine::SceneObject*> pieces = Build({{"orb", 0, 0, 0, 0, 0, 0}, {"wall", 1, 0, 0, 0, 0, -99}});
    // This fills the lookups in both directions, from piece to uid and back, and keeps the uids
    // read from the file.
    serializer_->PrepareUIDs(pieces);
    EXPECT_EQ(serializer_->GetUID(pieces[1]), "u1x");
    EXPECT_EQ(serializer_->GetByUID("u0x"), pieces[0]);
    try {
        (void)serializer_->GetByUID("zz");
        FAIL();
    } catch (const std::out_of_range& e) {
        // The whole text is compared, so the known uids must be listed in this order with a bare
        // comma between them.
        EXPECT_EQ(std::string(e.what()), "uid 'zz' not found in dict: u0x,u1x");
    }
    // Created after PrepareUIDs and not in its list, so it has no uid to find.
    engine::SceneObject& stranger = engine::SceneObject::Create("stranger");
    try {
        (void)serializer_->GetUID(&stranger);
        FAIL();
    } catch (const std::out_of_range& e) {
        // Only the start of the message is checked; the list of known objects after it is left
        // open.
        EXPECT_NE(std::string(e.what()).find("GO 'stranger' not found in dict: "), std::string::npos);
    }
}

TEST_F(LevelWriterTest, ApplyLevelTwiceLeavesOnlyTheSecondBoard) {
    (void)Apply(LevelJson({{"orb", 0, 0}, {"wall", 1, 1}}));
    std::vector<engine::SceneObject*> second = Apply(LevelJson({{"mirror", 2, 2}}));
    // No frame has run since the second call, so the first board's two pieces must leave the root
    // at once and not at the end of a frame.
    EXPECT_EQ(root_->ChildCount(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(LevelSerializer::GetItemCode(*second[0]), "mirror");
    // Destroying a piece again later (the loader's unload) is harmless.
    engine::Destroy(second[0]);
    engine::Destroy(second[0]);
    // Destruction takes effect during the frame, after which the root is empty.
    Step();
    EXPECT_EQ(root_->ChildCount(), 0u);
}

TEST_F(LevelWriterTest, ApplyLevelReportsAFileItCannotUseAndLeavesTheRootEmpty) {
    // The sink has to exist before the bad files are applied, so that it receives their reports.
    basetest::RecordingReportSink reports;
    (void)Apply(LevelJson({{"orb", 0, 0}}));
    serializer_->SetDeserializationRoot(root_);
    // The three texts fail at different stages: parsing, building the pieces, and reading the
    // recording once the item list has been accepted.
    const std::string bad[] = {
        "not json",
        LevelJson({{"orb", 0, 0}, {"no_such_piece", 1, 1}}),                           // plain form, unknown code
        R"({"system_name":"s","level_data":{"items":[],"record":[{"from":[1]}]}})",     // bad recording
    };
    for (const std::string& text : bad) {
        EXPECT_FALSE(serializer_->ApplyLevel(text, false, true).has_value()) << text;
        // The first pass also shows that the orb built earlier goes away even when the new file
        // cannot be parsed.
        EXPECT_EQ(root_->ChildCount(), 0u) << text;
    }
    size_t reported = 0;
    // The comparison adds 1 for each matching report, and reports of other kinds or names are
    // passed over. One is expected per bad file.
    for (const auto& r : reports.Reports()) reported += r.kind == "ex" && r.name == "shared_levels.deserialize_err";
    EXPECT_EQ(reported, 3u);
}

TEST_F(LevelWriterTest, EveryCatalogueTemplateNamesItselfWithOneDraggablePiece) {
    // The directory may be listed in any order; each template is checked alone, so that does not
    // matter.
    for (const auto& entry : std::filesystem::directory_iterator(DefaultTemplatesFolder())) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        engine::SceneObject& piece = engine::SceneLoader::InstantiateTemplate(entry.path(), root_);
        // With exactly one such component in the whole piece, there is only one place its item
        // code can come from.
        EXPECT_EQ(piece.GetComponentsInChildren<DragableWithRuler>(true).size(), 1u);
        // A template's file name without the extension must equal its item code, so renaming one
        // means changing the other.
        EXPECT_EQ(LevelSerializer::GetItemCode(piece), entry.path().stem().string());
    }
}

} // namespace
} // namespace Solvane::test
