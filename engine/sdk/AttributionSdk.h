// AttributionSdk.h: stand-in for the install-attribution SDK.
//
// The adapter configures it (log level, app GUID, attribution retrieval, consent mode, partner,
// sleep, ad-tracking limit), installs its handlers, initialises it and links the install to an
// identity. Nothing leaves the machine: every call is recorded, and a test (or a scripted answer
// set up front) delivers the attribution payload through the installed handler, as the real SDK
// would some time after start-up. Main thread.
#pragma once

#include "engine/sdk/SdkCallLog.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace engine {

class AttributionSdk {
public:
    // The SDK's lowest log level: no logging.
    static constexpr int kLogLevelNone = 0;

    // ---- What the adapter calls ----
    static void SetLogLevel(int level);
    static void SetAppGuid(const std::string& guid);
    static void SetRetrieveAttribution(bool retrieve);
    static void SetIntelligentConsentManagement(bool on);
    static void SetPartnerName(const std::string& name);
    static void SetPartnerApp(const std::string& app);
    static void SetSleep(bool sleep);
    static void SetLimitAdTracking(bool limit);
    // Receives the attribution as JSON text.
    static void SetAttributionHandler(std::function<void(const std::string& json)> handler);
    // Called when the consent status changes.
    static void SetConsentStatusChangeHandler(std::function<void()> handler);
    // Starts the SDK; a scripted payload is delivered now through the attribution handler.
    static void Init();
    // Links the install to the given identities.
    static void IdentityLink(const std::map<std::string, std::string>& identities);
    // The attribution text stored so far ("" before any).
    static std::string GetAttribution();
    static bool IsInitialized();

    // ---- Test side ----
    // A payload to deliver at Init (none: nothing is delivered until DeliverAttribution).
    static void ScriptAttribution(std::optional<std::string> json);
    // Stores `json` and hands it to the attribution handler, if one is installed.
    static void DeliverAttribution(const std::string& json);
    // Calls the consent handler, if one is installed.
    static void DeliverConsentChange();
    static SdkCallLog& Log();
    // Forgets handlers, state, the script and the log.
    static void Reset();
};

} // namespace engine
