// KochavaService.h: the attribution service.
//
// Its creation step configures and starts the attribution SDK, sets the ad-tracking limit on the
// install's first run only (plain prefs marker "qex__latset"), and links the install to the app's
// host id ({ZTHostname}). Each attribution the SDK delivers is sent as "kochava.attribution": the
// summary {attrib_data} merged with every key of the provider's payload. A personal-data service.
#pragma once

#include "framework/base/ServiceBase.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace Zantic::Zanlib {

// The summary of an attribution payload.
struct AttribData {
    std::optional<bool> organic;          // none when the payload is unreadable
    std::string network = "UNKNOWN";      // attributing network
    std::string sub_network = "UNKNOWN";  // how the install was matched
    std::string attrib = "UNKNOWN";       // "organic", or network:sub_network
    std::optional<std::string> campaign;  // campaign group name
    std::optional<std::string> ad_set;    // campaign name
    std::optional<std::string> creative;  // creative
    std::optional<std::string> ad_id;     // ad id
    std::optional<std::string> click_id;  // click.id

    nlohmann::ordered_json ToJson() const;
};

class KochavaService : public ServiceBase {
public:
    static KochavaService& Instance() { return ServiceInstance<KochavaService>(); }
    KochavaService();

    std::string appGUID_Android;              // AppInfo.kochava_andorid_app_guid
    std::string appGUID_iOS;                  // AppInfo.kochava_ios_app_guid
    std::string appGUID_Editor;               // empty
    std::string kochavaPartnerName;           // empty
    std::string kochavaPartnerApp;            // empty
    int logLevel = 0;                         // the SDK's lowest level: no logging
    bool requestAttributionCallback = true;   // install the attribution handler
    bool appAdLimitTracking = false;          // limit ad tracking (first run only)
    bool sleepOnStart = false;
    bool intelligentConsentManagement = false;

    void OnCreate() override;

    // The SDK's stored attribution text once it is initialised, else "".
    std::string GetAttribution() const;
    // The attribution handler.
    void OnAttributionChange(const std::string& text);
    // The summary of a parsed payload.
    static AttribData ExtractAttribData(const nlohmann::ordered_json& document);
};

} // namespace Zantic::Zanlib
