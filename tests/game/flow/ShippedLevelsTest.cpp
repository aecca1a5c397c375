// The shipped levels are playable: every name of every map in both shipped level-map files (level
// files and level scenes) loads through the level loader, is not won at its start, and is won by
// its stored solution with every star of the level lit; no two shipped levels are the same board.
// The proof itself is checked:
// a level without a stored solution, a solution that does not win and a board won at its start
// each fail it.
#include "tests/game/flow/FlowFixture.h"

#include "game/look/Star.h"

#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace flowtest {
namespace {

using Json = nlohmann::ordered_json;

Json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    return Json::parse(in);
}

// The maps of a shipped level-map file ("android", "ios").
Json ShippedMaps(const std::string& platform) {
    return ReadJson(engine::AssetsFolder::Path("resources") / ("level_sets." + platform));
}

// Every level name of a map, alternatives ("a|b") split, each once in map order.
std::vector<std::string> NamesOf(const Json& map) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const Json& set : map["sets"])
        for (const Json& entry : set["levels"]) {
            std::stringstream all(entry.get<std::string>());
            for (std::string n; std::getline(all, n, '|');)
                if (seen.insert(n).second) names.push_back(n);
        }
    return names;
}

// A board as comparable text: each piece's code, colour, pose and scale rounded to hundredths,
// sorted, so uids and item order do not count.
std::string NormalisedBoard(const Json& file) {
    const Json& data = file.contains("content") ? file["content"]["level_data"] : file["level_data"];
    auto r = [](const Json& v) { return v.is_number() ? std::to_string(std::lround(v.get<double>() * 100)) : "-"; };
    std::vector<std::string> pieces;
    for (const Json& it : data["items"]) {
        const double z = it.value("z_rotation", 0.0);
        pieces.push_back(it["id"].get<std::string>() + "|" + r(it["color_id"]) + "|" + r(it["world_x"]) + "|" +
                         r(it["world_y"]) + "|" + std::to_string(std::lround(std::fmod(std::fmod(z, 360) + 360, 360) * 100) % 36000) +
                         "|" + r(it["scale_x"]) + "|" + r(it["scale_y"]));
    }
    std::sort(pieces.begin(), pieces.end());
    std::string out;
    for (const std::string& p : pieces) out += p + ";";
    return out;
}

bool IsLevelFileName(const std::string& name) { return name.rfind("json:", 0) == 0; }

// The file a level name is shipped as: a level file for a "json:" name, else a level scene.
fs::path ShippedFile(const std::string& name) {
    if (!IsLevelFileName(name)) return engine::AssetsFolder::Path("scenes") / (name + ".json");
    return engine::AssetsFolder::Path("levels") / (name.substr(std::string("json:").size()) + ".json");
}

// A shipped level as comparable text: a level file's normalised board, a level scene's objects.
std::string ShippedBoard(const std::string& name) {
    const Json file = ReadJson(ShippedFile(name));
    return IsLevelFileName(name) ? NormalisedBoard(file) : "scene:" + file["objects"].dump();
}

// One map of one shipped file, played on the game with that map in force.
struct MapCase {
    const char* platform;
    const char* map;
};

class ShippedLevels : public FlowFixture, public ::testing::WithParamInterface<MapCase> {
protected:
    ShippedLevels() { maps_ = Json::object({{GetParam().map, ShippedMaps(GetParam().platform)[GetParam().map]}}); }

    void SetUp() override {
        FlowFixture::SetUp();
        // A player who saw both gesture demonstrations on another level: no demonstration moves
        // a piece of the boards walked here (a board solved at its start must show as won).
        state_->MoveTutLevel = 1'000'000;
        state_->RotateTutLevel = 1'000'000;
    }

public:
    // Plays `name` by `solution`: "" when the level loads, is not won after two seconds, is won by
    // the solution within 300 frames and has every star lit then; else the first problem.
    std::string Prove(const std::string& name, const std::optional<std::string>& solution) {
        engine::Task<bool> load = Game().LoadLevelByName(name);
        if (!Await(load) || !load.Result() || !Game().LevelIsReady()) return "does not load";
        if (!solution) return "no stored solution";
        // Plain frames: the board needs no worker, and the walk stays fast. Two seconds: a full
        // beam fills an orb in one, so a board solved at its start is won by then.
        Step(120);
        if (Game().LevelWon()) return "won at its start";
        Game().ApplySolution(*solution);
        for (int i = 0; i < 300 && !Game().LevelWon(); ++i) Step();
        if (!Game().LevelWon()) return "not won by its solution";
        for (Solvane::Star* s : engine::FindObjectsOfType<Solvane::Star>())
            if (!s->State()) return "a star is not lit by its solution";
        return "";
    }
};

TEST_P(ShippedLevels, EveryNameIsWonByItsStoredSolutionWithEveryStar) {
    ASSERT_EQ(Zantic::Zanlib::LevelMapManager::Instance->LevelMapName(), GetParam().map);
    Solvane::LevelValidation v = Loader().ValidateAllScenes();
    EXPECT_TRUE(v.missingLevelFiles.empty()) << v.missingLevelFiles.front();
    EXPECT_TRUE(v.missingScenes.empty()) << v.missingScenes.front();
    const std::vector<std::string> names = NamesOf(maps_[GetParam().map]);
    ASSERT_GE(names.size(), 20u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::is_regular_file(ShippedFile(name))) << "every shipped level is a level file or a level scene";
        EXPECT_EQ(Prove(name, Game().StoredSolutionFor(name)), "");
    }
}

