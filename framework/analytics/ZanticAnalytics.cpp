// ZanticAnalytics.cpp: the plain operations, the data helpers and the level block.
#include "framework/analytics/ZanticAnalytics.h"

#include "framework/analytics/AnalyticsHooks.h"
#include "framework/analytics/BeaconRecords.h"
#include "framework/analytics/BeaconSender.h"
#include "framework/analytics/DebugBeacon.h"
#include "framework/base/TimeUtils.h"
#include "framework/state/InfraState.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Zantic::Zanlib {

namespace {
// A negative value means no level has been ready yet. It is atomic because events may be raised
// from different threads.
std::atomic<float> gLevelReadyTime{-1.0f}; // seconds since start-up of the last "level.ready"

// An empty optional becomes JSON null, so the caller's key stays in the object and its shape does
// not depend on which facts are known.
template <typename T> ZanticAnalytics::Data OrNull(const std::optional<T>& v) {
    return v ? ZanticAnalytics::Data(*v) : ZanticAnalytics::Data(nullptr);
}

// The readable name of an exception's dynamic type.
std::string TypeName(const std::exception& ex) {
    // Through a reference to a polymorphic type, typeid gives the class actually thrown, not
    // std::exception.
    const char* raw = typeid(ex).name();
    int status = 0;
    // The demangler allocates its result with malloc, so it has to be released with free. On
    // failure the raw name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(raw);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Plain events
// ---------------------------------------------------------------------------------------------

void ZanticAnalytics::Info(const std::string& eventName, Data data, bool urgent) {
    BeaconSender::TrackBeacon("info", eventName, std::move(data), BeaconSender::DEFAULT_MODULE, urgent);
}

void ZanticAnalytics::Warn(const std::string& eventName, Data data, bool urgent) {
    BeaconSender::TrackBeacon("warn", eventName, std::move(data), BeaconSender::DEFAULT_MODULE, urgent);
}

void ZanticAnalytics::Error(const std::string& eventName, Data data, bool urgent) {
    // The debug beacon is an addition: the record itself is still handed to TrackBeacon on the
    // next line.
    if (!BeaconSender::IsActivated()) DebugBeacon::SendDebugBeacon(eventName, "error");
    BeaconSender::TrackBeacon("error", eventName, std::move(data), BeaconSender::DEFAULT_MODULE, urgent);
}

void ZanticAnalytics::Exception(const std::string& eventNameSuffix, const std::exception& ex) {
    Error("ex." + eventNameSuffix, Data{{"err", Data{{"type", TypeName(ex)}, {"message", ex.what()}}}}, true);
}

void ZanticAnalytics::Exception(const std::string& eventNameSuffix, const std::exception_ptr& ex) {
    // Rethrowing is the way to reach the object behind the pointer. Standard exceptions go to the
    // overload above; a null pointer or another thrown type falls through to the "unknown" record.
    try {
        if (ex) std::rethrow_exception(ex);
    } catch (const std::exception& e) {
        Exception(eventNameSuffix, e);
        // Without this return a second, "unknown" record would follow the real one.
        return;
    } catch (...) {
    }
    Error("ex." + eventNameSuffix, Data{{"err", Data{{"type", "unknown"}, {"message", "unknown"}}}}, true);
}

void ZanticAnalytics::InfoWithLevelData(const std::string& eventName, Data data, bool urgent) {
    // The block goes first, so its keys lead. A key of the same name in the data replaces the
    // block's value but stays at the block's position.
    Info(eventName, Merge(LevelBlock(), data), urgent);
}

// ---------------------------------------------------------------------------------------------
// Data helpers
// ---------------------------------------------------------------------------------------------

ZanticAnalytics::Data ZanticAnalytics::Merge(const Data& first, const Data& second) {
    Data result = first;
    return MergeInto(result, second);
}

ZanticAnalytics::Data& ZanticAnalytics::MergeInto(Data& first, const Data& second) {
    // A null target becomes an empty object before the second argument is looked at, so merging
    // two nulls gives {} and not null.
    if (first.is_null()) first = Data::object();
    if (!first.is_object()) throw std::invalid_argument("Merge takes JSON objects, got " + std::string(first.type_name()));
    if (second.is_null()) return first;
    if (!second.is_object()) throw std::invalid_argument("Merge takes JSON objects, got " + std::string(second.type_name()));
    // The merge is shallow: {a:1, b:2} with {b:3, c:4} gives {a:1, b:3, c:4}, and a nested object
    // is replaced whole.
    for (const auto& [key, value] : second.items()) first[key] = value; // a present key keeps its place
    return first;
}

ZanticAnalytics::Data ZanticAnalytics::MergeAll(const std::vector<Data>& all) {
    std::vector<const Data*> present;
    for (const auto& d : all)
        if (!d.is_null()) present.push_back(&d);
    if (present.empty()) return nullptr;
    // A single entry is returned without a type check. From two on, Merge and MergeInto throw
    // std::invalid_argument for an entry that is not an object.
    if (present.size() == 1) return *present[0];
    // Merge copies once, and the later entries are then written into that copy, leaving the inputs
    // untouched.
    Data result = Merge(*present[0], *present[1]);
    for (size_t i = 2; i < present.size(); ++i) MergeInto(result, *present[i]);
    return result;
}

std::optional<float> ZanticAnalytics::GetLevelDuration() {
    // Loaded once, so the test and the subtraction use the same value even if another thread
    // stores a new one between them.
    float ready = gLevelReadyTime.load();
    if (ready < 0) return std::nullopt;
    return TimeUtils::RealtimeSinceStartup() - ready;
}

ZanticAnalytics::Data ZanticAnalytics::LevelBlock() {
    auto hooks = AnalyticsHooks::Current();
    // A missing hook and a hook that returns nothing both end in default facts.
    LevelFacts facts = hooks->levelData ? hooks->levelData().value_or(LevelFacts{}) : LevelFacts{};
    std::optional<int32_t> playNum;
    if (InfraState::Instance) playNum = InfraState::Instance->PlayNum.Value();
    auto duration = GetLevelDuration();
    Data block = Data::object();
    block["level_num"] = OrNull(facts.levelNumFlat);
    block["level_set_num"] = OrNull(facts.levelSetNum);
    block["level_set_level_num"] = OrNull(facts.levelSetLevelNum);
    block["level_name"] = OrNull(facts.levelName);
    block["max_levels"] = OrNull(facts.maxLevels);
    block["win_count"] = OrNull(facts.winCount);
    block["skip_count"] = OrNull(facts.skipCount);
    block["play_num"] = OrNull(playNum);
    block["duration"] = duration ? FloatJson(*duration) : Data(nullptr);
    block["meta"] = facts.meta;
    block["all_levels"] = OrNull(facts.allLevels);
    return block;
}

ZanticAnalytics::Data ZanticAnalytics::DDNA_LevelData() {
    auto hooks = AnalyticsHooks::Current();
    LevelFacts facts = hooks->levelData ? hooks->levelData().value_or(LevelFacts{}) : LevelFacts{};
    // Level 12 named "Cave" gives missionName "12 - Cave" and missionID "Cave". With neither
    // known, the name is " - " and the id is null.
    std::string num = facts.levelNumFlat ? std::to_string(*facts.levelNumFlat) : std::string();
    return Data{{"missionName", num + " - " + facts.levelName.value_or("")}, {"missionID", OrNull(facts.levelName)}};
}

void ZanticAnalytics::ResetForTests() { gLevelReadyTime = -1.0f; }

// Level_Ready lives here because it owns the level-ready time.
void ZanticAnalytics::Level_Ready() {
    // Stored before the event is built, so the duration in its own level block is close to 0 and
    // not counted from the previous level.
    gLevelReadyTime = TimeUtils::RealtimeSinceStartup();
    InfoWithLevelData("level.ready");
}

} // namespace Zantic::Zanlib
