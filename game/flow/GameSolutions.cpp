// GameSolutions.cpp: the designers' stored solutions ("solutions", a CSV table of final poses)
// and recordings ("recordings", one level file with its recording per line), read from the
// shipped resources and shown on the level in play.
#include "game/flow/Game.h"
#include "game/flow/GameQueueGuard.h"

#include "game/board/DragableWithRuler.h"
#include "game/board/LightSource.h"
#include "game/flow/CSVReader.h"
#include "game/flow/LevelLoader.h"
#include "game/level/LevelSerializer.h"
#include "game/look/LookComponents.h"

#include "framework/base/DebugX.h"
#include "framework/state/TextResources.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Quat.h"

#include <fmt/format.h>

#include <map>
#include <stdexcept>

namespace Solvane {

using Zantic::Zanlib::DebugX;

namespace {

// A missing column reads as empty text, but a cell that the reader typed as something other than
// text, such as a number, throws.
std::string Text(const CsvRow& row, const char* column) {
    auto it = row.find(column);
    if (it == row.end()) return {};
    if (const std::string* s = std::get_if<std::string>(&it->second)) return *s;
    throw std::invalid_argument(std::string("solutions: column '") + column + "' is not a text");
}

// With dropEmpty off, "a||b" split at '|' gives "a", "" and "b", and an empty input gives one
// empty part. With dropEmpty on, the same inputs give "a" and "b", and an empty list.
std::vector<std::string> Split(const std::string& s, char sep, bool dropEmpty) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t at = s.find(sep, start);
        std::string part = s.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (!dropEmpty || !part.empty()) out.push_back(part);
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

// Strips c from both ends only. A string made up of nothing but c comes back empty, which also
// keeps the length sum below from working on npos.
std::string Trim(std::string s, char c) {
    size_t b = s.find_first_not_of(c);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(c) - b + 1);
}

// Three numbers joined by '_', read in the "C" form.
engine::Vec3 ThreeFloats(const std::string& text) {
    std::vector<std::string> parts = Split(text, '_', false);
    // Parts after the third are ignored: "1_2.5_-3" reads as (1, 2.5, -3).
    if (parts.size() < 3) throw std::invalid_argument("'" + text + "' is not three numbers joined by '_'");
    float v[3];
    for (int i = 0; i < 3; ++i) {
        std::optional<float> f = ParseFloatC(parts[i]);
        if (!f) throw std::invalid_argument("'" + parts[i] + "' is not a number");
        v[i] = *f;
    }
    return {v[0], v[1], v[2]};
}

// Cuts at the first '=' only, and a part without one gives an empty string.
std::string AfterEquals(const std::string& part) {
    size_t eq = part.find('=');
    return eq == std::string::npos ? std::string() : part.substr(eq + 1);
}

} // namespace

// The table is built in a local list and moved into sols_ at the end, so a row that throws leaves
// the earlier list as it was.
void Game::LoadSolutions() {
    std::optional<std::vector<CsvRow>> rows = CSVReader::Read("solutions");
    if (!rows) {
        DebugX::Log("No solutions.csv files found in resources folder");
        return;
    }
    engine::Log::Info("csv: " + std::to_string(rows->size()) + " rows");
    std::vector<Solution> sols;
    for (const CsvRow& row : *rows) {
        Solution s;
        s.hostname = Text(row, "hostname");
        s.os_name = Text(row, "os_name");
        s.level_map = Text(row, "level_map");
        // Without this column level_num keeps its default; a value of another type stops the whole
        // load.
        if (auto it = row.find("level_num"); it != row.end()) {
            const int* n = std::get_if<int>(&it->second);
            if (!n) throw std::invalid_argument("solutions: level_num is not an integer");
            s.level_num = *n;
        }
        s.level_name = Text(row, "level_name");
        s.solution = Text(row, "solution");
        s.state = Text(row, "state");
        if (auto it = row.find("duration"); it != row.end())
            s.duration = std::visit([](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string>) return v;
                else return fmt::format("{}", v);  // shortest text that reads back
            }, it->second);
        sols.push_back(std::move(s));
    }
    sols_ = std::move(sols);
}

// Fills the same sols_ list as LoadSolutions, so whichever load ran last decides what ShowSolution
// and StoredSolutionFor search.
void Game::LoadRecordings() {
    std::optional<std::string> text = Zantic::Zanlib::TextResources::Load("recordings");
    if (!text) return;
    std::vector<std::string> lines = Split(*text, '\n', false);
    std::vector<Solution> sols;
    // The first line is skipped; recordings start at the second.
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string line = lines[i];
        // Splitting at '\n' leaves the '\r' of a Windows line ending behind.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        // Parts separated by "||", empty parts dropped.
        std::vector<std::string> parts;
        // The search moves on by 2, the length of the separator, so "a||||b" yields just "a" and
        // "b".
        for (size_t start = 0;;) {
            size_t at = line.find("||", start);
            std::string part = line.substr(start, at == std::string::npos ? std::string::npos : at - start);
            if (!part.empty()) parts.push_back(part);
            if (at == std::string::npos) break;
            start = at + 2;
        }
        DebugX::Log("parts: " + std::to_string(parts.size()));
        // The first part names the level and its state, the second holds the level file; a line
        // lacking either is passed over.
        if (parts.size() < 2) continue;
        Solution s;
        // Empty fields are dropped here, so a leading comma does not shift the columns:
        // ,"Maze","win" still gives Maze as the name and win as the state.
        std::vector<std::string> head = Split(parts[0], ',', true);
        if (!head.empty()) s.level_name = Trim(head[0], '"');
        if (head.size() > 1) s.state = Trim(head[1], '"');
        // The trims peel the CSV wrapping from the outside in. From ,"{""a"":1}", the commas go
        // first, then the quotes, leaving {""a"":1}; the loop below then turns the doubled quotes
        // into single ones, giving {"a":1}.
        std::string body = Trim(Trim(Trim(Trim(parts[1], ','), '"'), ','), '"');
        for (size_t at; (at = body.find("\"\"")) != std::string::npos;) body.replace(at, 2, "\"");
        s.solution = body;
        sols.push_back(std::move(s));
    }
    DebugX::Log("loaded " + std::to_string(sols.size()) + " recordings");
    sols_ = std::move(sols);
}

