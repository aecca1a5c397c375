// MobileServices.cpp
#include "engine/platform/MobileServices.h"

#include "engine/async/Assert.h"
#include "engine/core/Log.h"

#include "engine/async/Scheduler.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace engine {

// Unknown shares the final return with values outside the enum, so the result is never null.
const char* EeaRegionStateName(EeaRegionState state) {
    switch (state) {
    case EeaRegionState::InEEA: return "InEEA";
    case EeaRegionState::NotInEEA: return "NotInEEA";
    case EeaRegionState::Unknown: break;
    }
    return "Unknown";
}

// ---------------------------------------------------------------------------------------------
// Scripted state
// ---------------------------------------------------------------------------------------------

namespace {

// One object holds all scripted answers and recorded calls, so Reset can restore every default
// with a single assignment.
struct Script {
    EeaRegionState eea = EeaRegionState::Unknown;     // answer of the region check
    std::optional<std::string> eeaMethod;             // its deciding method
    int eeaChecks = 0;                                // checks requested
    std::optional<std::string> telephony;             // SIM country
    bool localeScripted = false;                      // locale country set by a test
    std::optional<std::string> locale;                // that country
    std::vector<MobileServices::ShareRequest> shares; // share-sheet requests
};

Script& S() {
    static Script script;
    return script;
}

} // namespace

void MobileServices::RequestEeaCheck(EeaCallback callback) {
    ENGINE_ASSERT_MAIN_THREAD();
    ++S().eeaChecks;
    // The answer is copied at request time: a ScriptEeaAnswer made before the posted callback runs
    // affects only later checks.
    EeaRegionState state = S().eea;
    std::optional<std::string> method = S().eeaMethod;
    MainThread::Post([callback = std::move(callback), state, method] {
        // An empty callback is allowed; the check has still been counted.
        if (callback) callback(state, method);
    });
}

void MobileServices::ScriptEeaAnswer(EeaRegionState state, std::optional<std::string> method) {
    S().eea = state;
    S().eeaMethod = std::move(method);
}

int MobileServices::EeaCheckCount() { return S().eeaChecks; }

std::optional<std::string> MobileServices::TelephonyCountry() { return S().telephony; }
void MobileServices::SetTelephonyCountry(std::optional<std::string> code) { S().telephony = std::move(code); }

// A scripted value wins over the environment. Otherwise the first non-empty variable decides
// alone, even if it names no country: LC_ALL=C with LANG=de_DE gives nullopt, not "DE".
std::optional<std::string> MobileServices::LocaleCountry() {
    if (S().localeScripted) return S().locale;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return CountryOfLocale(v);
    }
    return std::nullopt;
}

void MobileServices::SetLocaleCountry(std::optional<std::string> code) {
    // The flag is separate from the value so that a scripted nullopt means "no country" instead of
    // falling back to the environment.
    S().localeScripted = true;
    S().locale = std::move(code);
}

// Takes the part after the first underscore, cut at an encoding or modifier: "de_at.UTF-8" gives
// "at.UTF-8", then "at", then "AT". Anything but two letters is refused, so "C", "es_419" and
// "zh_Hant_TW" give nullopt.
std::optional<std::string> MobileServices::CountryOfLocale(const std::string& locale) {
    auto underscore = locale.find('_');
    if (underscore == std::string::npos) return std::nullopt;
    std::string rest = locale.substr(underscore + 1);
    // Without a suffix the search returns npos, which keeps the whole rest.
    rest = rest.substr(0, rest.find_first_of(".@"));
    if (rest.size() != 2 || !std::all_of(rest.begin(), rest.end(), [](unsigned char c) { return std::isalpha(c); }))
        return std::nullopt;
    for (char& c : rest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return rest;
}

// ---------------------------------------------------------------------------------------------
// Classification
// ---------------------------------------------------------------------------------------------

EeaRegionState MobileServices::ClassifyCountry(const std::optional<std::string>& code) {
    // "Unknown" is compared before upper-casing, so only this exact spelling matches.
    if (!code || code->empty() || *code == "Unknown") return EeaRegionState::Unknown;
    // Wider than EEA membership: GB, CH and TR are in it too, and Greece and Britain appear under
    // two codes each (GR/EL, GB/UK). Entries must be upper case, as the search is exact.
    static constexpr std::array<std::string_view, 44> kEea = {
        "AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE", "IT",
        "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB", "GF", "PF",
        "TF", "EL", "UK", "IS", "LI", "NO", "CH", "AL", "BA", "MK", "XK", "ME", "RS", "TR"};
    std::string upper = *code;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Any other non-empty text counts as outside: "fr" becomes "FR" and is InEEA, while "US" or
    // "France" is NotInEEA.
    return std::find(kEea.begin(), kEea.end(), upper) != kEea.end() ? EeaRegionState::InEEA : EeaRegionState::NotInEEA;
}

void MobileServices::ShareText(const std::string& text, const std::string& subject) {
    ENGINE_ASSERT_MAIN_THREAD();
    S().shares.push_back({text, subject});
    Log::Info("share sheet: " + text);
}

// Returns a copy, so a caller's list survives later shares and Reset.
std::vector<MobileServices::ShareRequest> MobileServices::ShareRequests() { return S().shares; }

// Also clears the locale flag, so LocaleCountry reads the environment again.
void MobileServices::Reset() { S() = Script{}; }

} // namespace engine
