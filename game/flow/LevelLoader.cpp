/*
 * Turns a level number and set into a board in the world, and takes the previous board away. Awake
 * creates and publishes the level map and registers its JSON levels; Start checks that the named
 * levels exist and begins the first load. A load stores the set and number, gets the level name
 * from the map, unloads the old level and then follows the name's prefix: a JSON level is built by
 * the controller's serializer, another name is loaded as an additive scene. What was loaded is
 * remembered, as a scene or as a list of pieces, so that UnloadLevel can remove it.
 */
#include "game/flow/LevelLoader.h"

#include "game/board/Config.h"
#include "game/board/LightSource.h"
#include "game/flow/Game.h"
#include "game/flow/IScreenManager.h"
#include "game/flow/LevelMaps.h"
#include "game/level/LevelSerializer.h"
#include "game/look/LookComponents.h"

#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/IdentitySettings.h"
#include "framework/state/InfraState.h"
#include "framework/state/TextResources.h"

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/AssetsFolder.h"

#include <algorithm>

namespace Solvane {

using Zantic::Zanlib::EasyRemoteFile;
using Zantic::Zanlib::InfraState;
using Zantic::Zanlib::LevelMapManager;
using Zantic::Zanlib::ZanticAnalytics;

namespace {

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Level names of a map, alternatives split at '|' and trimmed, in map order, each once.
void CollectNames(const Zantic::Zanlib::ActualLevelSets& map, std::vector<std::string>& out) {
    for (const auto& set : map.sets)
        for (const auto& slot : set.levels) {
            size_t start = 0;
            // The bound includes size() so that a name ending in '|' still ends cleanly on an
            // empty last part. " a | b " gives "a" and "b".
            while (start <= slot.name.size()) {
                size_t bar = slot.name.find('|', start);
                std::string part = slot.name.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
                // For a part of nothing but blanks the search gives npos and this erases the whole
                // part; on the next line npos + 1 wraps to 0, which is harmless on an empty
                // string.
                part.erase(0, part.find_first_not_of(" \t"));
                part.erase(part.find_last_not_of(" \t") + 1);
                if (!part.empty() && std::find(out.begin(), out.end(), part) == out.end()) out.push_back(part);
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
        }
}

// Every level name of every shipped map ("level_sets.<platform>").
std::vector<std::string> ShippedMapNames() {
    std::vector<std::string> out;
    std::optional<std::string> text = Zantic::Zanlib::TextResources::Load("level_sets." + Zantic::Zanlib::TextResources::Platform());
    if (!text) return out;
    auto parsed = engine::JsonInput::ParseOrdered(*text, engine::JsonKind::LevelMap);
    if (!parsed || !parsed.Value().is_object()) return out;
    const nlohmann::ordered_json& doc = parsed.Value();
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // Each map has its own try, so one that cannot be read is logged and the others still give
        // their names.
        try {
            // The shipped file lists a set's levels as plain strings, so each map is rebuilt in
            // the shape handed to ActualLevelSets::FromJson, with every level as an object: "Maze"
            // becomes {"name": "Maze"}. One name collector then serves both sources.
            nlohmann::ordered_json one = nlohmann::ordered_json::object();
            one["level_map_name"] = it.key();
            one["sets"] = nlohmann::ordered_json::array();
            for (const auto& set : it.value().at("sets")) {
                nlohmann::ordered_json s = nlohmann::ordered_json::object();
                s["level_map_name"] = set.value("name", std::string());
                s["levels"] = nlohmann::ordered_json::array();
                for (const auto& name : set.at("levels")) s["levels"].push_back({{"name", name.get<std::string>()}});
                one["sets"].push_back(s);
            }
            CollectNames(Zantic::Zanlib::ActualLevelSets::FromJson(one), out);
        } catch (const std::exception& e) {
            engine::Log::Warning("level map '" + it.key() + "' cannot be read: " + e.what());
        }
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Names and numbers
// ---------------------------------------------------------------------------------------------

namespace {
// Holds the folder set by SetScenesFolder; while it is empty, ScenesFolder falls back to the
// shipped "scenes" folder.
std::optional<std::filesystem::path>& ScenesFolderSlot() {
    static std::optional<std::filesystem::path> folder;
    return folder;
}
} // namespace

std::filesystem::path LevelLoader::ScenesFolder() {
    return ScenesFolderSlot() ? *ScenesFolderSlot() : engine::AssetsFolder::Path("scenes");
}

void LevelLoader::SetScenesFolder(std::optional<std::filesystem::path> folder) { ScenesFolderSlot() = std::move(folder); }

std::string LevelLoader::LevelHost() { return Zantic::Zanlib::IdentitySettings::Host("levels"); }

// Number and set live in InfraState, not in the loader. Without it the getters answer 0, which the
// name lookups below treat as no level, and the setters do nothing.
int LevelLoader::LevelNum() const { return InfraState::Instance ? InfraState::Instance->ActiveLevelSetLevelNum.Value() : 0; }
void LevelLoader::SetLevelNum(int levelNum) {
    if (InfraState::Instance) InfraState::Instance->ActiveLevelSetLevelNum = levelNum;
}
int LevelLoader::LevelSetNum() const { return InfraState::Instance ? InfraState::Instance->ActiveLevelSetNum.Value() : 0; }
void LevelLoader::SetLevelSetNum(int levelSetNum) {
    if (InfraState::Instance) InfraState::Instance->ActiveLevelSetNum = levelSetNum;
}

// This is the lookup that loading uses; LevelNameNoCollapse only peeks, for callers that just want
// to know the name. Both fall back to the game-over scene when the number is 0 or less, there is
// no map, or the map has no name for the slot.
std::string LevelLoader::LevelNameCollapse() {
    if (LevelNum() <= 0 || !levelMap_) return Game::GameOverScene;
    return levelMap_->GetAndCollapseActiveLevelName().value_or(Game::GameOverScene);
}

std::string LevelLoader::LevelNameNoCollapse() {
    if (LevelNum() <= 0 || !levelMap_) return Game::GameOverScene;
    return levelMap_->PeekActiveLevelName().value_or(Game::GameOverScene);
}

int LevelLoader::TotalNumLevels() const { return levelMap_ ? levelMap_->TotalNumLevels() : 0; }

// "Maze+2" gives "Maze". Without a '+' the find returns npos and the whole name is kept.
std::string LevelLoader::FixLevelName(const std::string& levelName) { return levelName.substr(0, levelName.find('+')); }

// After the prefix, the text up to the first ':' counts, split at its first '-': "maze-blue:3"
// gives ("maze", "blue"), "a-b-c" gives ("a", "b-c") and "maze" gives ("maze", ""). The 5
// characters cut off must stay equal to the length of kJsonPrefix.
std::pair<std::string, std::string> LevelLoader::ParseJsonLevelName(const std::string& levelName) {
    std::string rest = StartsWith(levelName, kJsonPrefix) ? levelName.substr(5) : levelName;
    rest = rest.substr(0, rest.find(':'));
    size_t dash = rest.find('-');
    if (dash == std::string::npos) return {rest, ""};
    return {rest.substr(0, dash), rest.substr(dash + 1)};
}

// No value means that no JSON level is loaded, while an empty list means one whose pieces are gone
// or were not built. Pieces destroyed since the load are left out.
std::optional<std::vector<engine::SceneObject*>> LevelLoader::CurrJsonSceneObjects() const {
    if (!currJsonSceneObjects_) return std::nullopt;
    std::vector<engine::SceneObject*> out;
    for (const auto& piece : *currJsonSceneObjects_)
        if (engine::SceneObject* p = piece.Get()) out.push_back(p);
    return out;
}

// The pointer is borrowed from jsonLevels_. It is null for a name that was not registered, which
// includes names refused for a bad file name.
EasyRemoteFile* LevelLoader::JsonLevel(const std::string& levelName) const {
    auto it = jsonLevels_.find(levelName);
    return it == jsonLevels_.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------

void LevelLoader::MountShippedLevels() {
    // Mounted under kLevelsFolder, the same folder name that RegisterJsonLevel gives each file.
    Zantic::Zanlib::TextResources::Mount(kLevelsFolder, engine::AssetsFolder::Path("levels"), ".json");
}

void LevelLoader::Awake() {
    MountShippedLevels();
    // The loader owns the map and Instance only points at it. It is published before AwakeInit and
    // before the names are read.
    levelMap_ = std::make_unique<LevelMapManager>(LevelMaps::Maps());
    LevelMapManager::Instance = levelMap_.get();
    levelMap_->AwakeInit(GameConf().level_map.value_or(""));
    // Before any start step: the game's first load may come in the same frame.
    std::vector<std::string> names;
    if (const auto* map = levelMap_->CurrLevels()) CollectNames(*map, names);
    for (const std::string& name : names)
        if (StartsWith(name, kJsonPrefix)) RegisterJsonLevel(name);
}

// The validation result is dropped here, since missing levels are reported from inside. The call
// also registers the JSON levels of the other shipped maps, which Awake does not cover.
void LevelLoader::Start() {
    (void)ValidateAllScenes();
    // The automatic first load runs on by itself; its failure is reported by the task handler.
    engine::Task<void> first = DoAutoLoadFirst();
    (void)first;
}

void LevelLoader::OnDestroy() {
    // The map is freed with the loader, so the shared pointer must not outlive it. The comparison
    // leaves a map published by another loader in place.
    if (LevelMapManager::Instance == levelMap_.get()) LevelMapManager::Instance = nullptr;
}

void LevelLoader::RegisterJsonLevel(const std::string& levelName) {
    // Awake and ValidateAllScenes both register names; keeping the first entry preserves its file
    // object and the pointers handed out by JsonLevel. The key is the full level name, so two
    // names that differ only in their nick get separate entries for the same file.
    if (jsonLevels_.contains(levelName)) return;
    auto [file, nick] = ParseJsonLevelName(levelName);
    try {
        // The names come from the level map, which may be a downloaded or saved file: they are
        // checked before they become a path or an address.
        if (!EasyRemoteFile::IsValidLevelFileName(file)) throw std::invalid_argument("bad level file name '" + file + "'");
        // Without a level host the address stays empty instead of being built from an empty base.
        std::string url = LevelHost().empty() ? std::string() : EasyRemoteFile::BuildUrl(LevelHost(), {file});
        // The right side is evaluated before the map slot is made, so a constructor that throws
        // leaves no null entry behind.
        jsonLevels_[levelName] =
            std::make_unique<EasyRemoteFile>(file, url, Zantic::Zanlib::FetchType::OnAccess, kLevelsFolder, nick);
    } catch (const std::exception& e) {
        ZanticAnalytics::Error("level_file_name", {{"err", std::string(e.what())}, {"level", levelName}});
    }
}

// ---------------------------------------------------------------------------------------------
// Validation
// ---------------------------------------------------------------------------------------------

std::vector<std::string> LevelLoader::BuildSceneNames() {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(ScenesFolder(), ec))
        if (entry.path().extension() == ".json") out.push_back(entry.path().stem().string());
    // The callers use binary_search on this list, which needs it sorted.
    std::sort(out.begin(), out.end());
    return out;
}

// Checks the active map's names first, then those of the shipped maps that are not yet in the
// list. Missing levels are returned and reported but do not stop anything.
LevelValidation LevelLoader::ValidateAllScenes() {
    std::vector<std::string> names;
    if (const auto* map = levelMap_ ? levelMap_->CurrLevels() : nullptr) CollectNames(*map, names);
    for (const std::string& n : ShippedMapNames())
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    const std::vector<std::string> scenes = BuildSceneNames();
    LevelValidation result;
    for (const std::string& name : names) {
        if (StartsWith(name, kJsonPrefix)) {
            RegisterJsonLevel(name);
            EasyRemoteFile* file = JsonLevel(name);
            // A name counts as missing when its registration was refused or when its content
            // cannot be had at once, without a download.
            if (!file || !file->TryGetContentSync()) result.missingLevelFiles.push_back(name);
            continue;
        }
        // The loader loads the name before '+': that is the scene that must exist.
        if (!std::binary_search(scenes.begin(), scenes.end(), FixLevelName(name))) result.missingScenes.push_back(name);
    }
    if (!result.missingScenes.empty()) ZanticAnalytics::Error("missing_scenes", {{"err", Join(result.missingScenes)}});
    if (!result.missingLevelFiles.empty())
        ZanticAnalytics::Error("missing_level_files", {{"err", Join(result.missingLevelFiles)}});
    return result;
}

// A level scene that is already in the world is adopted instead of loaded: its name gives the
// level number, and it is remembered as the current scene so that the next load removes it. If
// several are loaded, the last one is kept as current.
engine::Task<void> LevelLoader::DoAutoLoadFirst() {
    const std::vector<std::string> scenes = BuildSceneNames();
    for (engine::Scene* scene : engine::World::Current().LoadedScenes()) {
        if (!scene->IsLoaded() || !std::binary_search(scenes.begin(), scenes.end(), scene->Name())) continue;
        SetLevelNum(levelMap_->Get1BasedLevelNumByLevelName(scene->Name()).first);
        LevelPreLoaded = true;
        currAdditiveScene_ = scene->Name();
        currScene_ = scene;
    }
    // Uses the stored level and set, so play resumes where the state says it was.
    if (!LevelPreLoaded && AutoLoadFirst) co_await LoadAdditive(LevelNum(), LevelSetNum());
}

void LevelLoader::RestartGame() {
    if (Game* game = Game::instance.Get()) {
        // A stored number of 0 restarts at level 1.
        engine::Task<void> again = game->LoadLevelAsync(std::max(1, LevelNum()), game->LevelSet(), true);
        (void)again;
    }
}

// ---------------------------------------------------------------------------------------------
// Loads
// ---------------------------------------------------------------------------------------------

engine::Task<void> LevelLoader::LoadAdditive(int levelNum, int levelSetNum) {
    // The set first: the level map keeps the slot within the active set, so a slot number
    // stored before its set would be cut to the old set's size.
    SetLevelSetNum(levelSetNum);
    SetLevelNum(levelNum);
    // LevelNameCollapse reads the stored set and number, so both must be in place before this
    // call.
    co_await LoadAdditive(LevelNameCollapse());
}

// The old level goes before the new one is built, so the two boards are not in the world together.
// The name is passed by value because it has to last across the suspensions.
engine::Task<void> LevelLoader::LoadAdditive(std::string levelName) {
    co_await UnloadLevel();
    if (StartsWith(levelName, kJsonPrefix)) co_await LoadAdditiveAsJson(levelName);
    else LoadAdditiveAsScene(levelName);
}

void LevelLoader::LoadAdditiveAsScene(const std::string& levelName) {
    const std::string sceneName = FixLevelName(levelName);
    const std::filesystem::path file = ScenesFolder() / (sceneName + ".json");
    // Loaded whole before this returns: the ready step one frame later sees every object.
    engine::Scene& scene = engine::SceneLoader::LoadScene(file, engine::LoadSceneMode::Additive);
    // UnloadLevel looks at currAdditiveScene_ to decide whether there is a scene to remove, so
    // name and pointer are set together.
    currAdditiveScene_ = sceneName;
    currScene_ = &scene;
    for (engine::SceneObject* root : scene.RootObjects()) DressBoard(*root);
    LightSource::SetDirty();
}

// Local content is tried first. Only when there is none does the busy overlay go up for a
// download, so a level at hand opens without it.
engine::Task<void> LevelLoader::LoadAdditiveAsJson(std::string levelName) {
    EasyRemoteFile* file = JsonLevel(levelName);
    if (!file) throw std::runtime_error("No EasyRemoteFile for level: " + levelName);
    std::optional<std::string> text = co_await file->TryGetContentAsync();
    if (!text) {
        IScreenManager* screens = ScreenManager::IsInstalled() ? &ScreenManager::Current() : nullptr;
        if (screens) screens->ShowBusy();
        // The failure is held back so that HideBusy runs after success and failure alike; it is
        // thrown on to the caller afterwards.
        std::exception_ptr failure;
        try {
            text = co_await file->Fetch();
        } catch (...) {
            failure = std::current_exception();
        }
        if (screens) screens->HideBusy();
        if (failure) std::rethrow_exception(failure);
    }
    // Looked up after the waits above, because the controller may have gone while the content was
    // on its way.
    Game* game = Game::instance.Get();
    LevelSerializer* serializer = game ? &game->Serializer() : nullptr;
    if (!serializer) throw std::runtime_error("no level serializer to build level " + levelName);
    std::optional<std::vector<engine::SceneObject*>> pieces = serializer->ApplyLevel(*text, true, true);
    // The list is created even when the build gave no pieces; UnloadLevel then clears it as for
    // any JSON level.
    currJsonSceneObjects_.emplace();
    if (pieces) {
        for (engine::SceneObject* p : *pieces) currJsonSceneObjects_->emplace_back(p);
        if (serializer->DeserializationRoot()) DressBoard(*serializer->DeserializationRoot());
    }
    // A failed build clears the recording, so that StartPlayback cannot replay the previous
    // level's moves.
    if (game) game->currRecording = pieces ? RecordingFromJson(serializer->Record()) : std::nullopt;
    LightSource::SetDirty();
}

// Works for either kind of level and does nothing when none is loaded, so it can be called before
// every load.
engine::Task<void> LevelLoader::UnloadLevel() {
    if (currAdditiveScene_) {
        try {
            if (currScene_ && currScene_->IsLoaded()) engine::SceneLoader::UnloadScene(*currScene_);
        } catch (const std::exception& e) {
            // A failed unload is reported and not passed on; the fields below are cleared either
            // way, and the next load can go ahead.
            ZanticAnalytics::Exception("UnloadLevel", e);
        }
    }
    currAdditiveScene_.reset();
    currScene_ = nullptr;
    if (currJsonSceneObjects_) {
        // Destroying a piece the board root already dropped is harmless (destroy is idempotent).
        for (const auto& piece : *currJsonSceneObjects_) engine::DestroyImmediate(piece.Get());
        currJsonSceneObjects_.reset();
    }
    // Nothing is awaited here; this statement is what makes the function a coroutine that
    // LoadAdditive can await.
    co_return;
}

} // namespace Solvane
