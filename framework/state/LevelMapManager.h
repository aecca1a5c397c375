// LevelMapManager.h: which level each level slot plays, and the active level.
//
// A map is a list of level sets, each a list of slots; a slot holds one level name or
// alternatives separated by "|". Maps ship in "level_sets.<platform>" (the first member is the
// fallback). The map in use is saved as "curr_level_sets"; a slot is fixed ("collapsed") the
// first time it is played, and every collapse saves the map.
// Load order: the saved map (of the configured name), the legacy "curr_levels", the shipped map
// of the configured name, then the shipped first map. Sound forms kept here: a torn saved file,
// or a map without a level (no sets, or only empty ones), reads as absent (the shipped map
// follows, then the first shipped map); a fallback map is saved under its own name, so a
// later update that adds the configured map still loads it; a stored active set or slot outside
// the map is clamped and reported. A map name with "MAB_", or any slot with alternatives, starts
// the level bandit (LevelBandit.h) at load; it places slots on their first collapse.
// GetLevelData gives the active level's facts that level events carry. Main thread.
#pragma once

#include "engine/core/Event.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Zantic::Zanlib {

// ---- Records ------------------------------------------------------------------------------

struct LevelSetID {
    int Num = 0;                          // position in the map, from 1
    std::string Name;                     // the set's name
    std::optional<std::string> Subtitle;  // or none
};

struct SerializedLevelInfo {
    std::string name;                     // a level name, or alternatives with "|"
    int ver = 0;                          // 0
    std::optional<std::string> type;      // none; "MAB" once the bandit placed it
    std::optional<std::string> desc;      // how the bandit chose it
    bool collapsed = false;               // fixed for good
};

struct ActualLevels {
    std::string level_map_name;           // the set's name
    std::optional<std::string> subtitle;  // or none
    std::optional<int> ver;               // none
    std::optional<std::string> type;      // none
    std::optional<std::string> desc;      // none
    std::vector<SerializedLevelInfo> levels; // slots in order
    int Count() const { return static_cast<int>(levels.size()); }
};

struct ActualLevelSets {
    std::string level_map_name;            // the map's name
    std::vector<ActualLevels> sets;        // in map order
    std::vector<LevelSetID> alllevelSetIDs;// rebuilt from sets
    void UpdateFromSets();
    int AllLevelsCount() const;
    // The set at lsid.Num, or null.
    ActualLevels* Get(const LevelSetID& lsid);
    nlohmann::ordered_json ToJson() const;
    static ActualLevelSets FromJson(const nlohmann::ordered_json& j);
};

nlohmann::ordered_json ActualLevelsToJson(const ActualLevels& l);
ActualLevels ActualLevelsFromJson(const nlohmann::ordered_json& j);

struct LevelID {
    int NumInLevelSet = 0;   // slot within its set, from 1
    int NumFlat = 0;         // slot over all sets, from 1
    LevelSetID LevelSetID_;  // the set
};

enum class MABMode { None = 0, Full = 1, Sort = 2, Variants = 3 };

// The active level's facts, built afresh on every request (level events and ad calls carry them).
struct LevelData {
    int LevelNumFlat = 0;                  // InfraState.ActiveLevelNumFlat
    int LevelSetNum = 0;                   // InfraState.ActiveLevelSetNum
    int LevelSetLevelNum = 0;              // InfraState.ActiveLevelSetLevelNum
    std::optional<std::string> LevelName;  // the active slot's stored name, left unfixed
    std::optional<std::string> AllLevels;  // stored names of slots 1..LevelSetLevelNum, "|"-joined
    int MaxLevels = 0;                     // slots over all sets
    int WinCount = 0;                      // InfraState.WinLevelCount
    int SkipCount = 0;                     // InfraState.SkipLevelCount
    nlohmann::ordered_json Meta;           // {type, desc, ver} of the active slot, {err}, or null
};

class InfraState;
class LevelBandit;
struct LevelBanditKeys;

// ---- LevelMapManager ----------------------------------------------------------------------

class LevelMapManager {
public:
    static LevelMapManager* Instance;

    explicit LevelMapManager(std::map<std::string, std::vector<std::string>> staticLevelMaps = {});
    ~LevelMapManager();

    // Loads the map named by `levelMap` (the configuration's level_map when none) and follows
    // the active level. A second call throws "Cannot load levels more than once".
    void AwakeInit(std::optional<std::string> levelMap = std::nullopt);

    std::optional<std::string> PeekLevelNameBy1BasedLevelNum(int n, const LevelSetID& set);
    std::optional<std::string> GetAndCollapseLevelNameBy1BasedLevelNum(int n, const LevelSetID& set);
    std::pair<int, int> Get1BasedLevelNumByLevelName(const std::string& levelName) const;
    std::set<std::string> GetAllLevelNames() const;
    int GetNumLevelsInSet(const LevelSetID& set) const;
    std::optional<LevelSetID> TryGetLevelSetByNum(int num) const;
    int TotalNumLevels() const;
    int NumLevelSets() const;
    bool HasLevelSets() const { return NumLevelSets() > 1; }
    const std::vector<LevelSetID>& AllLevelSetIDs() const { return currLevels_->alllevelSetIDs; }
    std::string FirstLevelSet() const;
    // Slot number plus the slot counts of the sets before.
    int GetFlatLevelNum(int levelSetLevelNum, int levelSetNum) const;
    // Recomputes the active slot from InfraState's set and slot numbers.
    void UpdateLevelID();
    std::optional<std::string> PeekActiveLevelName();
    std::optional<std::string> GetAndCollapseActiveLevelName();
    // The active level's facts (numbers 0 without the framework state).
    LevelData GetLevelData();
    // Stored names of slots 1..ActiveLevelSetLevelNum of the active set joined with "|" (a slot
    // beyond the set adds ""); none when the map has no slot or the slot number is below 1.
    std::optional<std::string> GetAllLevels();
    // {type, desc, ver} of the active slot; {err: "invalid level num"} for a slot outside the
    // active set; null when no map is loaded.
    nlohmann::ordered_json GetLevelMeta();

    LevelID ActiveLevelID;          // the active slot
    LevelSetID ActiveLevelSetID;    // the active set
    MABMode mab_mode = MABMode::None;
    bool mab_active = false;        // some slot is chosen by the bandit
    int mab_default_levels = 0;     // slots kept as shipped under the bandit
    const std::string& LevelMapName() const { return level_map_name_; }
    const ActualLevelSets* CurrLevels() const { return currLevels_ ? &*currLevels_ : nullptr; }
    // The level bandit, or null while it does not run.
    LevelBandit* Bandit() const { return bandit_.get(); }
    // The bandit's keys; none: read from the configuration at load (tests set them).
    std::shared_ptr<LevelBanditKeys> banditKeys;

private:
    [[nodiscard]] bool TryLoadLevelsFromDisk();
    [[nodiscard]] bool LiveLevels_LoadFromResources(bool takeFirst);
    void ApplyLevels(ActualLevelSets levels);
    void SaveLevelsToDisk();
    std::string ResolveVariants(int n, ActualLevels& set, const std::string& variants);

    std::string level_map_name_;                                   // configured name without "MAB_"
    std::optional<ActualLevelSets> currLevels_;                    // the loaded map
    std::map<std::string, std::vector<std::string>> staticLevelMaps_; // the game's table, held
    std::unique_ptr<LevelBandit> bandit_;                          // while mab_active
    InfraState* subscribedInfra_ = nullptr;                        // whose level numbers are followed
    engine::EventId setNumSub_ = 0, slotNumSub_ = 0;               // those subscriptions
};

} // namespace Zantic::Zanlib
