// LevelBandit.h: Thompson sampling over levels, slot by slot, for the level map.
//
// Every candidate level draws from Beta(alpha + 1, beta + 1) with the counts of the bandit data
// (Beta(1, 1) without them); the largest draw, compared as a 32-bit float, wins and the earlier
// one on a tie. Full mode (a map name with "MAB_") chooses every slot whose number within its set
// exceeds the map's default count among the set's open slots; alternatives ("a | b") are always
// chosen, with the alternatives' data. A slot is placed once (type "MAB", desc how).
//
// Data: two tables of level name -> counts, per slot number or -1 for the global one, kept as the
// object files "MAB_data" and "MAB_data_vars" and refreshed in the background from
// <bandit host>/<system>/mab/<mab_goal>/data_levels.json and data_variants.json (400 / 403: the
// file does not exist). Sound forms kept here: `mab_goal` must match [A-Za-z0-9_-]+ before it
// becomes a path; counts must be integers in 0..2^31-1; when a choice comes from a later slot the
// two slots swap by that slot's own number, so a duplicate name elsewhere (collapsed or not) is
// never renamed. Main thread; the fetches resume on it and never overlap a choice.
#pragma once

#include "engine/async/Task.h"
#include "framework/state/LevelMapManager.h"
#include "framework/state/Mab.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Zantic::Zanlib {

class ConfigBase;

// Which table a slot reads: only Global changes the look-up (the table under -1).
enum class MabScope { None = 0, Global = 1, Unconditioned = 2, Conditioned = 3 };

// Level (or alternative) name -> counts.
using MabLevelTable = std::map<std::string, AlphaBeta>;
// Slot number (-1: global) -> table.
using MabLevelData = std::map<int, MabLevelTable>;

// The configuration keys and addresses the bandit reads.
struct LevelBanditKeys {
    std::string mab_default_levels;  // "map=count;map=count"
    int32_t mab_lookahead = 0;       // 1 or more: only that many open slots are candidates
    std::string mab_scope;           // "global", "conditioned", anything else
    std::string mab_goal;            // folder of the data files
    std::string dataHost;            // "scheme://host:port" of the bandit data
    std::string systemName;          // the app's system name

    // The keys of a configuration object (empty ones when null), the host from the identity
    // settings ("bandit") and the app's system name.
    static LevelBanditKeys FromConfig(const ConfigBase* conf, std::string systemName);
};

class LevelBandit {
public:
    // Response codes that mean the data file does not exist.
    static inline const std::set<int64_t> expectedCodes{400, 403};

    explicit LevelBandit(LevelBanditKeys keys);

    // Set-up at load: default count of the map, default slots of the first set, stored data,
    // then both fetches started. Returns the default count (0 when the map has no entry).
    int MAB_Init(ActualLevelSets& levels, const std::string& levelMapName, bool fullMode);

    // The slot's stored name when already placed, else MAB_SetLevel.
    std::string MAB_GetAndCollapseLevelName(ActualLevelSets& levels, int n, const LevelSetID& set);
    // Whether the slot's type is "MAB".
    bool MAB_LevelIsResolved(ActualLevelSets& levels, int n, const LevelSetID& set);
    // Places a level in slot n (default, or the Thompson choice among open slots) and returns it.
    std::string MAB_SetLevel(ActualLevelSets& levels, int n, const LevelSetID& set);
    // Picks one of the slot's "|" alternatives and stores it in the slot (not collapsed).
    std::string MAB_ResolveVariants(ActualLevelSets& levels, int n, const LevelSetID& set, const std::string& variants);
    // The Thompson choice among names for slot n: (name, method text). Throws for no names.
    std::pair<std::string, std::string> MAB_ChooseLevel(const std::vector<std::string>& names, int n, bool variants);
    // One arm's draw and its method text ("mab_data", "mab_lvl_no_data", "mab_not_ready").
    std::pair<double, std::string> MAB_GetBetaVal(const std::string& name, int n, bool variants);
    // The table for slot n, or null.
    const MabLevelTable* MAB_GetData(int n, bool variants) const;
    // The set's open (not collapsed) slots in order, as (slot number, name).
    static std::vector<std::pair<int, std::string>> MAB_GetPossibleUnusedLevels(ActualLevelSets& levels, const LevelSetID& set);
    // Fetches one data file into the live table and stores it; never fails to its caller.
    engine::Task<void> MAB_Fetch_All(bool variants);
    // Reads one table {name: {"alpha", "beta"}}; throws on another shape.
    static MabLevelTable MAB_ParseJson(const nlohmann::ordered_json& j);
    // Reads a fetched data file {"global" | slot number: table} into `into`, member by member;
    // throws on another shape (the members before the bad one stay read).
    static void ReadDataFile(const std::string& text, MabLevelData& into);

    // The scope of `mab_scope`.
    MabScope MabHighestScope() const;
    // The data host + "/" + system + "/mab".
    const std::string& MabUrlBase() const { return mab_url_base_; }
    int mab_default_levels = 0;  // slots up to this number keep their shipped level
    // The live tables (levels, alternatives).
    const MabLevelData& LevelsData() const { return tables_->levels; }
    const MabLevelData& VariantsData() const { return tables_->variants; }
    // The fetches MAB_Init started (levels, then alternatives).
    const std::vector<engine::Task<void>>& Fetches() const { return fetches_; }

    // The stored form: {"-1": {name: {"alpha", "beta"}}, "3": {...}}.
    static nlohmann::ordered_json DataToJson(const MabLevelData& data);
    static MabLevelData DataFromJson(const nlohmann::ordered_json& j);

    struct Tables {
        MabLevelData levels;    // level choice
        MabLevelData variants;  // alternative choice
    };

private:
    // The winner's index in `names` and its method text.
    std::pair<size_t, std::string> ChooseIndex(const std::vector<std::string>& names, int n, bool variants);

    LevelBanditKeys keys_;                                        // configuration read at creation
    std::string mab_url_base_;                                    // see MabUrlBase
    std::shared_ptr<Tables> tables_ = std::make_shared<Tables>(); // shared with running fetches
    std::vector<engine::Task<void>> fetches_;                     // started by MAB_Init
};

} // namespace Zantic::Zanlib
