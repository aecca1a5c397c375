// LevelBandit.cpp: set-up, placement, Thompson choice, data files and their fetches.
#include "framework/state/LevelBandit.h"

#include "engine/core/JsonInput.h"

#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/HttpRequestException.h"
#include "framework/base/HttpUtils.h"
#include "framework/base/IdentitySettings.h"
#include "framework/state/ConfigBase.h"
#include "framework/state/ConfigEvents.h"
#include "framework/state/StorageUtils.h"

#include <charconv>
#include <stdexcept>

namespace Zantic::Zanlib {

using ojson = nlohmann::ordered_json;

namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<std::string> Split(const std::string& s, char sep) {
    // Empty pieces are kept, so n separators give n + 1 pieces and empty text gives one empty
    // piece. MAB_Init drops these by asking for exactly two parts.
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

// A whole decimal int (sign allowed), or none.
std::optional<int> ParseInt(const std::string& text) {
    int v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    // "12x" stops before the end, an overflowing number sets ec, and from_chars refuses leading
    // blanks and a plus; the one sign it takes is a minus.
    if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
    return v;
}

// The goal enters the fetch address unescaped, so slashes, dots and blanks have to be kept out.
bool IsGoal(const std::string& goal) {
    if (goal.empty()) return false;
    for (char c : goal)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

const char* StorageName(bool variants) { return variants ? "MAB_data_vars" : "MAB_data"; }

// Slot numbers count from 1. With n = 0 the index -1 becomes a huge size_t, and at() throws
// std::out_of_range.
SerializedLevelInfo& Slot(ActualLevels& set, int n) { return set.levels.at(static_cast<size_t>(n - 1)); }

ActualLevels& SetOf(ActualLevelSets& levels, const LevelSetID& id) {
    ActualLevels* s = levels.Get(id);
    if (!s) throw std::out_of_range("level set " + std::to_string(id.Num) + " is not in the map");
    return *s;
}

} // namespace

// ---- Keys ---------------------------------------------------------------------------------

LevelBanditKeys LevelBanditKeys::FromConfig(const ConfigBase* conf, std::string systemName) {
    LevelBanditKeys k;
    if (conf) {
        k.mab_default_levels = conf->mab_default_levels.value_or("");
        k.mab_lookahead = conf->mab_lookahead;
        k.mab_scope = conf->mab_scope.value_or("");
        k.mab_goal = conf->mab_goal.value_or("");
    }
    k.dataHost = IdentitySettings::Host("bandit");
    k.systemName = std::move(systemName);
    return k;
}

LevelBandit::LevelBandit(LevelBanditKeys keys) : keys_(std::move(keys)) {
    mab_url_base_ = keys_.dataHost + "/" + HttpUtils::UrlEscape(keys_.systemName) + "/mab";
}

MabScope LevelBandit::MabHighestScope() const {
    // An unknown or empty scope ends as Unconditioned.
    if (keys_.mab_scope == "global") return MabScope::Global;
    if (keys_.mab_scope == "conditioned") return MabScope::Conditioned;
    return MabScope::Unconditioned;
}

// ---- Set-up -------------------------------------------------------------------------------

int LevelBandit::MAB_Init(ActualLevelSets& levels, const std::string& levelMapName, bool fullMode) {
    ZAN_MAIN_THREAD_ONLY;
    // -1 means no entry found, which keeps a configured 0 apart from a missing one.
    mab_default_levels = -1;
    // With "A=5;B=10" and map "B" the count is 10. The first entry for the map with a readable
    // count wins.
    for (const std::string& entry : Split(keys_.mab_default_levels, ';')) {
        auto parts = Split(entry, '=');
        if (parts.size() != 2 || Trim(parts[0]) != levelMapName) continue;
        // A malformed count for this map counts as no entry.
        if (auto count = ParseInt(Trim(parts[1]))) {
            mab_default_levels = *count;
            break;
        }
    }
    if (mab_default_levels < 0) {
        mab_default_levels = 0;
        if (fullMode) ConfigEvents::Error("mab.no_default_levels", {{"err", "level map " + levelMapName}});
    }
    // The default count is settled by now, so MAB_SetLevel takes its default branch for these
    // slots and draws nothing. A count of 10 on a set of 6 marks six slots.
    if (!levels.alllevelSetIDs.empty()) {
        const LevelSetID first = levels.alllevelSetIDs.front();
        const int count = SetOf(levels, first).Count();
        for (int i = 1; i <= mab_default_levels && i <= count; ++i) MAB_SetLevel(levels, i, first);
    }

    // Each table has its own try, so a damaged one ends up empty while the other stays in use.
    for (bool variants : {false, true}) {
        MabLevelData& target = variants ? tables_->variants : tables_->levels;
        try {
            if (auto text = StorageUtils::LoadStringSync(StorageName(variants))) target = DataFromJson(engine::JsonInput::ParseOrderedOrThrow(*text, engine::JsonKind::BanditData));
        } catch (...) {
            target.clear();
            ConfigEvents::Exception("MAB_data.load", std::current_exception());
        }
    }
    // Started after the load, so older stored data cannot replace fetched data. Nothing waits for
    // them here: choices made before a fetch ends use the stored tables.
    fetches_.push_back(MAB_Fetch_All(false));
    fetches_.push_back(MAB_Fetch_All(true));
    return mab_default_levels;
}

// ---- Placement ----------------------------------------------------------------------------

std::string LevelBandit::MAB_GetAndCollapseLevelName(ActualLevelSets& levels, int n, const LevelSetID& set) {
    ZAN_MAIN_THREAD_ONLY;
    // A resolved slot answers with its stored name, so asking again gives the same level and not a
    // new random draw.
    if (MAB_LevelIsResolved(levels, n, set)) return Slot(SetOf(levels, set), n).name;
    return MAB_SetLevel(levels, n, set);
}

bool LevelBandit::MAB_LevelIsResolved(ActualLevelSets& levels, int n, const LevelSetID& set) {
    // MAB_SetLevel and MAB_ResolveVariants leave this mark on every path that returns, so default
    // slots count as resolved too. An unset type compares unequal.
    return Slot(SetOf(levels, set), n).type == std::optional<std::string>("MAB");
}

std::string LevelBandit::MAB_SetLevel(ActualLevelSets& levels, int n, const LevelSetID& set) {
    ZAN_MAIN_THREAD_ONLY;
    ActualLevels& s = SetOf(levels, set);
    // Default slots keep the level already in them. n counts within its own set, so the limit
    // holds in whichever set is passed.
    if (n <= mab_default_levels) {
        SerializedLevelInfo& slot = Slot(s, n);
        slot.type = "MAB";
        slot.desc = "default";
        return slot.name;
    }
    // Candidates come in slot order, so a look-ahead of 3 with eight free slots keeps the first
    // three. Below 1 it sets no limit.
    auto candidates = MAB_GetPossibleUnusedLevels(levels, set);
    if (keys_.mab_lookahead >= 1 && candidates.size() > static_cast<size_t>(keys_.mab_lookahead))
        candidates.resize(static_cast<size_t>(keys_.mab_lookahead));
    std::vector<std::string> names;
    for (auto& [num, name] : candidates) {
        // A name such as "a|b" is narrowed to one piece first, so the choice below compares single
        // levels. The piece is also written into slot num, whether or not it wins. `names` stays
        // parallel to `candidates`, which chosenIndex relies on.
        if (name.find('|') != std::string::npos) name = MAB_ResolveVariants(levels, num, set, name);
        names.push_back(name);
    }
    if (names.empty()) {
        // Every slot is collapsed: nothing to choose, the slot keeps its level.
        SerializedLevelInfo& slot = Slot(s, n);
        slot.type = "MAB";
        slot.desc = "mab_not_ready";
        return slot.name;
    }
    // All candidates are scored with the data of slot n, the place to be filled, not of the slots
    // they come from.
    auto [chosenIndex, method] = ChooseIndex(names, n, false);
    const std::string choice = names[chosenIndex];
    SerializedLevelInfo& slot = Slot(s, n);
    const int from = candidates[chosenIndex].first;
    // With C in slot 3 and E in slot 5, choosing E for slot 3 moves C to slot 5, so neither is
    // lost or doubled. This has to happen before slot.name is overwritten.
    if (choice != slot.name && from != n) Slot(s, from).name = slot.name; // swap with the candidate's own slot
    slot.name = choice;
    slot.type = "MAB";
    slot.desc = method;
    return choice;
}

std::string LevelBandit::MAB_ResolveVariants(ActualLevelSets& levels, int n, const LevelSetID& set,
                                             const std::string& variants) {
    ZAN_MAIN_THREAD_ONLY;
    std::vector<std::string> pieces;
    for (const auto& p : Split(variants, '|')) pieces.push_back(Trim(p));
    // Scored from the variants tables under slot n; desc then shows it by its suffix, as in
    // "mab_data_vars_".
    auto [choice, method] = MAB_ChooseLevel(pieces, n, true);
    SerializedLevelInfo& slot = Slot(SetOf(levels, set), n);
    slot.name = choice;
    slot.type = "MAB";
    slot.desc = method + "_vars_";
    return choice;
}

std::vector<std::pair<int, std::string>> LevelBandit::MAB_GetPossibleUnusedLevels(ActualLevelSets& levels,
                                                                                   const LevelSetID& set) {
    std::vector<std::pair<int, std::string>> out;
    ActualLevels& s = SetOf(levels, set);
    for (size_t i = 0; i < s.levels.size(); ++i)
        if (!s.levels[i].collapsed) out.emplace_back(static_cast<int>(i) + 1, s.levels[i].name);
    return out;
}

// ---- Choice -------------------------------------------------------------------------------

std::pair<std::string, std::string> LevelBandit::MAB_ChooseLevel(const std::vector<std::string>& names, int n,
                                                                 bool variants) {
    ZAN_MAIN_THREAD_ONLY;
    auto [index, method] = ChooseIndex(names, n, variants);
    return {names[index], method};
}

std::pair<size_t, std::string> LevelBandit::ChooseIndex(const std::vector<std::string>& names, int n, bool variants) {
    // The callers index `names` with the result, and an empty list has no valid index.
    if (names.empty()) throw std::invalid_argument("MAB_ChooseLevel: no names");
    size_t best = 0;
    float bestVal = 0;
    std::string bestMethod;
    for (size_t i = 0; i < names.size(); ++i) {
        // One random draw per name, and the highest wins: good counts win often, while a level
        // with few counts has a wide spread and still gets its turns.
        auto [val, method] = MAB_GetBetaVal(names[i], n, variants);
        const float f = static_cast<float>(val);
        // The first name seeds the result, so a method is set even when its draw is 0. On a tie,
        // judged in float precision, the earlier name stays.
        if (i == 0 || f > bestVal) {
            best = i;
            bestVal = f;
            bestMethod = method;
        }
    }
    return {best, bestMethod};
}

std::pair<double, std::string> LevelBandit::MAB_GetBetaVal(const std::string& name, int n, bool variants) {
    const MabLevelTable* table = MAB_GetData(n, variants);
    // Beta(1, 1) is uniform with mean 0.5, so a name without data still competes. The two texts
    // tell a missing table from a missing name.
    if (!table) return {Mab::BetaSample(1, 1), "mab_not_ready"};
    auto it = table->find(name);
    if (it == table->end()) return {Mab::BetaSample(1, 1), "mab_lvl_no_data"};
    // The +1 on each count is the uniform prior: alpha 8 and beta 2 draw from Beta(9, 3), mean
    // 0.75, and zero counts behave like no data.
    return {Mab::BetaSample(static_cast<double>(it->second.alpha) + 1, static_cast<double>(it->second.beta) + 1),
            "mab_data"};
}

const MabLevelTable* LevelBandit::MAB_GetData(int n, bool variants) const {
    const MabLevelData& data = variants ? tables_->variants : tables_->levels;
    // Under Global all slots share the table at key -1, where ReadDataFile puts "global". The
    // result points into the live tables, which a finishing fetch rewrites, so it should not be
    // held across a co_await.
    auto it = data.find(MabHighestScope() == MabScope::Global ? -1 : n);
    return it == data.end() ? nullptr : &it->second;
}

// ---- Data files ---------------------------------------------------------------------------

void LevelBandit::ReadDataFile(const std::string& text, MabLevelData& into) {
    ojson doc = engine::JsonInput::ParseOrderedOrThrow(text, engine::JsonKind::BanditData);
    if (!doc.is_object()) throw std::invalid_argument("MAB data file must hold an object");
    // Merges: a key in the file replaces its table, and a key absent from it keeps the old one.
    for (const auto& [key, value] : doc.items()) {
        MabLevelTable table = MAB_ParseJson(value);
        std::optional<int> num = key == "global" ? std::optional<int>(-1) : ParseInt(key);
        if (!num) throw std::invalid_argument("MAB data member '" + key + "' is neither \"global\" nor a slot number");
        into[*num] = std::move(table);
    }
}

MabLevelTable LevelBandit::MAB_ParseJson(const ojson& j) {
    if (!j.is_object()) throw std::invalid_argument("MAB table must be an object");
    MabLevelTable t;
    for (const auto& [name, counts] : j.items()) t[name] = ParseAlphaBeta(counts);
    return t;
}

ojson LevelBandit::DataToJson(const MabLevelData& data) {
    ojson j = ojson::object();
    for (const auto& [key, table] : data) {
        ojson t = ojson::object();
        for (const auto& [name, ab] : table) t[name] = {{"alpha", ab.alpha}, {"beta", ab.beta}};
        // The global key is written as "-1"; DataFromJson reads keys with ParseInt and refuses
        // "global", so the two have to change together.
        j[std::to_string(key)] = std::move(t);
    }
    return j;
}

MabLevelData LevelBandit::DataFromJson(const ojson& j) {
    if (!j.is_object()) throw std::invalid_argument("MAB data must be an object");
    // Filled apart from the caller's table, so a bad key throws before that table is assigned.
    MabLevelData d;
    for (const auto& [key, table] : j.items()) {
        auto num = ParseInt(key);
        if (!num) throw std::invalid_argument("MAB data key '" + key + "' is not an integer");
        d[*num] = MAB_ParseJson(table);
    }
    return d;
}

engine::Task<void> LevelBandit::MAB_Fetch_All(bool variants) {
    ZAN_MAIN_THREAD_ONLY;
    std::shared_ptr<Tables> tables = tables_; // the live tables outlive this object while fetching
    const std::string goal = keys_.mab_goal;
    const std::string url = mab_url_base_ + "/" + goal + "/" + (variants ? "data_variants.json" : "data_levels.json");
    std::exception_ptr failure;
    try {
        // Thrown inside the try, so a bad goal is reported like a failed fetch and no request goes
        // out.
        if (!IsGoal(goal)) throw std::invalid_argument("mab_goal '" + goal + "' is not a plain name; no bandit data fetched");
        DebugX::Log("MAB requesting url: " + url);
        engine::Task<std::string> reading = HttpUtils::HttpReq<std::string>(
            url, "GET", {}, 30000, std::nullopt, std::nullopt,
            std::vector<int64_t>(expectedCodes.begin(), expectedCodes.end()), false, HttpReplyLimit::BanditData());
        std::string text = co_await reading;
        MabLevelData& target = variants ? tables->variants : tables->levels;
        ReadDataFile(text, target);
        // Saves the merged table, not the fetched text, in the form MAB_Init loads. The table in
        // memory is already updated, so a failed save does not undo it.
        engine::Task<void> saving = StorageUtils::SaveStringAsync(DataToJson(target).dump(), StorageName(variants));
        co_await saving;
        DebugX::Log("MAB remote data loaded successfully");
    } catch (const HttpRequestException& e) {
        // A missing file is an expected answer: it is logged without an error report, and the
        // tables already loaded stay in use.
        if (expectedCodes.count(e.ResponseCode())) DebugX::Log("MAB data file missing: " + url);
        else failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // Reported and not rethrown, so the failed fetch does not fault its task.
    if (failure) ConfigEvents::Exception("mab_fetch", failure);
}

} // namespace Zantic::Zanlib
