// LevelMapManager.cpp: loading, saving, collapse and the active level.
#include "framework/state/LevelMapManager.h"

#include "engine/core/JsonInput.h"

#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/state/ConfigEvents.h"
#include "framework/state/InfraState.h"
#include "framework/state/LevelBandit.h"
#include "framework/state/Mab.h"
#include "framework/state/RCBase.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/TextResources.h"

#include <algorithm>

namespace Zantic::Zanlib {

using ojson = nlohmann::ordered_json;

LevelMapManager* LevelMapManager::Instance = nullptr;

// ---- Records ------------------------------------------------------------------------------

namespace {
// An absent value is written as null, not left out. OptText accepts strings only, so that null
// comes back as nullopt and the pair round-trips.
ojson Opt(const std::optional<std::string>& s) { return s ? ojson(*s) : ojson(); }
std::optional<std::string> OptText(const ojson& j, const char* name) {
    auto it = j.find(name);
    return it != j.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
}
ojson SlotToJson(const SerializedLevelInfo& s) {
    return ojson{{"name", s.name}, {"ver", s.ver}, {"type", Opt(s.type)}, {"desc", Opt(s.desc)}, {"collapsed", s.collapsed}};
}
// The name is the one required member: a slot without it throws, and TryLoadLevelsFromDisk then
// refuses the whole file. A missing version reads as 0 and a missing collapsed flag as false, so
// such a slot is still open.
SerializedLevelInfo SlotFromJson(const ojson& j) {
    SerializedLevelInfo s;
    s.name = j.at("name").get<std::string>();
    s.ver = j.value("ver", 0);
    s.type = OptText(j, "type");
    s.desc = OptText(j, "desc");
    s.collapsed = j.value("collapsed", false);
    return s;
}
std::string Trim(const std::string& s) {
    // Text of nothing but blanks has no first non-blank character and gives an empty string. For "
    // ab " the first is at 2 and the last at 3, so two characters are kept.
    size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}
} // namespace

// "Count" is derived from the slots for readers of the JSON. ActualLevelsFromJson ignores it, so
// the slot list stays the single source.
ojson ActualLevelsToJson(const ActualLevels& l) {
    ojson levels = ojson::array();
    for (const auto& s : l.levels) levels.push_back(SlotToJson(s));
    return ojson{{"level_map_name", l.level_map_name}, {"subtitle", Opt(l.subtitle)},
                 {"ver", l.ver ? ojson(*l.ver) : ojson()}, {"type", Opt(l.type)}, {"desc", Opt(l.desc)},
                 {"levels", levels}, {"Count", l.Count()}};
}

ActualLevels ActualLevelsFromJson(const ojson& j) {
    ActualLevels l;
    l.level_map_name = j.value("level_map_name", std::string());
    l.subtitle = OptText(j, "subtitle");
    // Looked up by hand because the writer stores null for an absent version, and value() with an
    // int default would throw on that null.
    if (auto it = j.find("ver"); it != j.end() && it->is_number_integer()) l.ver = it->get<int>();
    l.type = OptText(j, "type");
    l.desc = OptText(j, "desc");
    for (const auto& s : j.at("levels")) l.levels.push_back(SlotFromJson(s));
    return l;
}

// Rebuilds the identifiers from the sets, numbering from 1: sets[0] gets Num 1. It has to run
// again whenever the sets are replaced, since UpdateLevelID and TryGetLevelSetByNum index this
// list by set position.
void ActualLevelSets::UpdateFromSets() {
    // Cleared first so that a repeated call, as happens between ApplyLevels and AwakeInit, does
    // not append the same sets twice.
    alllevelSetIDs.clear();
    for (size_t i = 0; i < sets.size(); ++i)
        alllevelSetIDs.push_back(LevelSetID{static_cast<int>(i) + 1, sets[i].level_map_name, sets[i].subtitle});
}

int ActualLevelSets::AllLevelsCount() const {
    int n = 0;
    for (const auto& s : sets) n += s.Count();
    return n;
}

// Only Num decides; the name and subtitle in the identifier are not compared. The pointer leads
// into `sets`, so it must not be kept across a change to that vector. Numbers outside 1..size give
// null.
ActualLevels* ActualLevelSets::Get(const LevelSetID& lsid) {
    if (lsid.Num < 1 || lsid.Num > static_cast<int>(sets.size())) return nullptr;
    return &sets[static_cast<size_t>(lsid.Num - 1)];
}

// The identifiers, the total and the flat "all_levels" list repeat what "sets" holds. FromJson
// reads back the map name and "sets" and derives the identifiers again, so an edit to the repeated
// parts of a saved file has no effect.
ojson ActualLevelSets::ToJson() const {
    ojson setsJ = ojson::array(), ids = ojson::array(), all = ojson::array();
    for (const auto& s : sets) {
        setsJ.push_back(ActualLevelsToJson(s));
        for (const auto& slot : s.levels) all.push_back(SlotToJson(slot));
    }
    for (const auto& id : alllevelSetIDs) ids.push_back(ojson{{"Num", id.Num}, {"Name", id.Name}, {"Subtitle", Opt(id.Subtitle)}});
    return ojson{{"level_map_name", level_map_name}, {"sets", setsJ}, {"alllevelSetIDs", ids},
                 {"AllLevelsCount", AllLevelsCount()}, {"all_levels", all}};
}

ActualLevelSets ActualLevelSets::FromJson(const ojson& j) {
    ActualLevelSets m;
    m.level_map_name = j.value("level_map_name", std::string());
    // A missing "sets" throws here, which the loader treats as an unreadable save; a missing map
    // name merely becomes empty.
    for (const auto& s : j.at("sets")) m.sets.push_back(ActualLevelsFromJson(s));
    m.UpdateFromSets();
    return m;
}

// ---- Loading ------------------------------------------------------------------------------

LevelMapManager::LevelMapManager(std::map<std::string, std::vector<std::string>> staticLevelMaps)
    : staticLevelMaps_(std::move(staticLevelMaps)) {}

// Both handlers capture `this`, so they must be gone before the object is. The remembered state is
// compared with the current Instance before it is touched, because the stored pointer alone does
// not show that the object still exists.
LevelMapManager::~LevelMapManager() {
    ZAN_MAIN_THREAD_ONLY;
    // The framework state may outlive the map (tests, a second map): leave no handler on it.
    if (subscribedInfra_ && InfraState::Instance == subscribedInfra_) {
        subscribedInfra_->ActiveLevelSetNum.OnChangeNoParams.Unsubscribe(setNumSub_);
        subscribedInfra_->ActiveLevelSetLevelNum.OnChangeNoParams.Unsubscribe(slotNumSub_);
    }
}

// Sources are tried in order: the saved map, the shipped map of the configured name, the first
// shipped map, then one empty set. Only after one of them has filled currLevels_ can the active
// level be worked out and the bandit be set up on it.
void LevelMapManager::AwakeInit(std::optional<std::string> levelMap) {
    ZAN_MAIN_THREAD_ONLY;
    if (currLevels_) throw std::logic_error("Cannot load levels more than once");
    // A name passed in wins even when it is empty; the configuration is read only when no argument
    // was given. An empty name accepts whichever map was saved.
    std::string name = levelMap ? *levelMap : std::string();
    if (!levelMap) {
        ConfigBase* c = RCBase::conf();
        name = c && c->level_map ? *c->level_map : std::string();
    }
    // The prefix at the very start switches full mode on, and then every occurrence is removed:
    // "MAB_main" looks up "main". This must precede loading, because both saved and shipped maps
    // are matched by the bare name.
    if (name.rfind("MAB_", 0) == 0) {
        for (size_t p; (p = name.find("MAB_")) != std::string::npos;) name.erase(p, 4);
        mab_mode = MABMode::Full;
        mab_active = true;
    }
    level_map_name_ = name;

    if (!TryLoadLevelsFromDisk() && !LiveLevels_LoadFromResources(false)) {
        ConfigEvents::Error("live_levels.not_found",
                            {{"err", "live_levels map " + name + " not found in resources or saved file. falling back on first"}});
        if (!LiveLevels_LoadFromResources(true)) {
            // Nothing shipped either: one empty set, so readers still get a map.
            ActualLevelSets empty;
            empty.level_map_name = name;
            empty.sets.push_back(ActualLevels{"no-name", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}});
            currLevels_ = std::move(empty);
        }
    }
    currLevels_->UpdateFromSets();

