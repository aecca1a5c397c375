// MobileServices.h: stand-ins for the phone's mobile-services package.
//
// The EEA-region check answers exactly once per request, at the next frame on the main thread:
// Unknown with no deciding method unless a test scripts another answer. The telephony country
// is none (a desktop has no SIM) unless scripted; the locale country is read from the
// environment's locale (LC_ALL, LC_MESSAGES, LANG: "de_AT.UTF-8" gives "AT") unless scripted.
// The country classification follows the region list the privacy rules use. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Whether the device is in the European Economic Area (persisted as these numbers).
enum class EeaRegionState : int32_t { Unknown = 0, InEEA = 1, NotInEEA = 2 };

// The enumerator's name: "Unknown", "InEEA", "NotInEEA".
const char* EeaRegionStateName(EeaRegionState state);

class MobileServices {
public:
    // Receives the region and the name of the deciding method ("GoogleService", "Telephony",
    // "Timezone", "Locale"), or none.
    using EeaCallback = std::function<void(EeaRegionState, const std::optional<std::string>& method)>;

    // Starts the region check; `callback` runs once at the next frame.
    static void RequestEeaCheck(EeaCallback callback);
    // The answer later checks give (tests).
    static void ScriptEeaAnswer(EeaRegionState state, std::optional<std::string> method);
    // Number of region checks requested so far.
    static int EeaCheckCount();

    // The SIM's country code as reported (any case), or none.
    static std::optional<std::string> TelephonyCountry();
    static void SetTelephonyCountry(std::optional<std::string> code);
    // The locale's country code, or none.
    static std::optional<std::string> LocaleCountry();
    static void SetLocaleCountry(std::optional<std::string> code);
    // The country part of a locale name ("en_US.UTF-8" -> "US"); none for "C", "POSIX" or none.
    static std::optional<std::string> CountryOfLocale(const std::string& locale);

    // none, "" or "Unknown" -> Unknown; a listed code (any case) -> InEEA; anything else -> NotInEEA.
    static EeaRegionState ClassifyCountry(const std::optional<std::string>& code);

    // A share-sheet request as the package received it.
    struct ShareRequest {
        std::string text;     // the shared text
        std::string subject;  // its subject line ("" for none)
    };
    // Opens the system share sheet. Here: records the request and logs the text.
    static void ShareText(const std::string& text, const std::string& subject);
    // Every share request so far, oldest first (tests).
    static std::vector<ShareRequest> ShareRequests();

    // Back to the unscripted answers and a zero count (tests).
    static void Reset();
};

} // namespace engine
