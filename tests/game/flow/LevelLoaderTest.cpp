// The level loader: level names, the rotation-free table, scene levels loaded whole, the
// start-up check of every shipped map (against the name the loader loads).
#include "tests/game/flow/FlowFixture.h"

#include "game/flow/LevelMaps.h"
#include "game/flow/LevelScript.h"
#include "game/board/DragableWithRuler.h"

#include "engine/core/Scene.h"

#include <algorithm>

namespace flowtest {
namespace {

using Solvane::LevelLoader;
using Solvane::LevelMaps;

TEST(LevelNamesTest, FileAndNickOfALevelFileName) {
    struct Case {
        const char* name;
        const char* file;
        const char* nick;
    };
    const Case cases[] = {{"json:abc-easy", "abc", "easy"}, {"json:abc", "abc", ""}, {"json:a-b-c", "a", "b-c"},
                          {"json:abc:extra", "abc", ""}, {"json:x-y:z", "x", "y"}};
    for (const Case& c : cases) {
        auto [file, nick] = LevelLoader::ParseJsonLevelName(c.name);
        EXPECT_EQ(file, c.file) << c.name;
        EXPECT_EQ(nick, c.nick) << c.name;
    }
    EXPECT_EQ(LevelLoader::FixLevelName("Forest+2"), "Forest");
    EXPECT_EQ(LevelLoader::FixLevelName("Forest"), "Forest");
}

TEST(LevelNamesTest, RotationIsOffForMoveLevelsAndListedNames) {
    LevelMaps::MarkNoRotate({"listed", "listed_fix"});
    struct Case {
        const char* name;
        bool rotates;
    };
    const Case cases[] = {{"Bridge_MOVE", false}, {"bridge_move", false}, {"listed", false}, {"listed_fix", false},
                          {"LISTED", true}, {"json:level_001", true}, {"move", true}};
    for (const Case& c : cases) EXPECT_EQ(LevelMaps::IsLevelWithRotate(c.name), c.rotates) << c.name;
    EXPECT_TRUE(LevelMaps::Maps().empty());
}

using LevelLoaderTest = FlowFixture;

TEST_F(LevelLoaderTest, NoLevelNumberNamesTheGameOverScene) {
    Loader().SetLevelNum(0);
    EXPECT_EQ(Loader().LevelNameNoCollapse(), "GameOver");
    EXPECT_EQ(Loader().LevelNameCollapse(), "GameOver");
    Loader().SetLevelNum(-3);
    EXPECT_EQ(Loader().LevelNameNoCollapse(), "GameOver");
    Loader().SetLevelNum(2);
    EXPECT_EQ(Loader().LevelNameNoCollapse(), "json:level_002");
    // As many levels as the shipped map in force names.
    std::ifstream in(engine::AssetsFolder::Path("resources") / "level_sets.android");
    const nlohmann::json maps = nlohmann::json::parse(in);
    size_t named = 0;
    for (const auto& set : maps[Zantic::Zanlib::LevelMapManager::Instance->LevelMapName()]["sets"]) named += set["levels"].size();
    EXPECT_GE(named, 120u);
    EXPECT_EQ(Loader().TotalNumLevels(), static_cast<int>(named));
}

TEST_F(LevelLoaderTest, EachLevelFileHasItsRemoteFileUnderTheLevelsFolder) {
    Zantic::Zanlib::EasyRemoteFile* file = Loader().JsonLevel("json:level_001");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->ObjName(), "json_levels/level_001");
    EXPECT_TRUE(file->TryGetContentSync().has_value());  // shipped under assets/levels
    EXPECT_EQ(Loader().JsonLevel("json:nope"), nullptr);
}

// F7: a scene level is whole when its load returns.
TEST_F(LevelLoaderTest, ASceneLevelIsWholeWhenItsLoadReturns) {
    engine::Task<void> load = Loader().LoadAdditive(std::string("GameOver"));
    ASSERT_TRUE(load.IsCompleted());  // no frame needed
    EXPECT_EQ(Loader().CurrAdditiveSceneName(), std::optional<std::string>("GameOver"));
    engine::Scene* scene = engine::World::Current().FindScene("GameOver");
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(scene->FindRoot("GameOver"), nullptr);
    // The file level's pieces went first; the scene goes with the next unload.
    EXPECT_FALSE(Loader().CurrJsonSceneObjects().has_value());
    engine::Task<void> unload = Loader().UnloadLevel();
    ASSERT_TRUE(unload.IsCompleted());
    EXPECT_EQ(engine::World::Current().FindScene("GameOver"), nullptr);
    EXPECT_FALSE(Loader().LevelLoaded());
}

// F8: the check looks for the scene the loader would load.
class SceneNamesTest : public FlowFixture {
protected:
    SceneNamesTest() {
        maps_ = nlohmann::ordered_json::parse(R"({"scenes": {"sets": [{"name": "S", "levels":
            ["Forest+2", "Lake", "Cave", "json:level_001", "json:level_404", "Lake_port|json:level_002"]}]}})");
        startGame_ = false;
    }
    void SetUp() override {
        const fs::path scenes = dir_.Path() / "scenes";
        fs::create_directories(scenes);
        for (const char* name : {"Forest", "Lake_port", "Cave"})
            std::ofstream(scenes / (std::string(name) + ".json")) << R"({"name": ")" << name << R"(", "objects": []})";
        LevelLoader::SetScenesFolder(scenes);
        FlowFixture::SetUp();
    }
};

