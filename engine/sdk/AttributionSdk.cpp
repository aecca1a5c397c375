/*
 * Keeps a process-wide record of how the SDK was configured and passes attribution payloads and
 * consent changes to the installed handlers. The plain setters only write to the call log; nothing
 * here reads their values back. One state object backs the static methods, so what one caller sets
 * holds for the others until Reset. A payload goes from ScriptAttribution through Init, or
 * straight from a caller, into DeliverAttribution, which stores it and then calls the handler.
 */
#include "engine/sdk/AttributionSdk.h"

#include "engine/async/Assert.h"

namespace engine {

namespace {

struct AttributionState {
    SdkCallLog log;                                   // recorded calls
    std::function<void(const std::string&)> onAttribution; // installed handler
    std::function<void()> onConsent;                  // installed handler
    std::optional<std::string> scripted;              // payload delivered at Init
    std::string stored;                               // last delivered payload
    bool initialized = false;                         // Init ran
};

// Built on the first call, so it exists however early another static object's constructor reaches
// the SDK.
AttributionState& S() {
    static AttributionState s;
    return s;
}

} // namespace

void AttributionSdk::SetLogLevel(int level) { S().log.Add("SetLogLevel", {level}); }
void AttributionSdk::SetAppGuid(const std::string& guid) { S().log.Add("SetAppGuid", {guid}); }
void AttributionSdk::SetRetrieveAttribution(bool retrieve) { S().log.Add("SetRetrieveAttribution", {retrieve}); }
void AttributionSdk::SetIntelligentConsentManagement(bool on) { S().log.Add("SetIntelligentConsentManagement", {on}); }
void AttributionSdk::SetPartnerName(const std::string& name) { S().log.Add("SetPartnerName", {name}); }
void AttributionSdk::SetPartnerApp(const std::string& app) { S().log.Add("SetPartnerApp", {app}); }
void AttributionSdk::SetSleep(bool sleep) { S().log.Add("SetSleep", {sleep}); }
void AttributionSdk::SetLimitAdTracking(bool limit) { S().log.Add("SetLimitAdTracking", {limit}); }

void AttributionSdk::SetAttributionHandler(std::function<void(const std::string&)> handler) {
    S().log.Add("SetAttributionHandler");
    S().onAttribution = std::move(handler);
}

void AttributionSdk::SetConsentStatusChangeHandler(std::function<void()> handler) {
    S().log.Add("SetConsentStatusChangeHandler");
    S().onConsent = std::move(handler);
}

void AttributionSdk::Init() {
    ENGINE_ASSERT_MAIN_THREAD();
    S().log.Add("Init");
    S().initialized = true;
    // The handler must be installed before this point to be called; one installed later can still
    // read the payload through GetAttribution. The script is kept, so a second Init delivers it
    // again.
    if (S().scripted) DeliverAttribution(*S().scripted);
}

void AttributionSdk::IdentityLink(const std::map<std::string, std::string>& identities) {
    ENGINE_ASSERT_MAIN_THREAD();
    nlohmann::ordered_json obj = nlohmann::ordered_json::object();
    // std::map iterates in key order, so b=2 inserted before a=1 is still logged as a, then b.
    for (const auto& [k, v] : identities) obj[k] = v;
    S().log.Add("IdentityLink", nlohmann::ordered_json::array({obj}));  // {obj} alone is a copy of obj for clang
}

std::string AttributionSdk::GetAttribution() {
    ENGINE_ASSERT_MAIN_THREAD();
    return S().stored;
}
bool AttributionSdk::IsInitialized() { return S().initialized; }

void AttributionSdk::ScriptAttribution(std::optional<std::string> json) { S().scripted = std::move(json); }

void AttributionSdk::DeliverAttribution(const std::string& json) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Stored before the handler runs, so a handler that calls GetAttribution already gets the new
    // text.
    S().stored = json;
    if (S().onAttribution) S().onAttribution(json);
}

void AttributionSdk::DeliverConsentChange() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (S().onConsent) S().onConsent();
}

SdkCallLog& AttributionSdk::Log() { return S().log; }

void AttributionSdk::Reset() {
    // The state object is emptied, not replaced, so a reference taken from Log() stays valid.
    AttributionState& s = S();
    s.log.Clear();
    s.onAttribution = nullptr;
    s.onConsent = nullptr;
    s.scripted.reset();
    s.stored.clear();
    s.initialized = false;
}

} // namespace engine