INSTANTIATE_TEST_SUITE_P(BothFiles, ShippedLevels,
                         ::testing::Values(MapCase{"android", "flat_cool"}, MapCase{"android", "flat_cool_variants"},
                                           MapCase{"ios", "flat_cool"}, MapCase{"ios", "flat_cool_variants"}),
                         [](const auto& p) { return std::string(p.param.platform) + "_" + p.param.map; });

// The walk above covers every map: a map added to a shipped file must be added to it.
TEST(ShippedLevelMaps, TheWalkCoversEveryMapOfBothFiles) {
    for (const char* platform : {"android", "ios"}) {
        std::set<std::string> maps;
        const Json file = ShippedMaps(platform);
        for (auto& [name, map] : file.items()) maps.insert(name);
        EXPECT_EQ(maps, (std::set<std::string>{"flat_cool", "flat_cool_variants"})) << platform;
    }
}

TEST(ShippedLevelMaps, NoTwoShippedLevelsAreTheSameBoard) {
    std::map<std::string, std::string> boards;  // normalised board -> level name
    std::set<std::string> names;
    for (const char* platform : {"android", "ios"}) {
        const Json file = ShippedMaps(platform);
        for (auto& [mapName, map] : file.items())
            for (const std::string& n : NamesOf(map)) names.insert(n);
    }
    ASSERT_GE(names.size(), 60u);
    for (const std::string& name : names) {
        const std::string board = ShippedBoard(name);
        auto [it, fresh] = boards.emplace(board, name);
        EXPECT_TRUE(fresh) << name << " is the same board as " << it->second;
    }
}

TEST(ShippedLevelMaps, TheBoardComparisonIgnoresNamesAndOrderOnly) {
    const Json a = Json::parse(R"({"content": {"level_data": {"items": [
        {"id": "mirror", "uid": "1-m", "world_x": 1, "world_y": 2, "z_rotation": 45, "scale_x": null, "scale_y": null, "color_id": null},
        {"id": "orb", "uid": "2-o", "world_x": 0, "world_y": 0, "z_rotation": 0, "scale_x": null, "scale_y": null, "color_id": 3}]}}})");
    Json renamed = a;
    renamed["content"]["level_data"]["items"][0]["uid"] = "9-x";
    std::swap(renamed["content"]["level_data"]["items"][0], renamed["content"]["level_data"]["items"][1]);
    Json turnedFull = a;
    turnedFull["content"]["level_data"]["items"][0]["z_rotation"] = 405;
    Json moved = a;
    moved["content"]["level_data"]["items"][0]["world_x"] = 1.25;
    Json recoloured = a;
    recoloured["content"]["level_data"]["items"][1]["color_id"] = 4;
    EXPECT_EQ(NormalisedBoard(a), NormalisedBoard(renamed));
    EXPECT_EQ(NormalisedBoard(a), NormalisedBoard(turnedFull));
    EXPECT_NE(NormalisedBoard(a), NormalisedBoard(moved));
    EXPECT_NE(NormalisedBoard(a), NormalisedBoard(recoloured));
}

// The proof fails where it must: a map naming a shipped level and one won at its start.
class ProofOfALevel : public ShippedLevels {
protected:
    ProofOfALevel() {
        maps_ = Json::parse(R"({"proof": {"sets": [{"name": "S", "levels": ["json:level_001", "json:solved_at_start"]}]}})");
    }
    void SetUp() override {
        // Level files are looked for in the data folder first (object "json_levels/<file>"): a
        // red beam straight into its orb.
        fs::create_directories(dir_.Path() / "data");
        std::ofstream(dir_.Path() / "data" / "json_levels_solved_at_start.json") << R"({"content": {"system_name": "solvane",
            "level_data": {"items": [
            {"id": "light_source", "uid": "1-source", "world_x": 0, "world_y": -4, "z_rotation": 0, "scale_x": null, "scale_y": null, "color_id": 0},
            {"id": "orb", "uid": "2-orb", "world_x": 0, "world_y": 3, "z_rotation": 0, "scale_x": null, "scale_y": null, "color_id": 0},
            {"id": "mirror", "uid": "3-mirror", "world_x": 2, "world_y": 0, "z_rotation": 0, "scale_x": null, "scale_y": null, "color_id": null}],
            "record": null}}})";
        ShippedLevels::SetUp();
    }
};

TEST_P(ProofOfALevel, FailsWithoutASolutionWithALosingOneAndForABoardWonAtItsStart) {
    EXPECT_EQ(Prove("json:level_001", std::nullopt), "no stored solution");
    EXPECT_EQ(Prove("json:level_001", "k=3-mirror:p=0_0_0:r=0_0_90"), "not won by its solution");
    EXPECT_EQ(Prove("json:level_001", "k=3-mirror:p=-2_3_0:r=0_0_315"), "");
    EXPECT_EQ(Prove("json:solved_at_start", "k=3-mirror:p=2_0_0:r=0_0_0"), "won at its start");
    EXPECT_FALSE(Game().StoredSolutionFor("json:solved_at_start").has_value());
}

INSTANTIATE_TEST_SUITE_P(OneMap, ProofOfALevel, ::testing::Values(MapCase{"android", "flat_cool"}));

} // namespace
} // namespace flowtest
