// PrivacySystem.h: the consent and EEA-region state, and the gate for personal data.
//
// The gate AllowedToCollectPII opens when the device is known to be outside the EEA or the user
// granted consent. Actions that touch personal data wait in a queue until it opens, then run once
// each, in the order queued. The region is settled once for the install by the first source that
// gives a definite answer (InEEA or NotInEEA): the platform check, the web lookup's country, the
// telephony country, or an EEA locale. An Unknown answer from the platform check settles nothing:
// it only releases whoever waits for the check, so a later source can still decide. How the region
// was settled is reported once per install ("privacy.geo").
//
// All state is static; RunCreationStep is the creation step of the scene singleton. Main thread.
#pragma once

#include "engine/async/Task.h"
#include "engine/platform/MobileServices.h"
#include "framework/state/StateProperty.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Zantic::Zanlib {

// The user's consent (persisted as these numbers).
enum class ConsentState : int32_t { Unknown = 0, Granted = 1, Revoked = 2 };
// Whether the device is in the EEA (persisted as these numbers).
using EeaRegionState = engine::EeaRegionState;

// What the privacy system reads from elsewhere. Unset members take the defaults.
struct PrivacySystemHooks {
    // The configuration switch privacy_system (default on).
    std::function<bool()> privacySystemEnabled;
};

class PrivacySystem {
public:
    // The label prefix of answers from the platform check.
    static constexpr const char* PlatformCheckSource = "MobileServices";

    // ---- Persisted state ----
    static BoolStateProperty& AllowedToCollectPII();          // "privacy.pii_allowed"
    static EnumStateProperty<ConsentState>& ConsentStatus();  // "privacy.consent"
    static EnumStateProperty<EeaRegionState>& InEEA();        // "privacy.in_eea"

    // ---- Operations ----
    // The creation step: migration, platform check, subscriptions, report, gate, queued actions.
    static void RunCreationStep();
    // Runs `action` now when the gate is open, else queues it.
    static void DoOnceWhenAllowedToCollectPII(std::function<void()> action);
    // The region, waiting for the platform check when it is still running.
    static engine::Task<EeaRegionState> WaitForEEA();
    // "privacy.show_prompt".
    static void MarkPromptShow();
    // Consent granted, then "privacy.user_accept".
    static void MarkUserAccepted();
    // Starts the platform's EEA check, once per run and only while the region is unsettled.
    static void RequestCheckIsInEEARegion();
    // Settles the region from the first definite answer; releases the check's waiters.
    static void SetEEA(EeaRegionState state, const std::string& source);

    // ---- In memory ----
    static const std::string& eeaValueSource();                          // who settled the region this run
    static const std::optional<std::string>& CountryCodeViaLocale();     // platform's locale country
    static const std::optional<std::string>& CountryCodeViaTelephony();  // platform's telephony country
    static std::optional<float> checkDuraiton();                         // seconds the platform check took
    static size_t PendingActionCount();                                  // actions waiting for the gate

    // Installs the hooks.
    static void SetHooks(PrivacySystemHooks hooks);
    // A fresh run: drops the in-memory state, the queue and the subscriptions (tests).
    static void ResetForTests();

private:
    static void CheckCountryCode();
    static void CheckCountryInstant();
    static void TryReport();
    static void RecomputeGate();
    static void RunWaitingActions();
};

} // namespace Zantic::Zanlib
