/*
 * Keeps the demonstration's coins, lives and scores as stored values and drives its small game
 * from start through win, loss and restart. Values are built through one helper that also carries
 * over entries under older keys. Changes flow outward through events: lives are forwarded to
 * listeners, and each score value pushes its best and record flag while linked. Links and
 * subscriptions hold references into their system, so they are made at start-up and ended on
 * destruction. The game looks up the other systems at each use and skips those that are absent.
 */
#include "game/casual/CasualSystems.h"
#include "game/casual/GameSystem.h"

#include "game/flow/StarsSystem.h"

#include "framework/boot/GameCentral.h"
#include "framework/state/StateValue.h"
#include "framework/state/ZanticPrefs.h"

#include "engine/platform/PrefsStore.h"

#include <string>

namespace Solvane::Casual {

using Zantic::Zanlib::PersistTiming;

namespace {

// Earlier builds kept each value under "game." + its key. The first read of a run finds a value
// left there, moves it to the key (unless the key already holds a newer one) and drops the old
// entry, so an update loses nothing and moves nothing twice; then `initial` stands for a value
// never stored.
template <typename T> std::function<T()> MovedFromOldKey(const char* key, std::function<T()> initial) {
    // Only the pointer `key` is captured, so the text must outlive the property; the callers pass
    // string literals.
    return [key, initial = std::move(initial)] {
        using Traits = Zantic::Zanlib::StateTypeTraits<T>;
        using Zantic::Zanlib::ZanticPrefs;
        // The store's HasKey and DeleteKey take the type's prefix in front of the name, while
        // Traits::Get and Set take the bare name. For "score.curr" the old entry is therefore
        // prefix + "game.score.curr".
        const std::string prefix = Traits::Prefix, oldKey = std::string("game.") + key;
        if (ZanticPrefs::HasKey(prefix + oldKey)) {
            if (!ZanticPrefs::HasKey(prefix + key)) Traits::Set(key, Traits::Get(oldKey, T{}));
            // Deleted only after the copy above, and also when the newer key won, so the next run
            // finds nothing to move.
            ZanticPrefs::Store().DeleteKey(prefix + oldKey);
        }
        // Returned even after a move: the moved value travels through the store, not through this
        // result.
        return initial();
    };
}

template <typename T> std::function<T()> Zero() {
    return [] { return T{}; };
}

// A value kept on quit under exactly `key`.
template <typename P> P Kept(const char* key, std::function<typename P::ValueType()> initial) {
    return P(nullptr, key, MovedFromOldKey<typename P::ValueType>(key, std::move(initial)), PersistTiming::OnQuit, {},
             std::string(key));
}

// Best and record follow the value from now on: a value above the best becomes the best and sets
// the record flag. Returns what ends the link.
template <typename P>
std::function<void()> LinkRecord(P& value, P& best, Zantic::Zanlib::BoolStateProperty& record) {
    using V = typename P::ValueType;
    // The comparison is strict: with a best of 10, a change to 12 makes the best 12 and sets the
    // flag, and a change to 12 or less after that does nothing. The best is written before the
    // flag, so whoever reacts to the flag already reads the new best. All three properties are
    // held by reference and must outlive the subscription.
    const engine::EventId id = value.OnChange.Subscribe([&best, &record](V, V now) {
        if (now > best.Value()) {
            best.SetValue(now);
            record.SetValue(true);
        }
    });
    // Refers to `value` itself, so it has to be called while that property still exists.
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
    // The steps are set before the level is reported ready, so a listener to that report finds
    // this level's steps.
    if (StarsSystem* stars = StarsSystem::Instance.Get()) stars->ProgressStepsToStars = {5, 11, 18};
    Base_LevelReadyToPlay();
    return engine::Task<void>::FromResult();
}

void ClickMeGame::ClickMe() {
    // Set ahead of the win step so that code run by it reads this win's reward.
    CurrCoinsReward = 20;
    engine::Task<void> won = Base_PlayerWon();
    (void)won;
}

void ClickMeGame::DontClickMe() {
    engine::Task<void> lost = Base_PlayerLost();
    (void)lost;
}

engine::Task<void> ClickMeGame::ContinueInWinScreen() {
    // The object may be destroyed while a step is awaited. The reference is tested after each
    // wait, before any further member call, and the sequence ends quietly if the object is gone.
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

CurrencySystem::CurrencySystem() : coins_(Kept<Zantic::Zanlib::IntStateProperty>("currency.coins", Zero<int32_t>())) {}

void CurrencySystem::AddCoins(int n) {
    // The event carries the count after the addition. It fires for any `n`, including zero and
    // negative amounts, as long as someone listens.
    coins_.Add(n);
    if (!OnCoinsUpdated.Empty()) OnCoinsUpdated.Invoke(coins_.Value());
}

LivesSystem::LivesSystem() : lives_(Kept<Zantic::Zanlib::IntStateProperty>("lives.count", [] { return 5; })) {}

void LivesSystem::SingletonAwake() {
    // AddLives and LoseOneLife both change `lives_` alone, so this one subscription announces
    // either. It captures `this`, hence the matching removal in OnDestroy.
    sub_ = lives_.OnChange.Subscribe([this](int32_t, int32_t now) { LivesChanged.Invoke(now); });
}

void LivesSystem::OnDestroy() { (void)lives_.OnChange.Unsubscribe(sub_); }

void LivesSystem::AddLives(int n) { lives_.Add(n); }

void LivesSystem::LoseOneLife() { lives_.Add(-1); }

// ---------------------------------------------------------------------------------------------
// Score records
// ---------------------------------------------------------------------------------------------

ScoreSystem::ScoreSystem()
    : Score(Kept<Int>("score.curr", Zero<int32_t>())),
      BestScore(Kept<Int>("score.best", Zero<int32_t>())),
      Score_RecordBroken(Kept<Bool>("score.record", Zero<bool>())),
      CubesMerged(Kept<Int>("score.cubes_merged.curr", Zero<int32_t>())),
      BestCubesMerged(Kept<Int>("score.cubes_merged.best", Zero<int32_t>())),
      CubesMerged_RecordBroken(Kept<Bool>("score.cubes_merged.record", Zero<bool>())),
      HighestCube(Kept<Int>("score.highest_cube.curr", Zero<int32_t>())),
      BestHighestCube(Kept<Int>("score.highest_cube.best", Zero<int32_t>())),
      HighestCube_RecordBroken(Kept<Bool>("score.highest_cube.record", Zero<bool>())),
      TimePlayed(Kept<Float>("score.time_played.curr", Zero<float>())),
      BestTimePlayed(Kept<Float>("score.time_played.best", Zero<float>())),
      TimePlayed_RecordBroken(Kept<Bool>("score.time_played.record", Zero<bool>())) {}

void ScoreSystem::Start() {
    // Nothing is linked before this point, so a value changed earlier does not raise its best.
    unlink_.push_back(LinkRecord(Score, BestScore, Score_RecordBroken));
    unlink_.push_back(LinkRecord(CubesMerged, BestCubesMerged, CubesMerged_RecordBroken));
    unlink_.push_back(LinkRecord(HighestCube, BestHighestCube, HighestCube_RecordBroken));
    unlink_.push_back(LinkRecord(TimePlayed, BestTimePlayed, TimePlayed_RecordBroken));
}

void ScoreSystem::OnDestroy() {
    for (auto& end : unlink_) end();
    // Emptied so that no link is ended twice.
    unlink_.clear();
}

void ScoreSystem::Reset() {
    Score = 0;
    HighestCube = 0;
    CubesMerged = 0;
    TimePlayed = 0.0f;
    // The flags come last, so they end up false whatever the changes above set off.
    ResetRecordsBroken();
}

void ScoreSystem::ResetRecordsBroken() {
    Score_RecordBroken = false;
    CubesMerged_RecordBroken = false;
    HighestCube_RecordBroken = false;
    TimePlayed_RecordBroken = false;
}

} // namespace Solvane::Casual