TEST_F(SceneNamesTest, NamesAreCheckedAgainstWhatTheLoaderLoads) {
    Solvane::LevelValidation v = Loader().ValidateAllScenes();
    // Forest+2 loads Forest (there); Lake has only Lake_port (not what the loader loads).
    EXPECT_NE(std::find(v.missingScenes.begin(), v.missingScenes.end(), "Lake"), v.missingScenes.end());
    EXPECT_EQ(std::find(v.missingScenes.begin(), v.missingScenes.end(), "Forest+2"), v.missingScenes.end());
    EXPECT_EQ(std::find(v.missingScenes.begin(), v.missingScenes.end(), "Cave"), v.missingScenes.end());
    EXPECT_EQ(std::find(v.missingScenes.begin(), v.missingScenes.end(), "Lake_port"), v.missingScenes.end());
    EXPECT_NE(std::find(v.missingLevelFiles.begin(), v.missingLevelFiles.end(), "json:level_404"), v.missingLevelFiles.end());
    EXPECT_EQ(std::find(v.missingLevelFiles.begin(), v.missingLevelFiles.end(), "json:level_001"), v.missingLevelFiles.end());
    // Forest+2 is the scene Forest, with its pieces.
    engine::Task<void> load = Loader().LoadAdditive(std::string("Forest+2"));
    ASSERT_TRUE(load.IsCompleted());
    EXPECT_EQ(Loader().CurrAdditiveSceneName(), std::optional<std::string>("Forest"));
}

TEST_F(SceneNamesTest, ALevelScriptTurnsItsLevelAndFixesItsDisabledPieces) {
    const fs::path scenes = LevelLoader::ScenesFolder();
    std::ofstream(scenes / "Cave.json") << R"({"name": "Cave", "objects": [{"name": "Level",
        "components": [{"type": "LevelScript", "fields": {"RotateCW": true, "RotateCCW": true}}],
        "children": [{"name": "Piece", "components": [{"type": "DragableWithRuler", "enabled": false,
            "fields": {"item_code": "mirror"}}]}]}]})";
    engine::Task<void> load = Loader().LoadAdditive(std::string("Cave"));
    ASSERT_TRUE(load.IsCompleted());
    Step(2);
    ASSERT_TRUE(Solvane::LevelScript::Instance);
    EXPECT_NEAR(Solvane::LevelScript::Instance->GetTransform().EulerAngles().z, 90, 1e-3);  // both set: +90 stays
    auto* piece = engine::World::Current().Find("Piece")->GetComponent<Solvane::DragableWithRuler>();
    EXPECT_TRUE(piece->Enabled());
    EXPECT_FALSE(piece->IsInteractive);
    EXPECT_FALSE(piece->IsInteractiveNow());
}

// The walk of every name of both shipped maps (loaded, not won at its start, won by its stored
// solution with every star) is ShippedLevelsTest.cpp.

} // namespace
} // namespace flowtest
