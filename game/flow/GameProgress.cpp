// GameProgress.cpp: level and level-set unlocking, the sandbox unlock and the star counts per set.
#include "game/flow/Game.h"

#include "game/board/Config.h"
#include "game/board/GameState.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/StarsSystem.h"
#include "game/flow/Z.h"

#include "framework/analytics/ZanticAnalytics.h"
#include "framework/state/ZanticPrefs.h"

#include <algorithm>

namespace Solvane {

using Zantic::Zanlib::LevelMapManager;
using Zantic::Zanlib::LevelSetID;
using Zantic::Zanlib::ZanticAnalytics;
using Zantic::Zanlib::ZanticPrefs;

namespace {
// Null while no star system is registered, so the callers in this file test the result before
// using it.
StarsSystem* Stars() { return StarsSystem::Instance.Get(); }
} // namespace

// A level's lock state lives in its star count: a negative count means locked, zero or more means
// unlocked. Raising the count to at least 0 opens a locked level (-1 becomes 0) and keeps earned
// stars (2 stays 2), so unlocking twice does no harm.
void Game::UnlockLevel(int levelNum, const LevelSetID& levelSet) {
    StarsSystem* stars = Stars();
    if (!stars) return;
    stars->SetLevelStars(levelNum, levelSet, std::max(0, stars->GetLevelStars(levelNum, levelSet)));
}

// A custom level has no place in a level set, so finishing one opens nothing.
void Game::UnlockNextLevel() {
    if (isCustomLevel_ || !loader_) return;
    UnlockLevel(loader_->LevelNum() + 1, LevelSet());
}

bool Game::IsLevelUnlocked(int levelNum, const LevelSetID& levelSet) const {
    StarsSystem* stars = Stars();
    return stars && stars->GetLevelStars(levelNum, levelSet) >= 0;
}

bool Game::GetLevelSetWon(const LevelSetID& levelSet) {
    return ZanticPrefs::GetBool("level_set_won." + std::to_string(levelSet.Num), false);
}

void Game::SetLevelSetWon(const LevelSetID& levelSet) {
    ZanticPrefs::SetBool("level_set_won." + std::to_string(levelSet.Num), true);
}

// Set 1 is open without any stored value. Another set reads as locked until UnlockLevelSet has
// stored false for its number.
bool Game::IsLevelSetLocked(const LevelSetID& levelSet) {
    if (levelSet.Num == 1) return false;
    return ZanticPrefs::GetBool("level_set_locked." + std::to_string(levelSet.Num), true);
}

// The analytics event goes out on each call, also when the set was open already.
void Game::UnlockLevelSet(int levelSetNum) {
    ZanticPrefs::SetBool("level_set_locked." + std::to_string(levelSetNum), false);
    ZanticAnalytics::FeatureUnlocked(std::to_string(levelSetNum), "level_set");
}

void Game::UnlockAllLevelSets() {
    if (!LevelMapManager::Instance) return;
    for (const LevelSetID& set : LevelMapManager::Instance->AllLevelSetIDs()) UnlockLevelSet(set.Num);
}

// The sets are opened as well as the levels, because GetNumUnlockedLevelsInLevelSet answers 0 for
// a locked set whatever its levels' star counts are. Level numbers start at 1.
void Game::UnlockAllLevels() {
    UnlockAllLevelSets();
    if (!LevelMapManager::Instance) return;
    for (const LevelSetID& set : LevelMapManager::Instance->AllLevelSetIDs())
        for (int level = 1; level <= LevelMapManager::Instance->GetNumLevelsInSet(set); ++level) UnlockLevel(level, set);
}

// Either the stored flag or enough collected stars opens the sandbox. The star route stores
// nothing, so it is judged anew on each call.
bool Game::SandboxUnlocked() const {
    if (Z::State && Z::State->SandboxUnlocked.Value()) return true;
    StarsSystem* stars = Stars();
    return stars && stars->TotalStarsCollected() >= GameConf().sandbox_stars_to_unlock;
}

void Game::UnlockSandbox() {
    if (Z::State) Z::State->SandboxUnlocked = true;
    ZanticAnalytics::FeatureUnlocked("sandbox", "sandbox");
}

// Star counts of -1, 0 and 3 in an open set give 0 + 1 + 1 = 2 unlocked levels.
int Game::GetNumUnlockedLevelsInLevelSet(const LevelSetID& levelSet) const {
    if (IsLevelSetLocked(levelSet) || !LevelMapManager::Instance || !Stars()) return 0;
    int n = 0;
    for (int level = 1; level <= LevelMapManager::Instance->GetNumLevelsInSet(levelSet); ++level)
        n += Stars()->GetLevelStars(level, levelSet) >= 0;
    return n;
}

// Negative counts are raised to 0 so that a locked level takes nothing off the sum: -1, 0 and 3
// give 3. Unlike the unlocked count, this one ignores whether the set itself is locked.
int Game::GetNumCollectedStarsInLevelSet(const LevelSetID& levelSet) const {
    if (!LevelMapManager::Instance || !Stars()) return 0;
    int n = 0;
    for (int level = 1; level <= LevelMapManager::Instance->GetNumLevelsInSet(levelSet); ++level)
        n += std::max(0, Stars()->GetLevelStars(level, levelSet));
    return n;
}

// Locked levels count too, so this is the most the set can give; it is 0 without a level map.
int Game::GetTotalNumStarsInLevelSet(const LevelSetID& levelSet) const {
    return LevelMapManager::Instance ? LevelMapManager::Instance->GetNumLevelsInSet(levelSet) * GetMaxStarsInLevel() : 0;
}

} // namespace Solvane