    if (InfraState::Instance) {
        // Set number 0 counts as not yet chosen and becomes 1 here, so that UpdateLevelID does not
        // report it as out of range.
        if (InfraState::Instance->ActiveLevelSetNum.Value() == 0) InfraState::Instance->ActiveLevelSetNum = 1;
        // Runs once before subscribing, so corrections to the stored numbers on this first pass do
        // not call back into this object.
        UpdateLevelID();
        subscribedInfra_ = InfraState::Instance;
        setNumSub_ = subscribedInfra_->ActiveLevelSetNum.OnChangeNoParams.Subscribe([this] { UpdateLevelID(); });
        slotNumSub_ = subscribedInfra_->ActiveLevelSetLevelNum.OnChangeNoParams.Subscribe([this] { UpdateLevelID(); });
    }
    for (const auto& s : currLevels_->sets)
        for (const auto& slot : s.levels)
            if (slot.name.find('|') != std::string::npos) mab_active = true;
    if (mab_active) {
        // The bootstrap hands the app's system name to the loader; the bandit reads it there.
        const std::string systemName = RCBase::Loader ? RCBase::Loader->Options().systemName : std::string();
        // Created in full mode or when some slot offers "|" alternatives; otherwise bandit_ stays
        // null and slots keep their names.
        bandit_ = std::make_unique<LevelBandit>(banditKeys ? *banditKeys : LevelBanditKeys::FromConfig(RCBase::conf(), systemName));
        mab_default_levels = bandit_->MAB_Init(*currLevels_, level_map_name_, mab_mode == MABMode::Full);
        // The loaders saved the map before MAB_Init received it for modification, so it is written
        // again to keep the file in step with memory.
        SaveLevelsToDisk();
    }
}

