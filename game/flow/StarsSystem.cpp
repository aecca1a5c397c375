/*
 * Counts the stars lit in the level in play and turns a win into stored stars and a larger
 * persisted total. Star pieces reach it through two static GameView callbacks, hooked up when the
 * singleton awakes and emptied when it is destroyed. Each change of the lit count raises an event.
 * Clear zeroes that count, so a win has to be saved before it runs. Per-level storage goes through
 * virtual methods, which the derived class maps to prefs keys.
 */
#include "game/flow/StarsSystem.h"

#include "game/board/GameView.h"

#include "framework/base/DebugX.h"
#include "framework/state/InfraState.h"
#include "framework/state/ZanticPrefs.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace Solvane {

using Zantic::Zanlib::LevelSetID;
using Zantic::Zanlib::ZanticPrefs;

StarsSystem::StarsSystem()
    : totalStarsCollected_(nullptr, "total_stars_collected2", [] { return 0; }, Zantic::Zanlib::PersistTiming::OnQuit) {}

// SaveLevelStars calls both virtuals, so the registered instance has to be a subclass that
// overrides them.
int StarsSystem::GetLevelStars(int, const LevelSetID&) const { throw std::logic_error("StarsSystem::GetLevelStars is not implemented"); }
void StarsSystem::SetLevelStars(int, const LevelSetID&, int) { throw std::logic_error("StarsSystem::SetLevelStars is not implemented"); }

void StarsSystem::SingletonAwake() {
    // The lambdas capture nothing and look the instance up at each call, so a star reported while
    // none is registered is ignored.
    GameView::StarCollected = [] { if (StarsSystem* s = Instance.Get()) s->StarCollected(); };
    GameView::StarLost = [] { if (StarsSystem* s = Instance.Get()) s->StarLost(); };
}

void StarsSystem::OnDestroy() {
    // Only the registered instance unhooks the callbacks; destroying another copy leaves them in
    // place.
    if (Instance.Get() != this) return;
    GameView::StarCollected = nullptr;
    GameView::StarLost = nullptr;
}

void StarsSystem::Clear() {
    CurrStarsInLevel = 0;
    OnCurrStarsInLevelChanged.Invoke(0);
    if (!ProgressStepsToStars.empty()) {
        CurrProgressToStars = 0;
        MaxProgressToStars = *std::max_element(ProgressStepsToStars.begin(), ProgressStepsToStars.end());
        MaxStarsInLevel = static_cast<int>(ProgressStepsToStars.size());
        OnCurrProgressToStarsChanged.Invoke(0);
    }
}

void StarsSystem::StarCollected() {
    ++CurrStarsInLevel;
    OnCurrStarsInLevelChanged.Invoke(CurrStarsInLevel);
}

void StarsSystem::StarLost() {
    --CurrStarsInLevel;
    OnCurrStarsInLevelChanged.Invoke(CurrStarsInLevel);
}

void StarsSystem::ProgressMade(float progress) {
    Zantic::Zanlib::DebugX::Log(fmt::format("Stars progress from ${} plus ${} towards ${}", CurrProgressToStars, progress,
                                            MaxProgressToStars));
    CurrProgressToStars += progress;
    OnCurrProgressToStarsChanged.Invoke(CurrProgressToStars);
    // The lit count doubles as the index of the next threshold: with steps 10, 20, 30 and one star
    // lit, reaching 20 lights the second. The size test stops the index running past the end once
    // all are lit.
    if (CurrStarsInLevel < static_cast<int>(ProgressStepsToStars.size()) &&
        CurrProgressToStars >= ProgressStepsToStars[CurrStarsInLevel])
        StarCollected();
}

void StarsSystem::SaveLevelStars() {
    auto* infra = Zantic::Zanlib::InfraState::Instance;
    auto* map = Zantic::Zanlib::LevelMapManager::Instance;
    if (!infra || !map) return;
    const int level = infra->ActiveLevelSetLevelNum.Value();
    const LevelSetID set = map->ActiveLevelSetID;
    // A locked level's -1 counts as 0 here; otherwise 3 lit stars would add 4 to the total.
    const int stored = std::max(0, GetLevelStars(level, set));
    CurrNewStarsInLevel = CurrStarsInLevel - stored;
    if (CurrNewStarsInLevel <= 0) return;
    totalStarsCollected_.SetValue(totalStarsCollected_.Value() + CurrNewStarsInLevel);
    OnTotalStarsCollectedChanged.Invoke(totalStarsCollected_.Value());
    // Once the lit count is stored, saving the same win again gives a gain of 0, so the total is
    // not raised twice.
    SetLevelStars(level, set, CurrStarsInLevel);
}

void StarsSystem::GrantBonusStars(int stars) {
    totalStarsCollected_.SetValue(totalStarsCollected_.Value() + stars);
    OnTotalStarsCollectedChanged.Invoke(totalStarsCollected_.Value());
}

// Level 5 of a named set with Num 2 gives "stars.2.level_5"; the name itself is only tested for
// being empty. Saved stars are found by this exact text, so changing the format orphans them.
std::string SolvaneStarsSystem::LevelKey(int level, const LevelSetID& levelSet) {
    if (levelSet.Name.empty()) return "Level" + std::to_string(level);
    return "stars." + std::to_string(levelSet.Num) + ".level_" + std::to_string(level);
}

int SolvaneStarsSystem::GetLevelStars(int level, const LevelSetID& levelSet) const {
    // A missing key reads as -1, locked, while level 1 is lifted to 0 so that a set with nothing
    // saved can be started.
    int stars = ZanticPrefs::GetInt(LevelKey(level, levelSet), -1);
    return level == 1 ? std::max(0, stars) : stars;
}

void SolvaneStarsSystem::SetLevelStars(int level, const LevelSetID& levelSet, int stars) {
    ZanticPrefs::SetInt(LevelKey(level, levelSet), stars);
}

SolvaneStarsSystem* SolvaneStarsSystem::Get() { return dynamic_cast<SolvaneStarsSystem*>(Instance.Get()); }

} // namespace Solvane
