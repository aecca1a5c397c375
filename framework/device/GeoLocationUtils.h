// GeoLocationUtils.h: the device's country.
//
// Instantly from the telephony country when the SIM reports a valid one, and once per run from
// a web lookup (GET of the "geo" host setting, 10 s time-out, reply {"cc":"US"}). A reply whose
// cc is not exactly two upper-case letters counts as a failed lookup: the country is "XX". The
// lookup's result is stored as "geo.aws_cc" on every run, which wakes the privacy gate's region
// check. Main thread; the waits resume across frames.
#pragma once

#include "engine/async/Task.h"
#include "framework/state/StateProperty.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace Zantic::Zanlib {

class GeoLocationUtils {
public:
    // The country of a failed web lookup.
    static constexpr const char* ErrorCode = "XX";

    // The web lookup's reply.
    struct GeoLocationResponse {
        std::string cc; // two-letter country code
    };

    // Takes the telephony country now and starts the web lookup (once per run).
    static void RequestValue();
    // CountryCode at once when known, else the web lookup's result ("XX" on failure).
    static engine::Task<std::string> WaitForCountryCode();

    // The best country code known in this run ("" while none).
    static const std::string& CountryCode();
    // The last web lookup's result, persisted ("XX" when it failed).
    static StringStateProperty& AwsCountryCode();
    // The telephony country, upper case; none when not taken or absent.
    static const std::optional<std::string>& CountryCodeViaTelephony();
    // Never set here; kept for the privacy report's symmetry.
    static const std::optional<std::string>& CountryCodeViaLocale();
    // Seconds the web lookup took; none before it ended.
    static std::optional<float> ccCheckDuration();

    // The lookup address (the "geo" host setting).
    static std::string GeoUrl();
    // Whether `code` is exactly two upper-case ASCII letters.
    static bool IsCountryCode(const std::string& code);

    // A fresh run: forgets the loader and the in-memory values; re-reads the property (tests).
    static void ResetForTests();

private:
    static void TakeTelephonyCountry();
    static engine::Task<std::string> FetchGeo();
};

void from_json(const nlohmann::json& j, GeoLocationUtils::GeoLocationResponse& r);

} // namespace Zantic::Zanlib