// Looks for "curr_level_sets" first and for the single-set "curr_levels" if that is missing or
// refused. False means nothing was applied, so AwakeInit can go on to the shipped maps.
bool LevelMapManager::TryLoadLevelsFromDisk() {
    ZAN_MAIN_THREAD_ONLY;
    std::optional<ActualLevelSets> saved;
    // Covers a failed read or parse and returns nullopt for it. Text that parses but has the wrong
    // shape throws later in FromJson, which is why each caller has its own try block.
    auto read = [](const char* file) -> std::optional<ojson> {
        try {
            if (auto text = StorageUtils::LoadStringSync(file))
                return engine::JsonInput::ParseOrderedOrThrow(*text, engine::JsonKind::LevelMap);
        } catch (const std::exception& e) {
            ConfigEvents::Error("live_levels.saved_unreadable", {{"err", std::string(file) + ": " + e.what()}});
        }
        return std::nullopt;
    };
    try {
        if (auto j = read("curr_level_sets")) saved = ActualLevelSets::FromJson(*j);
    } catch (const std::exception& e) {
        ConfigEvents::Error("live_levels.saved_unreadable", {{"err", std::string("curr_level_sets: ") + e.what()}});
    }
    if (!saved) {
        try {
            if (auto j = read("curr_levels")) {
                ActualLevels legacy = ActualLevelsFromJson(*j);
                ActualLevelSets m;
                // In the single-set form the name belonged to the whole map, so it moves up to the
                // map and the set's own name is emptied. The comparison with the configured name
                // below then works for both forms.
                m.level_map_name = legacy.level_map_name;
                legacy.level_map_name = "";
                m.sets.push_back(std::move(legacy));
                saved = std::move(m);
            }
        } catch (const std::exception& e) {
            ConfigEvents::Error("live_levels.saved_unreadable", {{"err", std::string("curr_levels: ") + e.what()}});
        }
    }
    // A saved map without a level cannot be played: refused like an unreadable file.
    if (saved && saved->AllLevelsCount() == 0) {
        ConfigEvents::Error("live_levels.saved_unreadable",
                            {{"err", "the saved level map '" + saved->level_map_name + "' has no levels"}});
        saved.reset();
    }
    if (!saved) {
        DebugX::Log("no saved levels file for '" + level_map_name_ + "' found");
        return false;
    }
    // An empty name on either side counts as a match, and the configured name wins if there is
    // one. Saved "" with configured "main" loads as "main"; saved "main" with nothing configured
    // stays "main"; saved "old" with configured "main" is refused.
    if (saved->level_map_name.empty() || level_map_name_.empty() || saved->level_map_name == level_map_name_) {
        saved->level_map_name = level_map_name_.empty() ? saved->level_map_name : level_map_name_;
        ApplyLevels(std::move(*saved));
        return true;
    }
    DebugX::Log("requested level map " + level_map_name_ + " is difference from storage level_map " +
                saved->level_map_name + ". Ignoring storage level_map.");
    return false;
}

