/*
 * Takes each answer of the deep-link SDK from the callback set in OnStart through OnAnswer, which
 * drops errors and repairs the text, to Handle, which classifies the answer, applies overrides,
 * sends the record and calls the handlers. Two members link one answer to the next: the answer
 * count separates an opening link from a later one, and the reported flag silences repeated
 * answers without a link. Link creation is a separate path that uses none of this state.
 */
#include "framework/analytics/BranchService.h"

#include "engine/core/Application.h"
#include "engine/core/Utf8.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/HttpUtils.h"
#include "framework/base/IdentitySettings.h"
#include "framework/state/RCBase.h"
#include "framework/state/StateBase.h"

namespace Zantic::Zanlib {

// A missing or non-text "url" leaves the field unset instead of throwing, so CreateDeepLink can
// treat every unusable reply alike.
void from_json(const nlohmann::json& j, CreateDeepLinkResp& r) {
    auto it = j.find("url");
    if (it != j.end() && it->is_string()) r.url = it->get<std::string>();
}

std::set<std::string>& BranchService::StateOverrideAllowList() {
    static std::set<std::string> list;
    return list;
}

// With props {a:1, b:2} and an allow-list of {b}, a release build gets [(b,2)] and a development
// build gets both. The result is in key order because the map iterates that way.
std::vector<std::pair<std::string, std::string>> BranchService::FilterOverrides(
    const std::map<std::string, std::string>& props, const std::set<std::string>& allowList, bool developmentBuild) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [k, v] : props)
        if (developmentBuild || allowList.count(k)) out.emplace_back(k, v);
    return out;
}

void BranchService::OnStart() {
    ZAN_MAIN_THREAD_ONLY;
    DebugX::Log("BranchService.OnStart");
    // The callback captures this, so the service has to outlive the SDK's session.
    engine::DeepLinkSdk::InitSession(
        [this](const engine::DeepLinkObject& o, const engine::DeepLinkProperties& p, const std::optional<std::string>& e) {
            OnAnswer(o, p, e);
        });
}

BranchService::HandlerId BranchService::RegisterForDeepLink(Handler handler) {
    ZAN_MAIN_THREAD_ONLY;
    // Incremented before use, so the first id is 1 and 0 never names a handler.
    handlers_.emplace_back(++nextId_, std::move(handler));
    return nextId_;
}

