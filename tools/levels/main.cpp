// solvane_levels: the level author's tool.
//
//   solvane_levels check LEVEL_FILE SOLUTION
//       proves one level on the real game: it loads, is not won at its start, and its solution
//       text wins it; prints {"ok","problem","stars","stars_lit","frames_to_win"}. A level scene
//       of the shipped maps is named instead of a file ("pieces_01").
//   solvane_levels shipped
//       the same for every name of both shipped level maps with its stored solution, every star
//       lit by it, and no two levels the same board; prints one line per failure and a summary.
//   solvane_levels generate KIND FIRST COUNT [--seed S] [--index I] [--dry-run]
//       searches levels level_FIRST .. of a set of KIND (mirrors, glass, portals, colours, holes,
//       mixed), the first at place I of its set (default: FIRST - 1 modulo 20), proves each on
//       the real game, and writes its level file under assets/levels and its stored solution.
// Exit code 0 when everything passed, 1 when a check failed, 2 for bad arguments.
#include "tools/levels/GameCheck.h"
#include "tools/levels/LevelGenerator.h"
#include "tools/levels/SetRecipes.h"

#include "game/level/LevelSerializer.h"

#include "engine/core/FieldCodec.h"
#include "engine/platform/AssetsFolder.h"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- Files ----

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, path);
}

// ---- The stored solutions: level name -> solution text, the file's lines kept ----

struct SolutionsFile {
    std::vector<std::string> lines;  // header first
    // The quoted cells of a line.
    static std::vector<std::string> Cells(const std::string& line) {
        std::vector<std::string> cells;
        std::string cur;
        bool quoted = false;
        for (char ch : line) {
            if (ch == '"') quoted = !quoted;
            else if (ch == ',' && !quoted) {
                cells.push_back(cur);
                cur.clear();
            } else cur += ch;
        }
        cells.push_back(cur);
        return cells;
    }
    void Load(const fs::path& path) {
        std::istringstream in(ReadText(path));
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(line);
    }
    std::map<std::string, std::string> Wins() const {
        std::map<std::string, std::string> out;
        for (size_t i = 1; i < lines.size(); ++i) {
            std::vector<std::string> c = Cells(lines[i]);
            if (c.size() >= 7 && c[6] == "win" && !out.contains(c[4])) out[c[4]] = c[5];
        }
        return out;
    }
    // Replaces the level's line, or adds it.
    void Put(const std::string& levelName, int numInSet, const std::string& solution) {
        const std::string line =
            fmt::format("\"designer\",\"Linux\",\"flat_cool\",{},\"{}\",\"{}\",\"win\",\"20.5\"", numInSet, levelName, solution);
        for (size_t i = 1; i < lines.size(); ++i)
            if (Cells(lines[i]).size() > 4 && Cells(lines[i])[4] == levelName) {
                lines[i] = line;
                return;
            }
        lines.push_back(line);
    }
    std::string Text() const {
        std::string out;
        for (const std::string& l : lines) out += l + "\n";
        return out;
    }
};

// Every level name of both shipped maps, each once, in map order.
std::vector<std::string> ShippedNames(const fs::path& resources) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const char* platform : {"level_sets.android", "level_sets.ios"}) {
        engine::Json maps = engine::Json::parse(ReadText(resources / platform));
        for (auto& [mapName, map] : maps.items())
            for (auto& set : map["sets"])
                for (auto& entry : set["levels"]) {
                    // "a|b" offers alternatives: both are shipped.
                    std::string all = entry.get<std::string>();
                    for (size_t start = 0;;) {
                        size_t bar = all.find('|', start);
                        std::string n = all.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
                        if (seen.insert(n).second) names.push_back(n);
                        if (bar == std::string::npos) break;
                        start = bar + 1;
                    }
                }
    }
    return names;
}

bool IsLevelFileName(const std::string& name) { return name.rfind("json:", 0) == 0; }

// The shipped file of a level name: a level file, or a level scene.
fs::path LevelPath(const std::string& name) {
    if (!IsLevelFileName(name)) return engine::AssetsFolder::Path("scenes") / (name + ".json");
    return engine::AssetsFolder::Path("levels") / (name.substr(std::string("json:").size()) + ".json");
}

void PrintResult(const levels::CheckResult& r) {
    engine::Json j = engine::Json::object();
    j["ok"] = r.ok;
    j["problem"] = r.problem;
    j["stars"] = r.stars;
    j["stars_lit"] = r.starsLit;
    j["frames_to_win"] = r.framesToWin;
    std::cout << j.dump() << "\n";
}

// ---- Commands ----

int Check(const std::string& file, const std::string& solution) {
    levels::GameCheck game;
    // A name that is no file is a level of the shipped maps (a level scene).
    levels::CheckResult r = fs::exists(file) ? game.Check(ReadText(file), solution) : game.CheckNamed(file, solution);
    PrintResult(r);
    return r.ok ? 0 : 1;
}

