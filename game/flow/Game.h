// Game.h: the game controller: a level from close through load, ready, play, win or loss, and on
// to the next level, with every step reported to GameCentral.
//
// One per run (SingletonDontDestroy), in the game scene after the orbs and before the frame end
// (kScriptOrder), so its win test reads the orb counters of the frame. The pieces and screens
// read its flags, above all `IsInteractive` (mirrored into GameView for the board's pieces).
//
// Level moves (load, close, next, skip, restart, a chosen level, previous, intro, a custom board,
// a stored recording) run through ONE serial queue: a move asked for while another runs waits
// until it has finished, so two can never interleave. Per-level flags are reset whenever a board
// is made ready or a custom board is applied, a result screen scheduled for a level is dropped
// when that level closes, playback never outlives its level, and a custom board never grants
// stars or unlocks to the level whose number it borrows.
//
// Files: Game.cpp (life cycle), GameNavigation.cpp (moves between levels), GameProgress.cpp
// (stars, unlocks, level sets), GameFrame.cpp (per-frame step, win test, statistics),
// GameSolutions.cpp (stored solutions and recordings). Main thread.
#pragma once

#include "game/flow/LevelStats.h"
#include "game/level/LevelRecords.h"
#include "game/recording/Recorder.h"

#include "framework/base/AsyncSemaphore.h"
#include "framework/base/Singleton.h"
#include "framework/state/LevelMapManager.h"

#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
struct Image;
class SceneObject;
}

namespace Solvane {

class IBoardHost;
class LevelLoader;
class LevelSerializer;

class Game : public Zantic::Zanlib::SingletonDontDestroy<Game> {
public:
    // After the orbs count themselves (Orb at 30), before the frame end.
    static constexpr int kScriptOrder = 50;
    static constexpr const char* GameOverScene = "GameOver";
    static constexpr const char* IntroScene = "INTRO";
    // The intro's level number.
    static constexpr int kIntroLevelNum = -2;

    // One stored entry of the solutions or recordings resource.
    struct Solution {
        std::string hostname, os_name, level_map;
        int level_num = 0;
        std::string level_name;
        std::string solution;   // a solution text, or for a recording a whole level file
        std::string state;      // "win" or "lose"
        std::optional<std::string> duration;
    };

    // ---- Flags (per run, never persisted) ----
    bool IsInteractive() const { return isInteractive_; }
    bool HasBagun() const { return hasBagun_; }
    bool WinLoseScreenVisible() const { return winLoseScreenVisible_; }
    bool LevelStarted() const { return levelStarted_; }
    bool LevelWon() const { return levelWon_; }
    bool LevelLost() const { return levelLost_; }
    bool IsCustomLevel() const { return isCustomLevel_; }
    bool PlaygroundMode() const { return playgroundMode_; }
    bool PlaybackMode() const { return playbackMode_; }
    bool LevelIsReady() const { return levelIsReady_; }
    bool isPreloadedLevel = false;      // the level in play was in memory when the game started
    int win_count = 0;                  // wins of the level since it became ready
    int lose_count = 0;                 // losses of the level since it became ready
    // The level's own pieces set aside while the sandbox is open (none otherwise), and the
    // sandbox's pieces in order of creation; weak, so pieces destroyed elsewhere read null.
    std::vector<engine::Ref<engine::SceneObject>> LevelGameElements;
    std::vector<engine::Ref<engine::SceneObject>> PlaygroundGameElements;
    // Sandbox mode on or off (the sandbox, game/sandbox, drives it).
    void SetPlaygroundMode(bool on) { playgroundMode_ = on; }
    // Run by every level move that leaves an open sandbox, before the board closes: the sandbox
    // sets its pieces aside (installed by the sandbox; none leaves them to the close).
    static inline std::function<void()> ExitPlaygroundMode;

    // ---- Derived ----
    bool IsFirstLevel() const;          // the loader's LevelNum is 0
    bool MidLevel() const { return !LevelGameElements.empty(); }
    Zantic::Zanlib::LevelSetID LevelSet() const;  // the active set
    bool IsGameOverScene() const;
    bool IsIntroScene() const;
    float LevelDuration() const;        // unscaled seconds since the level became ready

