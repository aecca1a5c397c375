// LevelLoader.h: brings a level in and takes it out again, and keeps the active level numbers.
//
// A level is named by the level map: "json:<file>[-<nick>]" is a level file, read through one
// EasyRemoteFile per name (the app's storage, the shipped resource "json_levels/<file>", then
// "json_levels/<file>-<nick>", then the level host at its base followed by the file) and built
// into pieces under the serializer's board root; "GameOver" and "INTRO" are the two special
// scenes; any other name is a level scene file (assets/scenes/<name>.json, the part before the
// first '+'), loaded additively. Every load is complete (objects created and dressed) when its
// task completes, so the caller's next frame sees the whole level.
//
// The creation step makes the run's level map (LevelMapManager, published as its Instance) and
// registers the level files; the start step validates every name of every shipped map and of
// the active one (ValidateAllScenes) and adopts a level scene already loaded. `LevelNum` and
// `LevelSetNum` are the framework state's active level and set. Callers never start a second
// load while one runs: the game controller queues its moves. Main thread.
#pragma once

#include "framework/state/EasyRemoteFile.h"
#include "framework/state/LevelMapManager.h"

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Scene;
class SceneObject;
}

namespace Solvane {

class LevelSerializer;

// What the start-up check found.
struct LevelValidation {
    std::vector<std::string> missingScenes;      // scene names with no scene file
    std::vector<std::string> missingLevelFiles;  // "json:" names neither stored nor shipped
    bool Ok() const { return missingScenes.empty() && missingLevelFiles.empty(); }
};

class LevelLoader : public engine::Component {
public:
    static constexpr const char* kJsonPrefix = "json:";
    static constexpr const char* kLevelsFolder = "json_levels";

    // ---- Settings ----
    bool LevelPreLoaded = false;   // a level scene was loaded when the loader started
    bool AutoLoadFirst = false;    // load the active level at start when none is preloaded
    std::string Prefix = "_L";     // no operation reads it

    // Serves the shipped level files ("json_levels/<file>") from assets/levels/<file>.json.
    static void MountShippedLevels();
    // The folder of level scene files (assets/scenes, unless SetScenesFolder).
    static std::filesystem::path ScenesFolder();
    static void SetScenesFolder(std::optional<std::filesystem::path> folder);
    // The level host's base address (identity settings, host "levels").
    static std::string LevelHost();

    // ---- Active level ----
    int LevelNum() const;
    void SetLevelNum(int levelNum);
    int LevelSetNum() const;
    void SetLevelSetNum(int levelSetNum);
    // A level scene name or level-file pieces are recorded.
    bool LevelLoaded() const { return currAdditiveScene_.has_value() || currJsonSceneObjects_.has_value(); }
    // "GameOver" for LevelNum <= 0, else the active slot's name (fixed on first use and saved).
    std::string LevelNameCollapse();
    // "GameOver" for LevelNum <= 0, else the active slot's name, left unfixed.
    std::string LevelNameNoCollapse();
    int TotalNumLevels() const;
    // The loaded level scene's name, or none.
    const std::optional<std::string>& CurrAdditiveSceneName() const { return currAdditiveScene_; }
    // The live pieces of the loaded level file, or none when no level file is loaded.
    std::optional<std::vector<engine::SceneObject*>> CurrJsonSceneObjects() const;
    Zantic::Zanlib::LevelMapManager* LevelMap() const { return levelMap_.get(); }

    // ---- Loads ----
    // Stores both numbers, then loads the active slot's level.
    engine::Task<void> LoadAdditive(int levelNum, int levelSetNum);
    // Unloads the current level, then loads a level file or a level scene by name.
    engine::Task<void> LoadAdditive(std::string levelName);
    engine::Task<void> UnloadLevel();
    // The text before the first '+'.
    static std::string FixLevelName(const std::string& levelName);
    // File and nick of a "json:" name (text after "json:" up to a second ':', split at the first '-').
    static std::pair<std::string, std::string> ParseJsonLevelName(const std::string& levelName);
    // The remote file of a "json:" name, or null.
    Zantic::Zanlib::EasyRemoteFile* JsonLevel(const std::string& levelName) const;

    // ---- Start-up checks ----
    // Every name of every shipped map and of the active map that cannot be loaded, reported as
    // "missing_scenes" and "missing_level_files" (urgent errors). Loading goes on.
    LevelValidation ValidateAllScenes();
    // The scene files of the build, by name.
    static std::vector<std::string> BuildSceneNames();
    engine::Task<void> DoAutoLoadFirst();
    // Back to the active level from scratch (the saved-data reset's last step).
    void RestartGame();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void RegisterJsonLevel(const std::string& levelName);
    engine::Task<void> LoadAdditiveAsJson(std::string levelName);
    void LoadAdditiveAsScene(const std::string& levelName);

    std::unique_ptr<Zantic::Zanlib::LevelMapManager> levelMap_;                    // the run's level map
    std::map<std::string, std::unique_ptr<Zantic::Zanlib::EasyRemoteFile>> jsonLevels_;  // by full name
    std::optional<std::string> currAdditiveScene_;                                 // loaded level scene
    engine::Scene* currScene_ = nullptr;                                           // its scene
    std::optional<std::vector<engine::Ref<engine::SceneObject>>> currJsonSceneObjects_;  // loaded file's pieces
};

} // namespace Solvane