int Shipped() {
    const fs::path resources = engine::AssetsFolder::Path("resources");
    SolutionsFile sols;
    sols.Load(resources / "solutions");
    const std::map<std::string, std::string> wins = sols.Wins();
    levels::GameCheck game;
    int failures = 0, passed = 0;
    std::map<std::string, std::string> boards;
    for (const std::string& name : ShippedNames(resources)) {
        auto fail = [&](const std::string& why) {
            std::cout << name << ": " << why << "\n";
            ++failures;
        };
        std::string text;
        try {
            text = ReadText(LevelPath(name));
        } catch (const std::exception& e) {
            fail(e.what());
            continue;
        }
        auto sol = wins.find(name);
        if (sol == wins.end()) {
            fail("no stored solution");
            continue;
        }
        // A level scene is compared by its objects, as written.
        const bool file = IsLevelFileName(name);
        std::string board = file ? levels::NormalisedBoard(Solvane::ParseAnyLevelFile(text).data)
                                 : "scene:" + engine::Json::parse(text)["objects"].dump();
        if (auto dup = boards.find(board); dup != boards.end()) fail("the same board as " + dup->second);
        boards[board] = name;
        levels::CheckResult r = file ? game.Check(text, sol->second) : game.CheckNamed(name, sol->second);
        if (!r.ok) fail(r.problem);
        else if (r.starsLit < r.stars) fail(fmt::format("the solution lights {} of {} stars", r.starsLit, r.stars));
        else ++passed;
    }
    std::cout << fmt::format("{{\"levels\":{},\"passed\":{},\"failed\":{}}}\n", passed + failures, passed, failures);
    return failures == 0 ? 0 : 1;
}

int Generate(const std::string& kind, int first, int count, uint32_t seed, int index, bool dryRun) {
    const fs::path resources = engine::AssetsFolder::Path("resources");
    SolutionsFile sols;
    sols.Load(resources / "solutions");
    // Boards already shipped, so no candidate repeats one.
    std::set<std::string> boards;
    for (const auto& entry : fs::directory_iterator(engine::AssetsFolder::Path("levels")))
        if (entry.path().extension() == ".json")
            boards.insert(levels::NormalisedBoard(Solvane::ReadLevelFile(entry.path()).data));
    struct Made {
        int num;
        levels::Candidate c;
    };
    std::vector<Made> made;
    for (int k = 0; k < count; ++k) {
        const int num = first + k;
        const int place = (index >= 0 ? index : (first - 1) % 20) + k;
        std::optional<levels::Candidate> c;
        for (uint32_t s = seed;; ++s) {
            c = levels::Generate(levels::RecipeFor(kind, place, s + static_cast<uint32_t>(num) * 101u), s + static_cast<uint32_t>(num));
            if (c && !boards.contains(levels::NormalisedBoard(c->level))) break;
            if (s > seed + 20) break;
            c.reset();
        }
        if (!c) {
            std::cerr << fmt::format("level_{:03}: no candidate found\n", num);
            return 1;
        }
        boards.insert(levels::NormalisedBoard(c->level));
        made.push_back({num, *c});
    }
    // Proof on the real game, then the files.
    levels::GameCheck game;
    int failures = 0;
    for (const Made& m : made) {
        const std::string name = fmt::format("json:level_{:03}", m.num);
        const std::string text = levels::LevelFileText(m.c.level);
        levels::CheckResult r = game.Check(text, m.c.solution);
        std::cout << name << " pieces=" << m.c.movable << " ";
        PrintResult(r);
        if (!r.ok || r.starsLit < r.stars) {
            ++failures;
            continue;
        }
        if (dryRun) continue;
        WriteText(LevelPath(name), text);
        sols.Put(name, (m.num - 1) % 20 + 1, m.c.solution);
    }
    if (!dryRun) WriteText(resources / "solutions", sols.Text());
    return failures == 0 ? 0 : 1;
}

int Usage() {
    std::cerr << "usage: solvane_levels check LEVEL_FILE SOLUTION\n"
                 "       solvane_levels shipped\n"
                 "       solvane_levels generate KIND FIRST COUNT [--seed S] [--index I] [--dry-run]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "check") return Check(args[1], args[2]);
        if (args.size() == 1 && args[0] == "shipped") return Shipped();
        if (args.size() >= 4 && args[0] == "generate") {
            uint32_t seed = 1;
            int index = -1;
            bool dryRun = false;
            for (size_t i = 4; i < args.size(); ++i) {
                if (args[i] == "--seed" && i + 1 < args.size()) seed = static_cast<uint32_t>(std::stoul(args[++i]));
                else if (args[i] == "--index" && i + 1 < args.size()) index = std::stoi(args[++i]);
                else if (args[i] == "--dry-run") dryRun = true;
                else return Usage();
            }
            return Generate(args[1], std::stoi(args[2]), std::stoi(args[3]), seed, index, dryRun);
        }
    } catch (const std::invalid_argument& e) {
        std::cerr << "solvane_levels: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "solvane_levels: " << e.what() << "\n";
        return 1;
    }
    return Usage();
}