    // ---- Life cycle (Game.cpp) ----
    // The first load of the game (the screens' start, the menu's start).
    void DoStart();
    void SetInteractive(bool interactive);
    void LevelReadyToPlay();
    // Closes the level and loads `levelNum` of `levelSet` (none: the intro); queued; failures are
    // reported as "game.LoadLevel" and end the move.
    engine::Task<void> LoadLevelAsync(int levelNum, std::optional<Zantic::Zanlib::LevelSetID> levelSet,
                                      bool levelStartsReady);
    // Closes the loaded level (queued).
    engine::Task<void> CloseLevelQueued();
    void UserInteraction();
    void PlayerWin();
    void PlayerLose();
    // A bomb exploded: the level is lost.
    void BombExploded(engine::SceneObject&) { PlayerLose(); }
    // A balloon popped: balloons never end a level, so nothing happens.
    void BalloonPopped(engine::SceneObject&) {}
    void StayOnLevel();
    int GetStarsCount() const;
    // The board's pieces: objects of enabled DragableWithRuler on active objects, interactive now
    // unless `staticElements`; in the engine's order, each once.
    std::vector<engine::SceneObject*> GetAllGameElements(bool staticElements) const;
    std::filesystem::path GetLevelScreenshotPath(int levelNum) const;
    // After a second and a frame: the screen read through `ReadScreen` at a quarter size saved
    // as the level's screenshot, then the win screen. Not started by the flow.
    engine::Task<void> SaveScreenshotThenShowWinScreen(int levelNum);
    // The window's screen reader (none headless: no screenshot is taken).
    static inline std::function<engine::Image()> ReadScreen;
    // The level file of the current board with its recording (LevelSerializer::SerializeCurrentLevel).
    std::string SerializeCurrentLevel();
    // Replaces the board by a shared board's level file (server form), as a custom level; queued.
    // A file that cannot be read leaves the level in play untouched (false).
    engine::Task<bool> OpenCustomBoard(std::string levelFile);
    // Plays a level of the active level map by its name, as a custom level (it earns no stars:
    // its numbers stay those of the active slot); queued. Any other name is refused (false), so
    // outside input never loads a scene that is not a level.
    engine::Task<bool> LoadLevelByName(std::string levelName);
    // ---- Shared boards (GameSharedBoards.cpp) ----
    // Opens the board of a link's content id (a whole address names its last segment): a level
    // of the level map by its name, else the board downloaded from the level host; a bad id or
    // a board that cannot be fetched or read tells the player and leaves the level in play. In
    // the sandbox the player confirms first. True when a board opened.
    engine::Task<bool> LoadLevelByContentId(std::string contentId);
    // The shared board's text from the level host ("shared_levels.download_*"); none on failure.
    static engine::Task<std::optional<std::string>> DownloadBoard(std::string contentId);
    // The level host's address of a (checked) content id.
    static std::string SharedBoardUrl(const std::string& contentId);
    // The recorder's playback switches this on; every level close switches it off.
    void SetPlaybackMode(bool on) { playbackMode_ = on; }
    void ShowScoreMenu();
    void ShowLoseScreen();
    // Bloom on or off (the root state's BloomActive follows here); the renderer reads it.
    void SetBloom(bool bloom);
    static bool BloomEnabled() { return bloomEnabled_; }
    static inline engine::Event<bool> OnBloomChanged;
    // The restart dialog's confirmation: the saved game dropped ("Level" := -1; stars kept), then
    // the active level again from scratch.
    void DropSavedDataAndRestartGame();
    static std::string Vector3ToString(float x, float y, float z);

    // ---- Navigation (GameNavigation.cpp); each queued ----
    engine::Task<void> LoadNextLevel(bool allowAds);
    engine::Task<bool> SkipLevelWithAd();
    engine::Task<void> DoSkipLevel();
    engine::Task<void> RestartLevel();
    // A chosen level; a locked level or set is refused (false) with nothing loaded.
    engine::Task<bool> LoadSpecificLevel(int levelNum, Zantic::Zanlib::LevelSetID levelSet);
    void LoadPrevLevel();
    void LoadIntro();
    void CloseIntro();

    // ---- Stars, unlocks, level sets (GameProgress.cpp) ----
    void UnlockLevel(int levelNum, const Zantic::Zanlib::LevelSetID& levelSet);
    void UnlockNextLevel();
    bool IsLevelUnlocked(int levelNum, const Zantic::Zanlib::LevelSetID& levelSet) const;
    static bool GetLevelSetWon(const Zantic::Zanlib::LevelSetID& levelSet);
    static void SetLevelSetWon(const Zantic::Zanlib::LevelSetID& levelSet);
    static bool IsLevelSetLocked(const Zantic::Zanlib::LevelSetID& levelSet);
    static void UnlockLevelSet(int levelSetNum);
    void UnlockAllLevelSets();
    void UnlockAllLevels();
    bool SandboxUnlocked() const;
    void UnlockSandbox();
    int GetNumUnlockedLevelsInLevelSet(const Zantic::Zanlib::LevelSetID& levelSet) const;
    int GetNumCollectedStarsInLevelSet(const Zantic::Zanlib::LevelSetID& levelSet) const;
    int GetTotalNumStarsInLevelSet(const Zantic::Zanlib::LevelSetID& levelSet) const;
    static int GetMaxStarsInLevel() { return 3; }
    // Raised when a set is finished for the first time (after it is marked won and the next unlocked).
    engine::Event<Zantic::Zanlib::LevelSetID> OnLevelSetCompleted;

    // ---- Per frame (GameFrame.cpp) ----
    bool ShouldSkipBeVisible() const;
    LevelStats GetLevelStats() const;

