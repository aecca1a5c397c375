// CasualSystems.h: the template layer's currency, lives and score systems, and the systems that
// have no behaviour of their own yet. Each is a scene singleton; their values are persisted
// state properties (kept on quit) stored under exactly the keys below (a value an earlier build
// kept under "game." + key is moved to its key at the first read):
//
//   CurrencySystem  coins "currency.coins" (0)
//   LivesSystem     lives "lives.count" (5); no lower bound: losing a life at 0 gives -1
//   ScoreSystem     four values, each with its best and its record flag:
//                   "score.curr" / ".best" / ".record"                          int
//                   "score.cubes_merged.curr" / ".best" / ".record"             int
//                   "score.highest_cube.curr" / ".best" / ".record"             int
//                   "score.time_played.curr" / ".best" / ".record"              float
//                   From its start, a value that rises above its best becomes the best and sets
//                   the record flag; an equal or lower value changes nothing. Reset() zeroes the
//                   four values and the flags, never the bests.
// Main thread.
#pragma once

#include "framework/base/Singleton.h"
#include "framework/state/StateProperty.h"

#include "engine/core/Event.h"

#include <vector>

namespace Solvane::Casual {

class CurrencySystem : public Zantic::Zanlib::Singleton<CurrencySystem> {
public:
    CurrencySystem();
    int CoinsCount() const { return coins_.Value(); }
    // coins += n, then OnCoinsUpdated(coins).
    void AddCoins(int n);
    engine::Event<int> OnCoinsUpdated;  // the new coin count

private:
    Zantic::Zanlib::IntStateProperty coins_;  // "currency.coins"
};

class LivesSystem : public Zantic::Zanlib::Singleton<LivesSystem> {
public:
    LivesSystem();
    int Lives() const { return lives_.Value(); }
    void AddLives(int n);
    // lives -= 1, below 0 as well.
    void LoseOneLife();
    engine::Event<int> LivesChanged;  // after every change of the lives, with the new count

protected:
    void SingletonAwake() override;
    void OnDestroy() override;

private:
    Zantic::Zanlib::IntStateProperty lives_;  // "lives.count"
    engine::EventId sub_ = 0;                 // the lives' change subscription
};

class ScoreSystem : public Zantic::Zanlib::Singleton<ScoreSystem> {
public:
    using Int = Zantic::Zanlib::IntStateProperty;
    using Float = Zantic::Zanlib::FloatStateProperty;
    using Bool = Zantic::Zanlib::BoolStateProperty;

    ScoreSystem();
    Int Score, BestScore;                      // "score.curr", "score.best"
    Bool Score_RecordBroken;                   // "score.record"
    Int CubesMerged, BestCubesMerged;          // "score.cubes_merged.curr", ".best"
    Bool CubesMerged_RecordBroken;             // "score.cubes_merged.record"
    Int HighestCube, BestHighestCube;          // "score.highest_cube.curr", ".best"
    Bool HighestCube_RecordBroken;             // "score.highest_cube.record"
    Float TimePlayed, BestTimePlayed;          // "score.time_played.curr", ".best"
    Bool TimePlayed_RecordBroken;              // "score.time_played.record"

    // The four values := 0, then ResetRecordsBroken().
    void Reset();
    // The four record flags := false.
    void ResetRecordsBroken();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::vector<std::function<void()>> unlink_;  // ends each record link
};

// ---- Systems with no behaviour of their own (places for a game to grow) ----
class CollectiblesSystem : public Zantic::Zanlib::Singleton<CollectiblesSystem> {};
class DailyGiftsSystem : public Zantic::Zanlib::Singleton<DailyGiftsSystem> {};
class DailyQuestsSystem : public Zantic::Zanlib::Singleton<DailyQuestsSystem> {};
class PowerupsSystem : public Zantic::Zanlib::Singleton<PowerupsSystem> {};
class PrizeBoardSystem : public Zantic::Zanlib::Singleton<PrizeBoardSystem> {};
class SpecialEventsSystem : public Zantic::Zanlib::Singleton<SpecialEventsSystem> {};
class WheelOfFortuneSystem : public Zantic::Zanlib::Singleton<WheelOfFortuneSystem> {};

} // namespace Solvane::Casual
