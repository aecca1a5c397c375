// StateBase.cpp: the root registration, lookups, text overrides, property registration.
#include "framework/state/StateBase.h"

#include "framework/state/SerializationUtils.h"
#include "framework/state/StateReport.h"

#include <cstdio>

namespace Zantic::Zanlib {

namespace {
StateBase* gRootState = nullptr;

// Parses "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss" or "yyyy-MM-dd HH:mm:ss", with an optional "Z" (UTC).
DateTime ParseDateTimeText(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char sep = 0;
    int consumed = 0;
    // %n stores the characters read so far and does not add to the returned count. "2024-03-05"
    // gives n = 3 and consumed = 10; with a time part n is 7 and the second %n raises consumed to
    // 19.
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%n%c%2d:%2d:%2d%n", &y, &mo, &d, &consumed, &sep, &h, &mi, &s, &consumed);
    bool dateOnly = n == 3;
    if (!(dateOnly || (n == 7 && (sep == 'T' || sep == ' '))))
        throw std::invalid_argument("'" + text + "' is not a valid DateTime");
    // Whatever follows the matched part must be nothing or "Z", so fractions of a second and
    // numeric offsets are refused.
    std::string rest = text.substr(static_cast<size_t>(consumed));
    if (!(rest.empty() || rest == "Z") || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || y < 1)
        throw std::invalid_argument("'" + text + "' is not a valid DateTime");
    // Days from civil date (proleptic Gregorian), relative to 0001-01-01.
    auto daysFromCivil = [](int64_t yy, int64_t mm, int64_t dd) {
        // January and February count as the last months of the previous year, which puts the leap
        // day at the end of the counted year and keeps month offsets free of leap-year cases.
        yy -= mm <= 2;
        int64_t era = (yy >= 0 ? yy : yy - 399) / 400;
        int64_t yoe = yy - era * 400;
        // Days since 1 March. For 1970-01-01 yy is 1969, era 4 and yoe 369; doy is 306 and doe
        // 135080, and 4 * 146097 + 135080 - 719468 gives 0.
        int64_t doy = (153 * (mm + (mm > 2 ? -3 : 9)) + 2) / 5 + dd - 1;
        int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe - 719468;  // days since 1970-01-01
    };
    int64_t days = daysFromCivil(y, mo, d);
    int64_t secs = days * 86400 + h * 3600 + mi * 60 + s;
    DateTime dt = DateTime::FromUnixMs(secs * 1000);
    // The kind is only a label: the same clock time gives the same ticks with or without "Z".
    dt.kind = rest == "Z" ? DateTimeKind::Utc : DateTimeKind::Unspecified;
    return dt;
}
} // namespace

// ---- Property registration ----------------------------------------------------------------

StatePropertyBase<void>::StatePropertyBase(StateBase* owner, std::string name, PersistTiming persistTiming,
                                           std::optional<std::string> legacyPrefName)
    : name_(std::move(name)), settingName_(legacyPrefName ? *legacyPrefName : "game." + name_),
      persistTiming_(persistTiming) {
    // This runs while both the property and its owner are still being constructed, so the owner
    // may only store the pointer. Its lists exist by then, because the StateBase part is built
    // before the members of a derived class.
    if (owner) owner->AddStateProperty(this);
}

// ---- Construction -------------------------------------------------------------------------

StateBase::StateBase(std::string className, StateBase* parent) : name_(std::move(className)) {
    if (name_ == "State") {
        // The check comes before the assignment, so a second root throws and the first stays
        // registered.
        if (gRootState) throw InvalidOperationError("Multiple classes names 'State' derive from 'StateBase'");
        gRootState = this;
    }
    // Joining the parent comes after the root check, so a constructor that throws there leaves no
    // pointer to a dead object in the parent's list.
    if (parent) parent->AddSubState(this);
}

StateBase::~StateBase() {
    // Destroying a state other than the root must not clear the registration. The parent's list is
    // not updated here, so a sub-state has to live as long as its parent is used.
    if (gRootState == this) gRootState = nullptr;
}

StateBase* StateBase::GetRootState() { return gRootState; }

// ---- Lookups ------------------------------------------------------------------------------

StatePropertyBase<>* StateBase::FindProp(const std::string& name) const {
    // Own properties are searched before any sub-state, so a property here hides one of the same
    // name further down. Null lets the recursion go on to the next sub-state; GetProp turns a
    // final null into an exception.
    for (auto* p : stateProperties_)
        if (p->Name() == name) return p;
    for (auto* s : subStates_)
        if (auto* p = s->FindProp(name)) return p;
    return nullptr;
}

StatePropertyBase<>& StateBase::GetProp(const std::string& stateFieldName) const {
    if (auto* p = FindProp(stateFieldName)) return *p;
    throw InvalidOperationError("State property '" + stateFieldName + "' was not found");
}

// ---- Overrides from texts -----------------------------------------------------------------

void StateBase::SetStateValuesFromStrings(const std::vector<std::pair<std::string, std::string>>& stateOverrides) {
    for (const auto& [name, text] : stateOverrides) {
        StatePropertyBase<>& p = GetProp(name);
        // Properties that do not hold a single value are passed over without a report.
        if (!p.IsSingle()) continue;
        // The cast is unchecked and relies on IsSingle being true only for classes derived from
        // SingleStatePropertyBase.
        auto& single = static_cast<SingleStatePropertyBase&>(p);
        StateValueType type = single.PropertyType();
        StateValue value;
        try {
            // Each case calls the parser that returns the property's own type, so the value passed
            // to SetValueAsObject matches it. Cases and parsers have to stay paired.
            switch (type) {
            case StateValueType::Bool: value = detail::ParseBoolText(text); break;
            case StateValueType::Int32: value = detail::ParseInt32Text(text); break;
            case StateValueType::Int64: value = detail::ParseInt64Text(text); break;
            case StateValueType::Single: value = detail::ParseFloatText(text); break;
            case StateValueType::DateTime: value = ParseDateTimeText(text); break;
            case StateValueType::String:
            case StateValueType::Enum: throw std::invalid_argument("no text parser for this type");
            }
        } catch (const std::exception& e) {
            StateReport::Error("Failed to parse state value '" + text + "' to type " + StateValueTypeName(type) + ": " +
                               e.what());
            // A bad text leaves its property unchanged and the loop goes on, unlike an unknown
            // name, for which GetProp throws out of the method.
            continue;
        }
        single.SetValueAsObject(value);
        StateReport::Info("State value set: " + name + " = " + text);
    }
}

// ---- Value helpers ------------------------------------------------------------------------

const char* StateValueTypeName(StateValueType type) {
    switch (type) {
    case StateValueType::Bool: return "Boolean";
    case StateValueType::Int32: return "Int32";
    case StateValueType::Int64: return "Int64";
    case StateValueType::Single: return "Single";
    case StateValueType::String: return "String";
    case StateValueType::DateTime: return "DateTime";
    case StateValueType::Enum: return "Enum";
    }
    // Reached if the value matches none of the cases, so error texts still get a printable name.
    return "?";
}

std::string DateTimeText(const DateTime& dt) {
    int64_t secs = (dt.ticks - DateTime::kUnixEpochTicks) / 10000000;
    // Division truncates toward zero, so times before 1970 need rounding down. One tick before the
    // epoch gives secs = 0, corrected to -1, which prints as 1969-12-31 23:59:59.
    if (dt.ticks < DateTime::kUnixEpochTicks && (dt.ticks - DateTime::kUnixEpochTicks) % 10000000 != 0) --secs;
    // Days are rounded down in the same way, which keeps rem between 0 and 86399: secs = -1 gives
    // days = -1 and rem = 86399.
    int64_t days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
    int64_t rem = secs - days * 86400;
    // Civil date from days since 1970-01-01.
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // The divisions take out the leap days before dividing by 365. This reverses the day count in
    // ParseDateTimeText: for day 0, doe is 135080, yoe 369 and doy 306.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    // Months run from March = 0, so 0 to 9 become March to December and 10 and 11 become January
    // and February, which belong to the next calendar year. Day 0 has mp = 10, giving month 1, and
    // 1969 becomes 1970.
    int64_t m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
    char buf[128];
    // Fractions of a second and the kind are not printed. ParseDateTimeText can read this form
    // back, but the result is then Unspecified even if the source was UTC.
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(rem / 3600),
                  static_cast<long long>(rem / 60 % 60), static_cast<long long>(rem % 60));
    return buf;
}

} // namespace Zantic::Zanlib
