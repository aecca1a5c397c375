#include "game/casual/CasualSystems.h"
#include "game/casual/GameSystem.h"

#include "game/flow/StarsSystem.h"

#include "framework/boot/GameCentral.h"

namespace Solvane::Casual {

using Zantic::Zanlib::PersistTiming;

namespace {

template <typename T> std::function<T()> Zero() {
    return [] { return T{}; };
}

// Best and record follow the value from now on: a value above the best becomes the best and sets
// the record flag. Returns what ends the link.
template <typename P>
std::function<void()> LinkRecord(P& value, P& best, Zantic::Zanlib::BoolStateProperty& record) {
    using V = typename P::ValueType;
    const engine::EventId id = value.OnChange.Subscribe([&best, &record](V, V now) {
        if (now > best.Value()) {
            best.SetValue(now);
            record.SetValue(true);
        }
    });
    return [&value, id] { (void)value.OnChange.Unsubscribe(id); };
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Game system and the demonstration game
// ---------------------------------------------------------------------------------------------

void ReportLevelReady() {
    if (Zantic::Zanlib::GameCentral* hub = Zantic::Zanlib::GameCentral::Get()) hub->Level_Ready(false);
}

engine::Task<void> ClickMeGame::StartInit() {
    co_await GameSystem<ClickMeGame>::StartInit();
    co_await LoadNextLevel();
}

engine::Task<void> ClickMeGame::LoadNextLevel() {
    if (StarsSystem* stars = StarsSystem::Instance.Get()) stars->ProgressStepsToStars = {5, 11, 18};
    Base_LevelReadyToPlay();
    return engine::Task<void>::FromResult();
}

void ClickMeGame::ClickMe() {
    CurrCoinsReward = 20;
    engine::Task<void> won = Base_PlayerWon();
    (void)won;
}

void ClickMeGame::DontClickMe() {
    engine::Task<void> lost = Base_PlayerLost();
    (void)lost;
}

engine::Task<void> ClickMeGame::ContinueInWinScreen() {
    engine::Ref<ClickMeGame> self(this);
    co_await Base_BeforeLoadNextLevel();
    if (!self) co_return;
    co_await self->LoadNextLevel();
    if (!self) co_return;
    co_await self->Base_AfterLoadNextLevel();
}

void ClickMeGame::RestartInLoseScreen() {
    if (LivesSystem* lives = LivesSystem::Instance.Get()) lives->LoseOneLife();
}

// ---------------------------------------------------------------------------------------------
// Currency and lives
// ---------------------------------------------------------------------------------------------

CurrencySystem::CurrencySystem() : coins_(nullptr, "currency.coins", Zero<int32_t>(), PersistTiming::OnQuit) {}

void CurrencySystem::AddCoins(int n) {
    coins_.Add(n);
    if (!OnCoinsUpdated.Empty()) OnCoinsUpdated.Invoke(coins_.Value());
}

LivesSystem::LivesSystem() : lives_(nullptr, "lives.count", [] { return 5; }, PersistTiming::OnQuit) {}

void LivesSystem::SingletonAwake() {
    sub_ = lives_.OnChange.Subscribe([this](int32_t, int32_t now) { LivesChanged.Invoke(now); });
}

void LivesSystem::OnDestroy() { (void)lives_.OnChange.Unsubscribe(sub_); }

void LivesSystem::AddLives(int n) { lives_.Add(n); }

void LivesSystem::LoseOneLife() { lives_.Add(-1); }

// ---------------------------------------------------------------------------------------------
// Score records
// ---------------------------------------------------------------------------------------------

ScoreSystem::ScoreSystem()
    : Score(nullptr, "score.curr", Zero<int32_t>(), PersistTiming::OnQuit),
      BestScore(nullptr, "score.best", Zero<int32_t>(), PersistTiming::OnQuit),
      Score_RecordBroken(nullptr, "score.record", Zero<bool>(), PersistTiming::OnQuit),
      CubesMerged(nullptr, "score.cubes_merged.curr", Zero<int32_t>(), PersistTiming::OnQuit),
      BestCubesMerged(nullptr, "score.cubes_merged.best", Zero<int32_t>(), PersistTiming::OnQuit),
      CubesMerged_RecordBroken(nullptr, "score.cubes_merged.record", Zero<bool>(), PersistTiming::OnQuit),
      HighestCube(nullptr, "score.highest_cube.curr", Zero<int32_t>(), PersistTiming::OnQuit),
      BestHighestCube(nullptr, "score.highest_cube.best", Zero<int32_t>(), PersistTiming::OnQuit),
      HighestCube_RecordBroken(nullptr, "score.highest_cube.record", Zero<bool>(), PersistTiming::OnQuit),
      TimePlayed(nullptr, "score.time_played.curr", Zero<float>(), PersistTiming::OnQuit),
      BestTimePlayed(nullptr, "score.time_played.best", Zero<float>(), PersistTiming::OnQuit),
      TimePlayed_RecordBroken(nullptr, "score.time_played.record", Zero<bool>(), PersistTiming::OnQuit) {}

void ScoreSystem::Start() {
    unlink_.push_back(LinkRecord(Score, BestScore, Score_RecordBroken));
    unlink_.push_back(LinkRecord(CubesMerged, BestCubesMerged, CubesMerged_RecordBroken));
    unlink_.push_back(LinkRecord(HighestCube, BestHighestCube, HighestCube_RecordBroken));
    unlink_.push_back(LinkRecord(TimePlayed, BestTimePlayed, TimePlayed_RecordBroken));
}

void ScoreSystem::OnDestroy() {
    for (auto& end : unlink_) end();
    unlink_.clear();
}

void ScoreSystem::Reset() {
    Score = 0;
    HighestCube = 0;
    CubesMerged = 0;
    TimePlayed = 0.0f;
    ResetRecordsBroken();
}

void ScoreSystem::ResetRecordsBroken() {
    Score_RecordBroken = false;
    CubesMerged_RecordBroken = false;
    HighestCube_RecordBroken = false;
    TimePlayed_RecordBroken = false;
}

} // namespace Solvane::Casual
