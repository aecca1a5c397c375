// PrivacySystem.cpp
#include "framework/device/PrivacySystem.h"

#include "engine/async/TaskCompletionSource.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/ReportSink.h"
#include "framework/base/TimeUtils.h"
#include "framework/device/GeoLocationUtils.h"

#include <memory>
#include <vector>

namespace Zantic::Zanlib {

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

namespace {

// Everything the static PrivacySystem methods share. The StateProperty members are stored under
// their keys, while the other members last only until the state is replaced or the run ends.
struct PrivacyState {
    BoolStateProperty allowed{nullptr, "privacy.pii_allowed"};
    EnumStateProperty<ConsentState> consent{nullptr, "privacy.consent"};
    EnumStateProperty<EeaRegionState> inEea{nullptr, "privacy.in_eea"};
    BoolStateProperty deprecatedUserAccepted{nullptr, "privacy.accepted"};
    BoolStateProperty reportSent{nullptr, "privacy.report_sent"};

    std::string eeaValueSource;                                   // who settled the region this run
    std::optional<std::string> viaLocale, viaTelephony;           // the platform's countries
    std::optional<engine::TaskCompletionSource<EeaRegionState>> pending; // released by the check's answer
    float checkStart = 0;                                         // when the check began
    std::optional<float> checkDuration;                           // how long it took
    bool requestSent = false;                                     // the check was asked this run
    bool regionSetThisRun = false;                                // SetEEA settled it this run
    std::vector<std::function<void()>> waiting;                   // queued actions, in order
    PrivacySystemHooks hooks;                                     // outside reads
    engine::EventId awsSubscription = 0;                          // on the geo property
};

// Returns a reference to the pointer so that ResetForTests can swap in a new state. The state is
// created on first use and not deleted at program exit, so late callers during shutdown still find
// it.
PrivacyState*& Slot() {
    static PrivacyState* state = new PrivacyState();
    return state;
}
PrivacyState& P() { return *Slot(); }

// Whether the region was ever settled, in this run or an earlier one.
bool RegionEverSet() { return P().regionSetThisRun || P().inEea.ValueSet(); }

// A missing value becomes an explicit JSON null, so the report keeps the same keys whatever is
// known.
nlohmann::ordered_json OptionalText(const std::optional<std::string>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}
nlohmann::ordered_json OptionalNumber(const std::optional<float>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

} // namespace

BoolStateProperty& PrivacySystem::AllowedToCollectPII() { return P().allowed; }
EnumStateProperty<ConsentState>& PrivacySystem::ConsentStatus() { return P().consent; }
EnumStateProperty<EeaRegionState>& PrivacySystem::InEEA() { return P().inEea; }
const std::string& PrivacySystem::eeaValueSource() { return P().eeaValueSource; }
const std::optional<std::string>& PrivacySystem::CountryCodeViaLocale() { return P().viaLocale; }
const std::optional<std::string>& PrivacySystem::CountryCodeViaTelephony() { return P().viaTelephony; }
std::optional<float> PrivacySystem::checkDuraiton() { return P().checkDuration; }
size_t PrivacySystem::PendingActionCount() { return P().waiting.size(); }
void PrivacySystem::SetHooks(PrivacySystemHooks hooks) { P().hooks = std::move(hooks); }

// ---------------------------------------------------------------------------------------------
// Creation step and the gate
// ---------------------------------------------------------------------------------------------

void PrivacySystem::RunCreationStep() {
    ZAN_MAIN_THREAD_ONLY;
    PrivacyState& p = P();
    // Carries the older accepted flag over into the consent property. This comes before
    // RecomputeGate so that the first gate value already counts it.
    if (p.deprecatedUserAccepted.Value()) p.consent.SetValue(ConsentState::Granted);
    if (!RegionEverSet()) RequestCheckIsInEEARegion();
    p.awsSubscription = GeoLocationUtils::AwsCountryCode().OnChangeNoParams.Subscribe([] {
        DebugX::Log("Privacy: CountryCodeOnOnChangeNoParams called");
        CheckCountryCode();
        TryReport();
    });
    // Covers a region and web country that were both stored already but not yet reported; no
    // change event need follow to trigger it.
    TryReport();
    // Computes the gate once from the stored values; the two subscriptions below keep it up to
    // date after later changes.
    RecomputeGate();
    p.inEea.OnChangeNoParams.Subscribe([] { RecomputeGate(); });
    p.consent.OnChangeNoParams.Subscribe([] { RecomputeGate(); });
    bool enabled = p.hooks.privacySystemEnabled ? p.hooks.privacySystemEnabled() : true;
    // Has to follow RecomputeGate, which would otherwise overwrite the forced value with its own
    // result.
    if (!enabled) p.allowed.SetValue(true);
    // Runs what was queued before this step. The subscription comes afterwards, so gate changes
    // made above do not start a run of their own and this one call covers them.
    RunWaitingActions();
    p.allowed.OnChangeNoParams.Subscribe([] { RunWaitingActions(); });
}

void PrivacySystem::RecomputeGate() {
    PrivacyState& p = P();
    // A known NotInEEA opens the gate whatever the consent is, while InEEA and Unknown both need
    // Granted. An Unknown region with Unknown consent therefore keeps it closed.
    p.allowed.SetValue(p.inEea.Value() == EeaRegionState::NotInEEA || p.consent.Value() == ConsentState::Granted);
}

void PrivacySystem::RunWaitingActions() {
    PrivacyState& p = P();
    if (!p.allowed.Value()) return;
    // Iterates over a copy because an action may change the queue, which would invalidate
    // iterators into it.
    std::vector<std::function<void()>> copy = p.waiting;
    for (auto& action : copy) {
        try {
            action();
        } catch (...) {
            // A throwing action is reported and still removed below, so it neither blocks the ones
            // after it nor runs again.
            ReportSink::Exception("privacy.do_allowed_action", std::current_exception());
        }
        // Remove this one entry (the first still queued); actions queued meanwhile stay.
        if (!p.waiting.empty()) p.waiting.erase(p.waiting.begin());
    }
}

// An action run at once throws straight to the caller, whereas one run from the queue has its
// exception caught and reported.
void PrivacySystem::DoOnceWhenAllowedToCollectPII(std::function<void()> action) {
    ZAN_MAIN_THREAD_ONLY;
    if (AllowedToCollectPII().Value()) {
        action();
        return;
    }
    P().waiting.push_back(std::move(action));
}

// ---------------------------------------------------------------------------------------------
// The region
// ---------------------------------------------------------------------------------------------

void PrivacySystem::RequestCheckIsInEEARegion() {
    ZAN_MAIN_THREAD_ONLY;
    PrivacyState& p = P();
    DebugX::Log("Privacy: RequestCheckIsInEEARegion called");
    // requestSent stays set after the answer, so an Unknown result does not lead to a second check
    // in the same run.
    if (p.requestSent || p.inEea.Value() != EeaRegionState::Unknown || p.pending) return;
    // The source and the start time must exist before the request goes out: the callback measures
    // from checkStart, and SetEEA releases waiters through pending.
    p.pending.emplace();
    p.requestSent = true;
    p.checkStart = TimeUtils::RealtimeSinceStartup();
    engine::MobileServices::RequestEeaCheck([](EeaRegionState state, const std::optional<std::string>& method) {
        DebugX::Log("Privacy: CheckEEARegionCallback called");
        P().checkDuration = TimeUtils::RealtimeSinceStartup() - P().checkStart;
        // The method is appended to the label; without one the source reads "MobileServices:NA".
        SetEEA(state, std::string(PlatformCheckSource) + ":" + method.value_or("NA"));
    });
}

void PrivacySystem::SetEEA(EeaRegionState state, const std::string& source) {
    ZAN_MAIN_THREAD_ONLY;
    PrivacyState& p = P();
    // Only a definite answer settles the region; Unknown would lock it for good.
    if (state != EeaRegionState::Unknown && !RegionEverSet()) {
        DebugX::Log(std::string("Privacy: EEA Set to '") + engine::EeaRegionStateName(state) + "' by '" + source + "'");
        // Source and flag are stored before the value changes, because the change can run handlers
        // that read them.
        p.eeaValueSource = source;
        p.regionSetThisRun = true;
        p.inEea.SetValue(state);
    }
    // Runs for every call, including an Unknown answer or one that came too late to settle
    // anything. Waiters get the stored region, not the state passed in.
    if (p.pending) {
        // The source is moved out and the member cleared before the result is set, so code resumed
        // by the result no longer sees a check in progress.
        auto pending = std::move(*p.pending);
        p.pending.reset();
        (void)pending.TrySetResult(p.inEea.Value());
    }
    TryReport();
}

void PrivacySystem::CheckCountryInstant() {
    PrivacyState& p = P();
    // One known country is enough to skip the platform calls. While both are missing, each call
    // asks again.
    if (p.viaLocale || p.viaTelephony) return;
    p.viaLocale = engine::MobileServices::LocaleCountry();
    if (auto tel = engine::MobileServices::TelephonyCountry()) {
        std::string upper = *tel;
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        p.viaTelephony = upper;
    }
}

// Tries the web country, then telephony, then locale. SetEEA keeps the first definite answer, so
// this order is the priority among them, and later calls in the same pass cannot replace an
// earlier result.
void PrivacySystem::CheckCountryCode() {
    PrivacyState& p = P();
    auto definite = [](EeaRegionState s) { return s == EeaRegionState::InEEA || s == EeaRegionState::NotInEEA; };
    std::optional<std::string> aws = GeoLocationUtils::AwsCountryCode().Value();
    // The failed-lookup code is skipped, which leaves the decision to the other sources.
    if (aws && *aws != GeoLocationUtils::ErrorCode) {
        EeaRegionState s = engine::MobileServices::ClassifyCountry(aws);
        if (definite(s)) SetEEA(s, "AWSCountryCode");
    }
    CheckCountryInstant();
    if (p.viaTelephony && p.viaTelephony->size() == 2 && *p.viaTelephony != "UNKNOWN") {
        EeaRegionState s = engine::MobileServices::ClassifyCountry(p.viaTelephony);
        if (definite(s)) SetEEA(s, "CountryCodeViaTelephony");
    }
    // The locale counts in one direction only: it can place the device inside the EEA, but a
    // locale from elsewhere settles nothing.
    if (engine::MobileServices::ClassifyCountry(p.viaLocale) == EeaRegionState::InEEA)
        SetEEA(EeaRegionState::InEEA, "CountryCodeViaLocale");
}

engine::Task<EeaRegionState> PrivacySystem::WaitForEEA() {
    ZAN_MAIN_THREAD_ONLY;
    DebugX::Log("Privacy: WaitForEEA called");
    // May settle the region from countries already known, in which case the caller gets its answer
    // without waiting for the platform check.
    CheckCountryCode();
    PrivacyState& p = P();
    if (p.inEea.Value() != EeaRegionState::Unknown) co_return p.inEea.Value();
    // With no check in progress nothing would ever complete the wait, so Unknown is returned at
    // once.
    if (!p.pending) co_return EeaRegionState::Unknown;
    engine::Task<EeaRegionState> answer = p.pending->GetTask();
    co_return co_await answer;
}

// ---------------------------------------------------------------------------------------------
// Report and notice
// ---------------------------------------------------------------------------------------------

void PrivacySystem::TryReport() {
    PrivacyState& p = P();
    // The report needs both a settled region and a stored web lookup result. They can arrive in
    // either order, so SetEEA and the geo subscription both call this, and the later one sends it.
    if (p.reportSent.Value() || !RegionEverSet() || !GeoLocationUtils::AwsCountryCode().ValueSet()) return;
    CheckCountryInstant();
    nlohmann::ordered_json data;
    data["eea"] = engine::EeaRegionStateName(p.inEea.Value());
    // The source is kept in memory only, so it is null when the region was settled in an earlier
    // run.
    data["source"] = p.eeaValueSource.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(p.eeaValueSource);
    data["eea_duration"] = OptionalNumber(p.checkDuration);
    data["cc_aws"] = OptionalText(GeoLocationUtils::AwsCountryCode().Value());
    data["aws_duration"] = OptionalNumber(GeoLocationUtils::ccCheckDuration());
    data["cc_telephony"] = OptionalText(p.viaTelephony);
    data["cc_locale"] = OptionalText(p.viaLocale);
    // Marked as sent before the event goes out, so a call that comes back here from the sink
    // returns at the first test.
    p.reportSent.SetValue(true);
    ReportSink::Info("privacy.geo", data);
}

void PrivacySystem::MarkPromptShow() { ReportSink::Info("privacy.show_prompt"); }

void PrivacySystem::MarkUserAccepted() {
    ZAN_MAIN_THREAD_ONLY;
    // Once RunCreationStep has subscribed, this change leads to RecomputeGate, which opens the
    // gate for the queued actions.
    ConsentStatus().SetValue(ConsentState::Granted);
    ReportSink::Info("privacy.user_accept");
}

void PrivacySystem::ResetForTests() {
    // Nothing keeps the old state: a check answer in flight looks the state up when it lands, and
    // a coroutine waiting on the old region check is dropped with it (its source goes).
    std::unique_ptr<PrivacyState> old(Slot());
    // The geo property belongs to GeoLocationUtils and outlives this state, so its handler must be
    // removed by hand. The other handlers sit on properties inside the old state and go with it.
    GeoLocationUtils::AwsCountryCode().OnChangeNoParams.Unsubscribe(old->awsSubscription);
    Slot() = new PrivacyState();
}

} // namespace Zantic::Zanlib