// The resource maps a level map name to an object whose "sets" each hold a "levels" array of plain
// names. A bad shape anywhere discards the whole map, because it is built in a local and applied
// only when complete.
bool LevelMapManager::LiveLevels_LoadFromResources(bool takeFirst) {
    ZAN_MAIN_THREAD_ONLY;
    std::optional<ActualLevelSets> map;
    try {
        auto text = TextResources::Load("level_sets." + TextResources::Platform());
        if (text) {
            ojson doc = engine::JsonInput::ParseOrderedOrThrow(*text, engine::JsonKind::LevelMap);
            const ojson* value = nullptr;
            std::string key = level_map_name_;
            if (takeFirst && doc.is_object() && !doc.empty()) {
                // The ordered JSON type keeps the order of the file, so this is the map written
                // first, not the first by alphabet.
                key = doc.begin().key();
                value = &doc.begin().value();
            } else if (doc.is_object() && doc.contains(level_map_name_)) {
                value = &doc.at(level_map_name_);
            }
            if (value) {
                ActualLevelSets m;
                // A fallback map keeps its own name, so a later update that ships the configured one loads it.
                m.level_map_name = takeFirst ? key : level_map_name_;
                for (const auto& s : value->at("sets")) {
                    ActualLevels l;
                    l.level_map_name = s.contains("name") && s["name"].is_string() ? s["name"].get<std::string>() : "no-name";
                    l.subtitle = OptText(s, "subtitle");
                    // Only the name comes from the resource. The other slot fields keep their
                    // defaults until a choice or a collapse fills them.
                    for (const auto& n : s.at("levels")) l.levels.push_back(SerializedLevelInfo{n.get<std::string>()});
                    m.sets.push_back(std::move(l));
                }
                // A shipped map without a level is unusable: the next fallback is tried.
                if (m.AllLevelsCount() == 0) throw std::invalid_argument("level map '" + key + "' has no levels");
                map = std::move(m);
            }
        }
    } catch (const std::exception& e) {
        ConfigEvents::Error("live_levels.resource_unreadable", {{"err", e.what()}});
        map.reset();
    }
    if (!map) {
        ConfigEvents::Warn("live_levels.no_resources", {{"err", level_map_name_ + " not found in live_levels resources file"}});
        return false;
    }
    ApplyLevels(std::move(*map));
    return true;
}

// Both loaders end here. The map is saved at once, so the next start finds it on disk and keeps
// the slots collapsed so far.
void LevelMapManager::ApplyLevels(ActualLevelSets levels) {
    ZAN_MAIN_THREAD_ONLY;
    if (currLevels_) throw std::logic_error("Cannot load levels more than once");
    currLevels_ = std::move(levels);
    currLevels_->UpdateFromSets();
    SaveLevelsToDisk();
}

