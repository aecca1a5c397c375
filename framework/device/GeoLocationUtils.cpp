// GeoLocationUtils.cpp
#include "framework/device/GeoLocationUtils.h"

#include "engine/platform/MobileServices.h"
#include "framework/base/AsyncLoader.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/HttpUtils.h"
#include "framework/base/IdentitySettings.h"
#include "framework/base/TimeUtils.h"

#include <cctype>
#include <memory>
#include <vector>

namespace Zantic::Zanlib {

void from_json(const nlohmann::json& j, GeoLocationUtils::GeoLocationResponse& r) { j.at("cc").get_to(r.cc); }

// ---------------------------------------------------------------------------------------------
// State of the run
// ---------------------------------------------------------------------------------------------

namespace {

std::unique_ptr<StringStateProperty> NewAwsProperty() {
    return std::make_unique<StringStateProperty>(nullptr, "geo.aws_cc");
}

struct GeoState {
    std::string countryCode;                          // best known code
    std::unique_ptr<StringStateProperty> awsCountryCode = NewAwsProperty(); // last web result, persisted
    std::optional<std::string> viaTelephony;          // telephony country
    std::optional<std::string> viaLocale;             // never set here
    float ccCheckStart = 0;                           // when the lookup began
    std::optional<float> ccCheckDuration;             // how long it took
    std::unique_ptr<AsyncLoader<std::string>> loader; // the one web lookup of the run
};

GeoState& G() {
    static auto* state = new GeoState();
    return *state;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

const std::string& GeoLocationUtils::CountryCode() { return G().countryCode; }
StringStateProperty& GeoLocationUtils::AwsCountryCode() { return *G().awsCountryCode; }
const std::optional<std::string>& GeoLocationUtils::CountryCodeViaTelephony() { return G().viaTelephony; }
const std::optional<std::string>& GeoLocationUtils::CountryCodeViaLocale() { return G().viaLocale; }
std::optional<float> GeoLocationUtils::ccCheckDuration() { return G().ccCheckDuration; }

std::string GeoLocationUtils::GeoUrl() { return IdentitySettings::Host("geo"); }

bool GeoLocationUtils::IsCountryCode(const std::string& code) {
    return code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z';
}

// ---------------------------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------------------------

void GeoLocationUtils::TakeTelephonyCountry() {
    GeoState& g = G();
    if (g.viaLocale || g.viaTelephony) return;
    std::optional<std::string> tel = engine::MobileServices::TelephonyCountry();
    if (!tel) return;
    g.viaTelephony = Upper(*tel);
    if (!g.viaTelephony->empty() && *g.viaTelephony != "UNKNOWN" && g.viaTelephony->size() == 2)
        g.countryCode = *g.viaTelephony;
}

engine::Task<std::string> GeoLocationUtils::FetchGeo() {
    ZAN_MAIN_THREAD_ONLY;
    GeoState& g = G();
    g.ccCheckStart = TimeUtils::RealtimeSinceStartup();
    std::string result;
    try {
        engine::Task<GeoLocationResponse> request =
            HttpUtils::HttpReq<GeoLocationResponse>(GeoUrl(), "GET", {}, 10000, std::nullopt, "FetchGeo");
        GeoLocationResponse reply = co_await request;
        // The code becomes part of addresses and stored state: only a well-formed one is taken.
        if (!IsCountryCode(reply.cc)) throw std::runtime_error("the reply's country code is not two upper-case letters");
        result = reply.cc;
    } catch (const std::exception& e) {
        DebugX::LogWarning(std::string("Failed to fetch geo location, error: ") + e.what());
        result = ErrorCode;
    } catch (...) {
        DebugX::LogWarning("Failed to fetch geo location, error: unknown");
        result = ErrorCode;
    }
    g.countryCode = result;
    g.ccCheckDuration = TimeUtils::RealtimeSinceStartup() - g.ccCheckStart;
    g.awsCountryCode->SetValue(result);
    co_return result;
}

void GeoLocationUtils::RequestValue() {
    ZAN_MAIN_THREAD_ONLY;
    TakeTelephonyCountry();
    GeoState& g = G();
    if (!g.loader) g.loader = std::make_unique<AsyncLoader<std::string>>([] { return FetchGeo(); });
    g.loader->RequestValue();
}

engine::Task<std::string> GeoLocationUtils::WaitForCountryCode() {
    ZAN_MAIN_THREAD_ONLY;
    GeoState& g = G();
    if (!g.countryCode.empty()) co_return g.countryCode;
    if (!g.loader) g.loader = std::make_unique<AsyncLoader<std::string>>([] { return FetchGeo(); });
    engine::Task<std::string> lookup = g.loader->WaitForValue();
    co_return co_await lookup;
}

void GeoLocationUtils::ResetForTests() {
    GeoState& g = G();
    // A loader still in flight is kept until its load ends (the load runs on it); the next run
    // gets a new one. Finished ones go at the next reset, the rest at exit.
    static std::vector<std::unique_ptr<AsyncLoader<std::string>>> retired;
    std::erase_if(retired, [](const auto& l) { return l->IsLoadComplete(); });
    if (g.loader && !g.loader->IsLoadComplete()) retired.push_back(std::move(g.loader));
    g.loader.reset();
    g.countryCode.clear();
    g.viaTelephony.reset();
    g.viaLocale.reset();
    g.ccCheckStart = 0;
    g.ccCheckDuration.reset();
    // Re-read from the store at the next read, as a new run would.
    g.awsCountryCode = NewAwsProperty();
}

} // namespace Zantic::Zanlib
