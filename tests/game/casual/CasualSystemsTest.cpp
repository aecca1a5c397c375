// The template systems on their own: lives without a floor, score records against their bests,
// coins and lives kept through the real prefs store across runs, the game base's creation order
// and the demonstration game's start.
#include "tests/game/casual/CasualFixture.h"

#include "framework/state/ZanticPrefs.h"

#include <cmath>
#include <functional>

namespace casualtest {
namespace {

class CasualSystemsTest : public CasualFixture {};

TEST_F(CasualSystemsTest, LosingLivesGoesBelowZeroAndEachChangeIsRaised) {
    LivesSystem& lives = *LivesSystem::Instance.Get();
    std::vector<int> raised;
    const engine::EventId id = lives.LivesChanged.Subscribe([&](int n) { raised.push_back(n); });
    ASSERT_EQ(lives.Lives(), 5);
    for (int i = 0; i < 6; ++i) lives.LoseOneLife();
    EXPECT_EQ(lives.Lives(), -1);  // no floor: one life lost at 0 gives -1
    lives.AddLives(3);
    EXPECT_EQ(lives.Lives(), 2);
    EXPECT_EQ(raised, (std::vector<int>{4, 3, 2, 1, 0, -1, 2}));
    (void)lives.LivesChanged.Unsubscribe(id);
}

TEST_F(CasualSystemsTest, CoinsRaiseTheirUpdateWithTheNewCount) {
    CurrencySystem& coins = *CurrencySystem::Instance.Get();
    std::vector<int> raised;
    (void)coins.OnCoinsUpdated.Subscribe([&](int n) { raised.push_back(n); });
    coins.AddCoins(20);
    coins.AddCoins(-5);
    EXPECT_EQ(coins.CoinsCount(), 15);
    EXPECT_EQ(raised, (std::vector<int>{20, 15}));
}

// Each value against its best: only a rise above the best moves the best and sets the flag;
// Reset zeroes the values and flags and keeps the bests.
TEST_F(CasualSystemsTest, RecordsFollowOnlyValuesAboveTheirBest) {
    ScoreSystem& s = *ScoreSystem::Instance.Get();
    struct Row {
        const char* name;
        std::function<void(float)> set;
        std::function<float()> best;
        std::function<bool()> record;
    };
    auto ints = [](ScoreSystem::Int& v, ScoreSystem::Int& b, ScoreSystem::Bool& r) {
        return Row{v.Name().c_str(), [&v](float x) { v = int(x); }, [&b] { return float(b.Value()); }, [&r] { return r.Value(); }};
    };
    std::vector<Row> rows = {
        ints(s.Score, s.BestScore, s.Score_RecordBroken),
        ints(s.CubesMerged, s.BestCubesMerged, s.CubesMerged_RecordBroken),
        ints(s.HighestCube, s.BestHighestCube, s.HighestCube_RecordBroken),
        Row{"score.time_played.curr", [&s](float x) { s.TimePlayed = x; }, [&s] { return s.BestTimePlayed.Value(); },
            [&s] { return s.TimePlayed_RecordBroken.Value(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.set(10);
        EXPECT_EQ(row.best(), 10);
        EXPECT_TRUE(row.record());
        s.ResetRecordsBroken();
        s.Reset();        // the value goes to 0: below the best, nothing moves
        EXPECT_EQ(row.best(), 10);
        EXPECT_FALSE(row.record());
        row.set(10);      // equal to the best: no record
        EXPECT_EQ(row.best(), 10);
        EXPECT_FALSE(row.record());
        row.set(4);
        EXPECT_FALSE(row.record());
        row.set(12);
        EXPECT_EQ(row.best(), 12);
        EXPECT_TRUE(row.record());
    }
    // The float value compares as a float: a rise of a quarter counts.
    s.TimePlayed = 12.25f;
    EXPECT_FLOAT_EQ(s.BestTimePlayed.Value(), 12.25f);
    s.Reset();
    EXPECT_EQ(s.Score.Value(), 0);
    EXPECT_FLOAT_EQ(s.TimePlayed.Value(), 0.0f);
    EXPECT_FALSE(s.Score_RecordBroken.Value());
    EXPECT_EQ(s.BestScore.Value(), 12);
}

// The values live in the prefs store on disk under their keys and come back in the next run; a
// value not yet set starts from its initial value.
TEST_F(CasualSystemsTest, CoinsLivesAndBestsAreKeptForTheNextRun) {
    CurrencySystem::Instance->AddCoins(35);
    LivesSystem::Instance->LoseOneLife();
    ScoreSystem::Instance->Score = 7;
    ScoreSystem::Instance->TimePlayed = 3.5f;
    Stop();
    ASSERT_TRUE(engine::PrefsStore::Main().Open(dir_.Path() / "prefs").persistent);
    EXPECT_EQ(engine::PrefsStore::Main().GetInt("currency.coins"), 35);
    EXPECT_EQ(engine::PrefsStore::Main().GetInt("lives.count"), 4);
    EXPECT_EQ(engine::PrefsStore::Main().GetInt("score.best"), 7);
    EXPECT_EQ(engine::PrefsStore::Main().GetInt("score.record"), 1);
    EXPECT_FLOAT_EQ(engine::PrefsStore::Main().GetFloat("score.time_played.best").value_or(-1), 3.5f);
    EXPECT_FALSE(engine::PrefsStore::Main().HasKey("score.cubes_merged.best"));
    engine::PrefsStore::Main().Close();
    Start();
    EXPECT_EQ(CurrencySystem::Instance->CoinsCount(), 35);
    EXPECT_EQ(LivesSystem::Instance->Lives(), 4);
    EXPECT_EQ(ScoreSystem::Instance->BestScore.Value(), 7);
    EXPECT_EQ(ScoreSystem::Instance->BestCubesMerged.Value(), 0);
}

// Values an earlier build kept under "game." + key are found by the first read after the update,
// moved to their keys and the old entries dropped; a key that already holds a value keeps it.
TEST_F(CasualSystemsTest, ValuesUnderTheOldKeysMoveToTheirKeysOnce) {
    Stop();
    engine::PrefsStore& prefs = engine::PrefsStore::Main();
    ASSERT_TRUE(prefs.Open(dir_.Path() / "prefs").persistent);
    (void)prefs.DeleteAll();
    prefs.SetInt("game.currency.coins", 40);
    prefs.SetInt("game.lives.count", 2);
    prefs.SetInt("lives.count", 3);  // already moved by an earlier run: newer than the old entry
    prefs.SetInt("game.score.best", 9);
    prefs.SetFloat("game.score.time_played.best", 1.5f);
    ASSERT_TRUE(prefs.Save().ok);
    prefs.Close();
    Start();
    EXPECT_EQ(CurrencySystem::Instance->CoinsCount(), 40);
    EXPECT_EQ(LivesSystem::Instance->Lives(), 3);
    EXPECT_EQ(ScoreSystem::Instance->BestScore.Value(), 9);
    EXPECT_FLOAT_EQ(ScoreSystem::Instance->BestTimePlayed.Value(), 1.5f);
    EXPECT_EQ(ScoreSystem::Instance->BestHighestCube.Value(), 0) << "nothing stored: the initial value";
    CurrencySystem::Instance->AddCoins(1);
    Stop();
    ASSERT_TRUE(prefs.Open(dir_.Path() / "prefs").persistent);
    for (const char* old : {"game.currency.coins", "game.lives.count", "game.score.best", "game.score.time_played.best"})
        EXPECT_FALSE(prefs.HasKey(old)) << old;
    EXPECT_EQ(prefs.GetInt("currency.coins"), 41);
    EXPECT_EQ(prefs.GetInt("lives.count"), 3);
    EXPECT_EQ(prefs.GetInt("score.best"), 9);
    EXPECT_FLOAT_EQ(prefs.GetFloat("score.time_played.best").value_or(-1), 1.5f);
    // An old entry written again later (an older build run once more) never beats the key.
    prefs.SetInt("game.currency.coins", 5);
    ASSERT_TRUE(prefs.Save().ok);
    prefs.Close();
    Start();
    EXPECT_EQ(CurrencySystem::Instance->CoinsCount(), 41);
}

// The demonstration game's start: the level's star steps, then the level reported ready with no
// ads; the continue of its win window goes through the same load.
TEST_F(CasualSystemsTest, TheGameStartsItsLevelWithStarStepsAndReportsItReady) {
    ClickMeGame& game = *ClickMeGame::Instance.Get();
    EXPECT_TRUE(game.Started().IsCompleted());
    EXPECT_EQ(Solvane::StarsSystem::Instance->ProgressStepsToStars, (std::vector<float>{5, 11, 18}));
    EXPECT_EQ(Calls("Level_Ready(false)"), 1u);
    engine::Task<void> next = game.ContinueInWinScreen();
    EXPECT_TRUE(next.IsCompleted());
    EXPECT_EQ(Calls("Level_Ready(false)"), 2u);
}

// A game system of a test: counts its creation hook and its win hook.
class ProbeGame : public GameSystem<ProbeGame> {
public:
    static inline int awakened = 0;
    int won = 0;

protected:
    void AwakeInit() override { ++awakened; }
    void Virtual_PlayerWon() override { ++won; }
};

TEST_F(CasualSystemsTest, TheGameBaseRunsItsHooksOnlyForTheOneInstance) {
    ProbeGame::awakened = 0;
    ProbeGame& first = engine::SceneObject::Create("Probe").AddComponent<ProbeGame>();
    engine::SceneObject& second = engine::SceneObject::Create("Probe2");
    (void)second.AddComponent<ProbeGame>();
    Step();
    EXPECT_EQ(ProbeGame::awakened, 1);  // the duplicate was destroyed before its hook
    EXPECT_EQ(ProbeGame::Instance.Get(), &first);
    EXPECT_TRUE(first.Base_PlayerWon().IsCompleted());
    EXPECT_EQ(first.won, 1);
    EXPECT_TRUE(first.Base_PlayerLost().IsCompleted());
    first.Base_LevelReadyToPlay();
    EXPECT_EQ(Calls("Level_Ready(false)"), 2u);  // the demonstration's start, then this one
}

TEST_F(CasualSystemsTest, ACubeMovesOffAlongXAtTwoUnitsASecond) {
    engine::SceneObject& cube = engine::SceneObject::Create("Cube");
    cube.AddComponent<Cube>();
    Step(61);  // the start frame, then 60 frames of motion
    EXPECT_NEAR(cube.GetTransform().LocalPosition().x, 2.0f, 0.05f);
    EXPECT_EQ(cube.GetTransform().LocalPosition().y, 0.0f);
}

} // namespace
} // namespace casualtest