void LevelMapManager::SaveLevelsToDisk() {
    ZAN_MAIN_THREAD_ONLY;
    if (!currLevels_) return;
    std::string text;
    try {
        // dump() throws on text that is not valid UTF-8. The save is then skipped and the previous
        // file stays as it was.
        text = currLevels_->ToJson().dump();
    } catch (const std::exception& e) {
        ConfigEvents::Error("live_levels.save_failed", {{"err", e.what()}});
        return;
    }
    try {
        StorageUtils::SaveStringSync(text, "curr_level_sets");
    } catch (const std::exception&) {
        // Reported where every save passes (StorageReport); the map in memory serves the run,
        // and the next collapse tries the save again.
    }
}

// ---- Active level -------------------------------------------------------------------------

int LevelMapManager::GetFlatLevelNum(int levelSetLevelNum, int levelSetNum) const {
    ZAN_MAIN_THREAD_ONLY;
    // Adds the sizes of the sets before this one to the slot number: with sets of 10 and 8 levels,
    // slot 3 of set 2 is 10 + 3 = 13. A map must be loaded, since currLevels_ is dereferenced
    // unchecked.
    int n = levelSetLevelNum;
    for (int i = 0; i < levelSetNum - 1 && i < static_cast<int>(currLevels_->sets.size()); ++i)
        n += currLevels_->sets[static_cast<size_t>(i)].Count();
    return n;
}

// Derives ActiveLevelSetID, ActiveLevelID and the flat number from the two numbers in InfraState,
// and writes corrected values back there. As it is also the change handler of those two numbers, a
// write back can re-enter it; the nested call finds the value in range, so the recursion ends.
void LevelMapManager::UpdateLevelID() {
    ZAN_MAIN_THREAD_ONLY;
    if (!currLevels_ || !InfraState::Instance) return;
    // Every loaded map has a set (a map without levels is refused at load); none: no active set.
    if (currLevels_->alllevelSetIDs.empty()) return;
    InfraState& infra = *InfraState::Instance;
    const int sets = NumLevelSets();
    int setNum = infra.ActiveLevelSetNum.Value();
    // The upper bound is kept at 1 or more because std::clamp requires that it is not below the
    // lower one.
    int clampedSet = std::clamp(setNum, 1, std::max(1, sets));
    if (clampedSet != setNum) {
        ConfigEvents::Error("live_levels.active_out_of_range", {{"err", "active level set " + std::to_string(setNum) +
                                                                            " outside 1.." + std::to_string(sets)}});
        infra.ActiveLevelSetNum = clampedSet; // a nested update, once subscribed, finds it in range
    }
    ActiveLevelSetID = currLevels_->alllevelSetIDs[static_cast<size_t>(clampedSet - 1)];
    // Read after the set is settled, since the valid range depends on that set's size. Going from
    // a set of 10 to one of 8 with slot 10 active gives slot 8.
    int slot = infra.ActiveLevelSetLevelNum.Value();
    int count = GetNumLevelsInSet(ActiveLevelSetID);
    // Slot 0 is in range although no level has that number: the name look-ups return nullopt for
    // it and GetLevelMeta reports an invalid number.
    if (slot < 0 || slot > count) {
        ConfigEvents::Error("live_levels.active_out_of_range", {{"err", "active slot " + std::to_string(slot) +
                                                                            " outside 0.." + std::to_string(count)}});
        slot = std::clamp(slot, 0, count);
        infra.ActiveLevelSetLevelNum = slot;
    }
    infra.ActiveLevelNumFlat = GetFlatLevelNum(slot, clampedSet);
    ActiveLevelID = LevelID{slot, infra.ActiveLevelNumFlat.Value(), ActiveLevelSetID};
}

std::optional<std::string> LevelMapManager::PeekActiveLevelName() {
    ZAN_MAIN_THREAD_ONLY;
    return PeekLevelNameBy1BasedLevelNum(ActiveLevelID.NumInLevelSet, ActiveLevelID.LevelSetID_);
}
std::optional<std::string> LevelMapManager::GetAndCollapseActiveLevelName() {
    ZAN_MAIN_THREAD_ONLY;
    return GetAndCollapseLevelNameBy1BasedLevelNum(ActiveLevelID.NumInLevelSet, ActiveLevelID.LevelSetID_);
}

// ---- Level facts --------------------------------------------------------------------------