// Loads the table on the first call if no list is there yet. When several rows match, the first
// one in list order with the state "win" is returned.
std::optional<std::string> Game::StoredSolutionFor(const std::string& levelName) {
    if (!sols_) LoadSolutions();
    if (!sols_) return std::nullopt;
    for (const Solution& s : *sols_)
        if (s.level_name == levelName && s.state == "win") return s.solution;
    return std::nullopt;
}

// Repeated calls on one level step through its matches and wrap round: three matches show as 0, 1,
// 2, 0. Nothing is loaded here, so without an earlier load it just logs that there is no solution.
void Game::ShowSolution(const std::string& state) {
    const std::string levelName = loader_ ? loader_->LevelNameNoCollapse() : std::string();
    std::vector<const Solution*> matches;
    if (sols_)
        for (const Solution& s : *sols_)
            if (s.level_name == levelName && s.state == state) matches.push_back(&s);
    // Past this point matches holds at least one entry, which front() and the modulo below rely
    // on.
    if (matches.empty()) {
        DebugX::Log("no solutions found for level_name: " + levelName);
        return;
    }
    if (solLevelName_ != matches.front()->level_name) {
        solIndex_ = 0;
        solLevelName_ = matches.front()->level_name;
    } else {
        // The index carries over when only the state changes, and the modulo brings it into the
        // new list: index 4 with two matches becomes 5 % 2 = 1.
        solIndex_ = (solIndex_ + 1) % static_cast<int>(matches.size());
    }
    const std::string& text = matches[static_cast<size_t>(solIndex_)]->solution;
    DebugX::Log("solution found: " + text);
    // A recording holds a whole level file; a solution holds the final poses.
    if (!text.empty() && text.front() == '{') {
        // The task is let go and runs on by itself, waiting its turn in the queue.
        engine::Task<void> replay = ApplyRecording(text);
        (void)replay;
    } else {
        ApplySolution(text);
    }
}

// The text is taken by value because the coroutine suspends, and the sols_ entry it came from may
// be replaced by another load in the meantime.
engine::Task<void> Game::ApplyRecording(std::string serData) {
    co_await EnterQueue();
    // Created only once the queue has been entered, so that it releases a turn that is really
    // held. From here on each way out, including the early return and an exception, lets the next
    // move start.
    GameQueueGuard guard(*this);
    co_await CloseLevel();
    ResetLevelFlags();
    std::optional<std::vector<engine::SceneObject*>> pieces = Serializer().ApplyLevel(serData, false, true);
    if (!pieces) co_return;
    DressBoard(*BoardRoot());
    // StartPlayback does nothing without currRecording, so it is set before the replay. The
    // custom-level flag below keeps UnlockNextLevel from opening a level when the replay wins.
    currRecording = RecordingFromJson(Serializer().Record());
    isCustomLevel_ = true;
    LightSource::SetDirty();
    // A fresh board, as a shared one: ready with its flags reset, so the replay can win it.
    LevelReadyToPlay();
    // If the replay cannot start, the board stays loaded and playable, and only a warning is
    // logged.
    try {
        StartPlayback(false, 1);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("recording not replayed: ") + e.what());
    }
}

// Pieces are separated by '|' and each has three ':' parts, the value following '=':
// "k=a1:p=1_2_0:r=0_0_90" moves the piece with save key a1 to (1, 2, 0) and turns it to the Euler
// angles (0, 0, 90). The labels before '=' are not checked.
void Game::ApplySolution(const std::string& solutionText) {
    std::map<std::string, engine::Transform*> keys;
    for (engine::SceneObject* piece : GetAllGameElements(false))
        if (auto* d = piece->GetComponentInChildren<DragableWithRuler>(true)) keys[d->GetSaveKey(true)] = &d->GetTargetTransform();
    for (const std::string& piece : Split(solutionText, '|', false)) {
        std::vector<std::string> parts = Split(piece, ':', false);
        // A malformed piece or an unknown key is logged and skipped while the others still apply.
        // A trailing '|' ends up here too, as an empty piece with one part. A value that is not
        // three numbers throws instead and ends the pass, with the earlier pieces already moved.
        if (parts.size() != 3) {
            DebugX::Log("solution parts length incorrect: " + std::to_string(parts.size()));
            continue;
        }
        const std::string key = AfterEquals(parts[0]);
        auto it = keys.find(key);
        if (it == keys.end()) {
            DebugX::Log("solution key not found: " + key);
            continue;
        }
        it->second->SetPosition(ThreeFloats(AfterEquals(parts[1])));
        it->second->SetRotation(engine::Quat::Euler(ThreeFloats(AfterEquals(parts[2]))));
    }
    // The poses were written straight to the transforms, so the beams have to be told to follow.
    LightSource::force_dirty = true;
}

} // namespace Solvane
