/*
 * Configures and starts the attribution SDK, then reports what it delivers as an analytics event.
 * OnCreate applies the settings, installs the handlers and only then calls Init. Each delivered
 * text goes to OnAttributionChange, which parses it, has ExtractAttribData reduce it to an
 * AttribData, and sends that summary together with the payload. Callers may change the public
 * settings, but OnCreate reads them once, so changes must come before it.
 */
#include "framework/analytics/KochavaService.h"

#include "engine/sdk/AttributionSdk.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Utf8.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/DebugX.h"
#include "framework/device/AppInfo.h"
#include "framework/state/ZanticPrefs.h"

#include "engine/platform/PrefsStore.h"

namespace Zantic::Zanlib {

using engine::AttributionSdk;

namespace {

// A missing value becomes JSON null, so its key still appears in the summary.
nlohmann::ordered_json Text(const std::optional<std::string>& s) { return s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json(); }

std::optional<std::string> TextMember(const nlohmann::ordered_json& obj, const char* key) {
    auto it = obj.find(key);
    // A member of another type, such as a number, is treated like a missing one, so get cannot
    // throw here.
    if (it == obj.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

} // namespace

nlohmann::ordered_json AttribData::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["organic"] = organic ? nlohmann::ordered_json(*organic) : nlohmann::ordered_json();
    j["network"] = network;
    j["sub_network"] = sub_network;
    j["attrib"] = attrib;
    j["campaign"] = Text(campaign);
    j["ad_set"] = Text(ad_set);
    j["creative"] = Text(creative);
    j["ad_id"] = Text(ad_id);
    j["click_id"] = Text(click_id);
    return j;
}

KochavaService::KochavaService()
    : appGUID_Android(AppInfo::kochava_andorid_app_guid), appGUID_iOS(AppInfo::kochava_ios_app_guid) {}

void KochavaService::OnCreate() {
    // The editor id is a fallback for an empty Android id.
    const std::string guid = !appGUID_Android.empty() ? appGUID_Android : appGUID_Editor;
    AttributionSdk::SetLogLevel(logLevel);
    AttributionSdk::SetAppGuid(guid);
    AttributionSdk::SetRetrieveAttribution(requestAttributionCallback);
    AttributionSdk::SetIntelligentConsentManagement(intelligentConsentManagement);
    AttributionSdk::SetPartnerName(kochavaPartnerName);
    AttributionSdk::SetPartnerApp(kochavaPartnerApp);
    AttributionSdk::SetSleep(sleepOnStart);
    // Only the marker's presence counts, not its value. It is written after the limit, so a run
    // cut off between the two calls sets the limit again next time.
    if (!engine::PrefsStore::Main().HasKey("qex__latset")) {
        AttributionSdk::SetLimitAdTracking(appAdLimitTracking);
        ZanticPrefs::SetInt("qex__latset", 1);
    }
    // Handlers are attached before Init, so an attribution delivered right at start-up finds its
    // receiver.
    if (requestAttributionCallback)
        AttributionSdk::SetAttributionHandler([this](const std::string& text) { OnAttributionChange(text); });
    if (intelligentConsentManagement)
        AttributionSdk::SetConsentStatusChangeHandler([] { ZanticAnalytics::Info("kochava.consent_status_change", nullptr, true); });
    AttributionSdk::Init();
    AttributionSdk::IdentityLink({{"ZTHostname", AppInfo::hostname()}});
    DebugX::Log("KochavaService initialized");
}

std::string KochavaService::GetAttribution() const {
    return AttributionSdk::IsInitialized() ? AttributionSdk::GetAttribution() : std::string();
}

void KochavaService::OnAttributionChange(const std::string& text) {
    nlohmann::ordered_json document;
    AttribData summary;  // an unreadable payload keeps the empty summary
    try {
        // A syntax error throws before the summary is assigned, leaving organic null and the other
        // main fields at "UNKNOWN".
        document = engine::JsonInput::ParseOrderedOrThrow(text, engine::JsonKind::LinkPayload);
        summary = ExtractAttribData(document);
    } catch (const nlohmann::json::exception& e) {
        // The SDK's text is kept for the developers, as valid UTF-8 so the event can be written.
        document = {{"jsonText", engine::Utf8::Repair(text)}, {"parseError", e.what()}};
    }
    nlohmann::ordered_json head = {{"attrib_data", summary.ToJson()}};
    // Valid JSON that is not an object, such as "[1]", has no keys to merge, so the summary goes
    // out alone.
    ZanticAnalytics::Info("kochava.attribution", ZanticAnalytics::Merge(head, document.is_object() ? document : nullptr), true);
}

AttribData KochavaService::ExtractAttribData(const nlohmann::ordered_json& document) {
    AttribData d;
    if (!document.is_object()) return d;
    try {
        auto attribution = document.find("attribution");
        // Organic needs an explicit false, as a boolean or as the text "false". A missing key or
        // any other value counts as attributed, even if no network is named.
        const bool organic = attribution != document.end() &&
                             ((attribution->is_boolean() && !attribution->get<bool>()) ||
                              (attribution->is_string() && attribution->get<std::string>() == "false"));
        if (organic) {
            d.organic = true;
            // The network fields keep their "UNKNOWN" defaults for an organic install.
            d.attrib = "organic";
        } else {
            d.organic = false;
            d.network = TextMember(document, "network_key").value_or("UNKNOWN");
            d.sub_network = TextMember(document, "install_matched_by").value_or("UNKNOWN");
            // A network_key "net" matched by "click" gives "net:click"; with both missing the
            // result is "UNKNOWN:UNKNOWN".
            d.attrib = d.network + ":" + d.sub_network;
        }
        // The names shift by one level: the payload's campaign group becomes the campaign, and its
        // campaign becomes the ad set. These fields are filled for organic installs too.
        d.campaign = TextMember(document, "campaign_group_name");
        d.ad_set = TextMember(document, "campaign_name");
        d.creative = TextMember(document, "creative");
        d.ad_id = TextMember(document, "ad_id");
        if (auto click = document.find("click"); click != document.end() && click->is_object()) d.click_id = TextMember(*click, "id");
    } catch (const std::exception& e) {
        // Fields set before the exception are kept and returned.
        ZanticAnalytics::Exception("ExtractAttribData", e);
    }
    return d;
}

} // namespace Zantic::Zanlib
