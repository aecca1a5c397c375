// BranchService.h: deep links.
//
// Its start step starts the deep-link SDK's session. Every answer becomes a DeepLinkCallData: with
// a link (the answer has control parameters) its invocation type says how it came (opened the
// app, deferred install, or during the run), and its metadata is sorted by prefix. Configuration
// ("ztcc_") and state ("ztcs_") overrides pass only the allow-lists (every key in a development
// build); the record keeps them all. The record is sent as "deeplink.response" and handed to every
// handler in registration order. An answer without a link is reported only when nothing was
// reported yet in this run, so handlers hear exactly one NoDeepLink when no link comes first.
// A failing handler or override is sent as "ex.branch_callback" and stops the later handlers.
//
// CreateDeepLink makes a short link for sharing through the link service (POST /v1/url on the
// "link" host with the live key, a secret setting). A personal-data service. Main thread.
#pragma once

#include "engine/async/Task.h"
#include "engine/sdk/DeepLinkSdk.h"
#include "framework/analytics/DeepLinkCallData.h"
#include "framework/base/ServiceBase.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Zantic::Zanlib {

// The link service's reply.
struct CreateDeepLinkResp {
    std::optional<std::string> url;   // the short link
};
void from_json(const nlohmann::json& j, CreateDeepLinkResp& r);

class BranchService : public ServiceBase {
public:
    using Handler = std::function<void(const DeepLinkCallData&)>;
    using HandlerId = uint64_t;

    static BranchService& Instance() { return ServiceInstance<BranchService>(); }
    BranchService() = default;

    // The address the app was opened with ("" when none); the bootstrap records it as
    // ZBase::NonDeferredDeepLinkUrl, the same variable.
    static inline std::string NonDeferredDeepLinkUrl;

    void OnStart() override;

    // Adds a handler; the id removes it again.
    HandlerId RegisterForDeepLink(Handler handler);
    void UnregisterFromDeepLink(HandlerId id);

    // The SDK's answer callback.
    void OnAnswer(const engine::DeepLinkObject& object, const engine::DeepLinkProperties& properties,
                  const std::optional<std::string>& error);

    // A short link: https://hostname/alias carrying action and args' members ("ztc_" + name).
    engine::Task<std::string> CreateDeepLink(std::string action, std::string hostname, std::optional<std::string> alias,
                                             std::string linkTitle, nlohmann::ordered_json args);

    // State property names deep links may override in a release build; ships empty.
    static std::set<std::string>& StateOverrideAllowList();
    // The entries of `props` whose keys are on `allowList` (all of them when `developmentBuild`).
    static std::vector<std::pair<std::string, std::string>> FilterOverrides(
        const std::map<std::string, std::string>& props, const std::set<std::string>& allowList, bool developmentBuild);

    // Answers received and whether one was reported, in this run.
    int AnswerCount() const { return answerCount_; }
    bool Reported() const { return reported_; }
    // Back to a fresh run (tests).
    void ResetForTests();

private:
    void Handle(const engine::DeepLinkObject& object, const engine::DeepLinkProperties& properties, bool firstAnswer);

    std::vector<std::pair<HandlerId, Handler>> handlers_;  // registration order
    HandlerId nextId_ = 0;                                 // last id handed out
    int answerCount_ = 0;                                  // SDK answers this run
    bool reported_ = false;                                // a record was reported this run
};

} // namespace Zantic::Zanlib