void BranchService::UnregisterFromDeepLink(HandlerId id) {
    ZAN_MAIN_THREAD_ONLY;
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

// nextId_ keeps counting, so an id from before the reset cannot remove a handler registered after
// it.
void BranchService::ResetForTests() {
    handlers_.clear();
    answerCount_ = 0;
    reported_ = false;
}

// ---------------------------------------------------------------------------------------------
// Answers
// ---------------------------------------------------------------------------------------------

void BranchService::OnAnswer(const engine::DeepLinkObject& object, const engine::DeepLinkProperties& properties,
                             const std::optional<std::string>& error) {
    ZAN_MAIN_THREAD_ONLY;
    // Counted before the error test: when the first answer is an error, the second is no longer
    // the first answer for Handle.
    ++answerCount_;
    if (error) {
        const std::string text = engine::Utf8::Repair(*error);
        static constexpr std::string_view kAlready = "Warning. Session initialization already happened.";
        // The first text must match exactly; the second only has to start the message, since rfind
        // from position 0 tests just the beginning. Both are left out of the error log, but they
        // still end the answer below.
        if (text != "Not implemented on this platform" && text.rfind(kAlready, 0) != 0)
            DebugX::LogError("Branch init error: " + text);
        // The reported flag stays as it was, so a later answer without a link can still be
        // reported.
        return;
    }
    // The answer's texts come from a link, that is from outside: every key and value is made
    // valid UTF-8 here, before a handler stores it or an event carries it.
    engine::DeepLinkObject cleanObject;
    cleanObject.customMetadata.reserve(object.customMetadata.size());
    for (const auto& [k, v] : object.customMetadata)
        cleanObject.customMetadata.emplace_back(engine::Utf8::Repair(k), engine::Utf8::Repair(v));
    engine::DeepLinkProperties cleanProperties;
    // Two keys that become equal after the repair collapse into one entry and the later value
    // wins, while the metadata list above keeps duplicates.
    for (const auto& [k, v] : properties.controlParams)
        cleanProperties.controlParams[engine::Utf8::Repair(k)] = engine::Utf8::Repair(v);
    try {
        Handle(cleanObject, cleanProperties, answerCount_ == 1);
    } catch (const std::exception& e) {
        ZanticAnalytics::Exception("branch_callback", e);
    } catch (...) {
        ZanticAnalytics::Exception("branch_callback", std::current_exception());
    }
}

void BranchService::Handle(const engine::DeepLinkObject& object, const engine::DeepLinkProperties& properties, bool firstAnswer) {
    DeepLinkCallData data;
    const std::string& startup = NonDeferredDeepLinkUrl;
    // Left unset, not empty, when there was no opening address; the classification below tests for
    // exactly that.
    if (!startup.empty()) data.startup_url = startup;
    if (!properties.controlParams.empty()) {
        // With an opening address, answer 1 is NonDeferredOpener and answer 2
        // NonDeferredDuringRun. Without one the answer number plays no part.
        if (data.startup_url) data.invocation_type = firstAnswer ? DeepLinkInvocationType::NonDeferredOpener
                                                                 : DeepLinkInvocationType::NonDeferredDuringRun;
        else data.invocation_type = DeepLinkInvocationType::DeferredOpenenr;
        for (const auto& [k, v] : object.customMetadata)
            if (k == "~referring_link") data.url = v;
        data.buo = object;
        data.blp = properties;
        // Has to come before the action lookup and both override steps, which read the sorted
        // groups.
        data.SortMetadata(object);
        if (auto it = data.meta_props.find("action"); it != data.meta_props.end()) data.action = it->second;

        const bool dev = engine::Application::Info().isDevelopmentBuild;
        auto configOverrides = FilterOverrides(data.config_props, RemoteConfigBase::OverrideAllowList(), dev);
        // Without a loader the configuration overrides are skipped. The task is not awaited, so
        // handlers may run before the values are in place.
        if (!configOverrides.empty() && RCBase::Loader) {
            engine::Task<void> applying = RCBase::Loader->StartOverridingConfigValuesFromStrings(std::move(configOverrides));
            (void)applying;
        }
        auto stateOverrides = FilterOverrides(data.state_props, StateOverrideAllowList(), dev);
        if (!stateOverrides.empty())
            if (StateBase* root = StateBase::GetRootState()) root->SetStateValuesFromStrings(stateOverrides);
    } else {
        data.invocation_type = DeepLinkInvocationType::NoDeepLink;
        if (reported_) return;
    }
    ZanticAnalytics::Info("deeplink.response", data.ToJson(), true);
    // Set before the handlers run, so one that throws does not make a later answer without a link
    // count as the first report.
    reported_ = true;
    // Working on the copy, a handler removed during the loop still gets this answer, and one added
    // during it hears only the next.
    auto handlers = handlers_;  // a handler may register or unregister others
    for (auto& [id, handler] : handlers) handler(data);
}

// ---------------------------------------------------------------------------------------------
// Link creation
// ---------------------------------------------------------------------------------------------

engine::Task<std::string> BranchService::CreateDeepLink(std::string action, std::string hostname,
                                                        std::optional<std::string> alias, std::string linkTitle,
                                                        nlohmann::ordered_json args) {
    // The parameters are taken by value so that the coroutine owns them; action and alias are read
    // again after the co_await.
    ZAN_MAIN_THREAD_ONLY;
    const std::string longUrl = "https://" + hostname + "/" + alias.value_or("");
    nlohmann::ordered_json linkData = nlohmann::ordered_json::object();
    linkData["url"] = longUrl;
    linkData["$marketing_title"] = linkTitle;
    linkData["ztcm_action"] = action;
    // Null or non-object args add nothing. The prefix keeps a member from replacing the fixed
    // entries: {"url": 5} becomes "ztc_url": 5, with its JSON type kept.
    if (args.is_object())
        for (auto it = args.begin(); it != args.end(); ++it) linkData["ztc_" + it.key()] = it.value();
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["branch_key"] = IdentitySettings::Secret("branch_live_key");
    body["data"] = linkData;
    body["alias"] = alias.value_or("");
    const std::string endpoint = IdentitySettings::Host("link") + "/v1/url";
    engine::Task<CreateDeepLinkResp> request =
        HttpUtils::HttpReq<CreateDeepLinkResp>(endpoint, std::string("POST"), HttpContent(std::move(body)), 5000);
    CreateDeepLinkResp resp = co_await request;
    // A missing, non-text or empty address reaches the awaiting caller as an exception, before the
    // event below, so "deeplink.created" records successes only. That event carries the long
    // address, while the caller gets the short one.
    if (!resp.url || resp.url->empty()) throw std::runtime_error("Failed to create deep link");
    ZanticAnalytics::Info("deeplink.created", {{"action", action}, {"url", longUrl}, {"alias", alias.value_or("")}}, true);
    co_return *resp.url;
}

} // namespace Zantic::Zanlib