LevelData LevelMapManager::GetLevelData() {
    ZAN_MAIN_THREAD_ONLY;
    LevelData d;
    if (InfraState* infra = InfraState::Instance) {
        d.LevelNumFlat = infra->ActiveLevelNumFlat.Value();
        d.LevelSetNum = infra->ActiveLevelSetNum.Value();
        d.LevelSetLevelNum = infra->ActiveLevelSetLevelNum.Value();
        d.WinCount = infra->WinLevelCount.Value();
        d.SkipCount = infra->SkipLevelCount.Value();
    }
    // Peeks instead of collapsing, so that gathering facts about a level neither fixes a choice
    // nor writes to disk.
    d.LevelName = PeekActiveLevelName();
    d.AllLevels = GetAllLevels();
    d.MaxLevels = TotalNumLevels();
    d.Meta = GetLevelMeta();
    return d;
}

// Joins the names of slots 1 up to the active one in the active set, such as "a|b|c" at slot 3.
// Slot 0, an empty map or a missing InfraState gives nullopt instead of an empty string.
std::optional<std::string> LevelMapManager::GetAllLevels() {
    ZAN_MAIN_THREAD_ONLY;
    if (TotalNumLevels() == 0 || !InfraState::Instance) return std::nullopt;
    const int n = InfraState::Instance->ActiveLevelSetLevelNum.Value();
    if (n <= 0) return std::nullopt;
    std::string out;
    for (int i = 1; i <= n; ++i) {
        if (i > 1) out += '|';
        // A slot without a name still adds an empty entry, so positions in the joined text keep
        // matching slot numbers.
        out += PeekLevelNameBy1BasedLevelNum(i, ActiveLevelSetID).value_or("");
    }
    return out;
}

// Null means that no map is loaded, while an object with "err" means that a map exists but the
// active slot is not in it, as with slot 0.
ojson LevelMapManager::GetLevelMeta() {
    ZAN_MAIN_THREAD_ONLY;
    if (!currLevels_) return nullptr;
    const int n = ActiveLevelID.NumInLevelSet;
    ActualLevels* s = currLevels_->Get(ActiveLevelID.LevelSetID_);
    if (!s || n < 1 || n > s->Count()) return ojson{{"err", "invalid level num"}};
    const SerializedLevelInfo& slot = s->levels[static_cast<size_t>(n - 1)];
    return ojson{{"type", Opt(slot.type)}, {"desc", Opt(slot.desc)}, {"ver", slot.ver}};
}

// ---- Slots --------------------------------------------------------------------------------

std::optional<std::string> LevelMapManager::PeekLevelNameBy1BasedLevelNum(int n, const LevelSetID& set) {
    ZAN_MAIN_THREAD_ONLY;
    if (n < 1 || !currLevels_) return std::nullopt;
    ActualLevels* s = currLevels_->Get(set);
    if (!s || n > s->Count()) return std::nullopt;
    return s->levels[static_cast<size_t>(n - 1)].name;
}

// Settles an open slot in up to two steps: in full mode the bandit first chooses a level for it,
// then a name with "|" is reduced to one alternative. Repeated calls return the settled name
// without drawing again.
std::optional<std::string> LevelMapManager::GetAndCollapseLevelNameBy1BasedLevelNum(int n, const LevelSetID& set) {
    ZAN_MAIN_THREAD_ONLY;
    if (n < 1 || !currLevels_) return std::nullopt;
    ActualLevels* s = currLevels_->Get(set);
    if (!s || n > s->Count()) return std::nullopt;
    SerializedLevelInfo& slot = s->levels[static_cast<size_t>(n - 1)];
    if (slot.collapsed) return slot.name;
    std::string name = slot.name;
    if (mab_mode == MABMode::Full && bandit_) name = bandit_->MAB_GetAndCollapseLevelName(*currLevels_, n, set);
    if (name.find('|') != std::string::npos)
        name = bandit_ ? bandit_->MAB_ResolveVariants(*currLevels_, n, set, name) : ResolveVariants(n, *s, name);
    // Marked only after both steps, because the variant step stores its pick but leaves the slot
    // open. Saving before the return lets the same level come back after a restart.
    slot.collapsed = true;
    SaveLevelsToDisk();
    return name;
}

