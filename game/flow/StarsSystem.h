// StarsSystem.h: the stars of the levels: lit in the level in play, stored per level when won,
// and summed into the persisted star total.
//
// A level's stored stars read -1 while it is locked and 0..3 once playable; the first level of
// every set reads at least 0. A win stores the lit count only when it beats the stored one, and
// adds the gain to the total ("total_stars_collected2", persisted on quit). SolvaneStarsSystem
// keeps the per-level values in the prefs store under "stars.<set>.level_<n>" ("Level<n>" for a
// set without a name). One per game scene (Singleton); the star pieces report through GameView.
#pragma once

#include "framework/base/Singleton.h"
#include "framework/state/LevelMapManager.h"
#include "framework/state/StateProperty.h"

#include "engine/core/Event.h"

#include <vector>

namespace Solvane {

class StarsSystem : public Zantic::Zanlib::Singleton<StarsSystem> {
public:
    StarsSystem();

    int CurrStarsInLevel = 0;        // stars lit in the current level
    int CurrNewStarsInLevel = 0;     // gained by the last save (lit minus stored; may be <= 0)
    int MaxStarsInLevel = 0;         // progress steps (template use)
    std::vector<float> ProgressStepsToStars;  // progress thresholds (template use)
    float CurrProgressToStars = 0;
    float MaxProgressToStars = 0;

    engine::Event<int> OnCurrStarsInLevelChanged;
    engine::Event<float> OnCurrProgressToStarsChanged;
    engine::Event<int> OnTotalStarsCollectedChanged;

    int TotalStarsCollected() const { return totalStarsCollected_.Value(); }
    // Stored stars of a level (-1 locked).
    virtual int GetLevelStars(int level, const Zantic::Zanlib::LevelSetID& levelSet) const;
    virtual void SetLevelStars(int level, const Zantic::Zanlib::LevelSetID& levelSet, int stars);

    // Level close: nothing lit.
    void Clear();
    void StarCollected();
    void StarLost();
    // Template progress towards the next star.
    void ProgressMade(float progress);
    // At a win: stores the lit count for the active level when it beats the stored one.
    void SaveLevelStars();
    // Adds to the total (the win screen's doubled stars).
    void GrantBonusStars(int stars);

protected:
    void SingletonAwake() override;
    void OnDestroy() override;

private:
    Zantic::Zanlib::IntStateProperty totalStarsCollected_;  // "total_stars_collected2"
};

class SolvaneStarsSystem : public StarsSystem {
public:
    // The prefs key of a level's stars.
    static std::string LevelKey(int level, const Zantic::Zanlib::LevelSetID& levelSet);
    int GetLevelStars(int level, const Zantic::Zanlib::LevelSetID& levelSet) const override;
    void SetLevelStars(int level, const Zantic::Zanlib::LevelSetID& levelSet, int stars) override;
    // The registered star system as this class, or null.
    static SolvaneStarsSystem* Get();
};

} // namespace Solvane