    // ---- Stored solutions and recordings (GameSolutions.cpp) ----
    void LoadSolutions();
    void LoadRecordings();
    void ShowSolution(const std::string& state);
    void ShowSolution_win() { ShowSolution("win"); }
    void ShowSolution_lose() { ShowSolution("lose"); }
    // Replaces the board by a level file and plays its recording back; queued.
    engine::Task<void> ApplyRecording(std::string serData);
    // Puts the board's interactive pieces in the poses of a solution text. Throws for a number
    // that does not parse.
    void ApplySolution(const std::string& solutionText);
    // The stored solution text of a level from the "solutions" resource ("win" state), or none.
    std::optional<std::string> StoredSolutionFor(const std::string& levelName);
    const std::optional<std::vector<Solution>>& Solutions() const { return sols_; }

    // ---- Recording and playback (GameRecording.cpp) ----
    std::optional<Recording> currRecording;   // the board's recording; none without one
    bool RecordingMode() const { return recorder_.IsRecording(); }
    // Starts a new recording of the board's piece moves (playback stops being set).
    void StartRecording(bool recordRawData);
    // Ends recording; the recording stays.
    void StopRecording();
    // Replays currRecording (nothing at all without one): the pieces back at their first poses,
    // then, unless `firstFrameOnly`, every move. Win and loss wait while it plays; a full
    // playback ends by itself once every move has played, so the board it leaves is judged.
    // Throws std::out_of_range for a move of a piece the board does not have.
    void StartPlayback(bool firstFrameOnly, float speed);
    void StopPlayback(bool killAllTweens);
    // The board with its recording sent as "level.recording" with `source` ("win", "lose");
    // a failure is reported as "ex.report_curr_recording".
    void ReportCurrRecording(const std::string& source);
    // Radius factor of GetFlyTarget (a scene setting).
    float LTA_radiusMult = 1;
    // The random point inside the unit circle GetFlyTarget turns into a direction (none: the
    // shared generator).
    std::function<engine::Vec2()> flyDirectionDraw;
    // A point at the touch plane's half-width x LTA_radiusMult from the plane's centre, in a
    // random direction (FlyTarget.h). The flow never calls it.
    engine::Vec3 GetFlyTarget() const;

    // ---- Wiring ----
    LevelLoader* Loader() const { return loader_; }
    LevelSerializer& Serializer() const;
    // The scene object pieces of a level file are built under.
    engine::SceneObject* BoardRoot() const;
    // Level moves queued or running (the serial queue's length).
    int TransitionsPending() const { return transitions_.TakenCount() + transitions_.WaitingCount(); }

protected:
    void SingletonAwake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    friend class GameQueueGuard;
    // Waits for the queue, runs nothing; the guard releases it.
    engine::Task<void> EnterQueue();
    void LeaveQueue();
    engine::Task<void> LoadLevelInner(int levelNum, std::optional<Zantic::Zanlib::LevelSetID> levelSet, bool levelStartsReady);
    engine::Task<void> LoadLevelUnqueued(int levelNum, std::optional<Zantic::Zanlib::LevelSetID> levelSet,
                                         bool levelStartsReady);
    engine::Task<void> CloseLevel();
    engine::Task<void> LoadNextLevelUnqueued(bool allowAds);
    engine::Task<void> LoadIntroQueued();
    engine::Task<void> OfflineNotice();
    engine::Task<void> ShowScoreMenuAfter(float seconds, uint64_t levelToken, bool win);
    void ResetLevelFlags();
    void Preselect();
    void RecordFirstRunConnectivity();
    void SetInteractiveFlag(bool value);
    void SetWinLoseScreenVisible(bool value);
    void SetLevelStarted(bool value);
    // Leaves an open sandbox before a level move closes the board.
    void LeavePlayground();
    void HandleDebugKeys();
    void TrackActiveItem();

    LevelLoader* loader_ = nullptr;           // the scene's loader
    bool isInteractive_ = true;               // the board takes touches
    bool hasBagun_ = false;                   // a board was interactive once
    bool winLoseScreenVisible_ = false;       // a result screen is up
    bool levelStarted_ = false;               // Level_Start was reported for this level
    bool levelWon_ = false;
    bool levelLost_ = false;
    bool isCustomLevel_ = false;              // a shared board without a level number of its own
    bool playgroundMode_ = false;             // sandbox mode
    bool playbackMode_ = false;               // a recording plays back
    bool levelIsReady_ = false;               // LevelReadyToPlay ran for the loaded level
    bool firstStartExecuted_ = false;         // game-ready announced
    bool skipShownThisLevel_ = false;         // the skip button was raised
    double levelStartTime_ = 0;               // unscaled seconds
    uint64_t levelToken_ = 0;                 // counts closes: a delayed screen of a closed level is dropped
    Zantic::Zanlib::AsyncSemaphore transitions_{0, 1};  // the one serial queue of level moves
    std::optional<std::vector<Solution>> sols_;         // loaded store, none until loaded
    int solIndex_ = 0;
    std::string solLevelName_;
    uint64_t bloomSub_ = 0;                   // State.BloomActive change subscription
    std::shared_ptr<IBoardHost> boardHost_;   // the pieces' view of this controller (installed)
    static inline bool bloomEnabled_ = false; // the last SetBloom
    uint64_t adShowSub_ = 0;                  // the ad facade's about-to-show subscription
    Recorder recorder_;                       // piece moves recorded and played back
    bool playbackEndsItself_ = false;         // the running playback is a full one
};

} // namespace Solvane