// Without bandit data every alternative draws from Beta(1, 1).
std::string LevelMapManager::ResolveVariants(int n, ActualLevels& set, const std::string& variants) {
    ZAN_MAIN_THREAD_ONLY;
    std::vector<MabVariant> arms;
    size_t start = 0;
    while (true) {
        // For "a | b" the first bar is at 2, giving "a " and then " b", both trimmed. The piece
        // after the last bar is added before the loop ends, so arms has at least one entry even
        // for a text without a bar.
        size_t bar = variants.find('|', start);
        arms.push_back(MabVariant{Trim(variants.substr(start, bar == std::string::npos ? std::string::npos : bar - start)), std::nullopt});
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    const MabVariant& chosen = Mab::ChooseVariant(arms, false);
    SerializedLevelInfo& slot = set.levels[static_cast<size_t>(n - 1)];
    // The pick replaces the list in the slot, so the other alternatives are gone from the map; the
    // description records that no counts were used. The caller sets the collapsed flag and saves.
    slot.name = chosen.name;
    slot.type = "MAB";
    slot.desc = "mab_not_ready_vars_";
    return chosen.name;
}

// Returns the first match in set order, so a name used twice gives its earliest slot. The whole
// slot text is compared: "a" does not find an open slot holding "a | b". No match or no map gives
// {-1, -1}.
std::pair<int, int> LevelMapManager::Get1BasedLevelNumByLevelName(const std::string& levelName) const {
    ZAN_MAIN_THREAD_ONLY;
    if (!currLevels_) return {-1, -1};
    for (const auto& s : currLevels_->sets)
        for (size_t i = 0; i < s.levels.size(); ++i)
            if (s.levels[i].name == levelName) return {static_cast<int>(i) + 1, 0};
    return {-1, -1};
}

// Splits open slots into their alternatives, so a slot "a | b" adds "a" and "b" separately. Names
// that occur in several slots appear once.
std::set<std::string> LevelMapManager::GetAllLevelNames() const {
    ZAN_MAIN_THREAD_ONLY;
    std::set<std::string> out;
    if (!currLevels_) return out;
    for (const auto& s : currLevels_->sets)
        for (const auto& slot : s.levels) {
            size_t start = 0;
            while (true) {
                size_t bar = slot.name.find('|', start);
                out.insert(Trim(slot.name.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
        }
    return out;
}

// An unknown set or a missing map counts as 0 levels, which makes slot 0 the only value
// UpdateLevelID would accept for it.
int LevelMapManager::GetNumLevelsInSet(const LevelSetID& set) const {
    ZAN_MAIN_THREAD_ONLY;
    if (!currLevels_ || set.Num < 1 || set.Num > NumLevelSets()) return 0;
    return currLevels_->sets[static_cast<size_t>(set.Num - 1)].Count();
}

// Shares the range check with the slot count above, but indexes alllevelSetIDs, which therefore
// has to be as long as `sets`.
std::optional<LevelSetID> LevelMapManager::TryGetLevelSetByNum(int num) const {
    ZAN_MAIN_THREAD_ONLY;
    if (!currLevels_ || num < 1 || num > NumLevelSets()) return std::nullopt;
    return currLevels_->alllevelSetIDs[static_cast<size_t>(num - 1)];
}

int LevelMapManager::TotalNumLevels() const { return currLevels_ ? currLevels_->AllLevelsCount() : 0; }
int LevelMapManager::NumLevelSets() const { return currLevels_ ? static_cast<int>(currLevels_->sets.size()) : 0; }
// May be empty even with a map loaded: a save in the single-set form leaves its set without a
// name.
std::string LevelMapManager::FirstLevelSet() const {
    ZAN_MAIN_THREAD_ONLY;
    return currLevels_ && !currLevels_->sets.empty() ? currLevels_->sets.front().level_map_name : std::string();
}

} // namespace Zantic::Zanlib
