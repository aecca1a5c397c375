// AppAnalyticsSdk.h: stand-in for the app-analytics and cloud-messaging SDK.
//
// The adapter checks the SDK's dependencies (the answer comes on a worker thread, as on the
// phone), enables collection, logs events with typed parameters, receives push tokens and
// messages through two handlers, and subscribes to topics (asynchronously). Events and
// subscriptions are recorded, never sent. Tests script the dependency status and topic failures
// and deliver tokens and messages on the thread they choose. Thread-safe.
#pragma once

#include "engine/async/Task.h"
#include "engine/sdk/SdkCallLog.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// The dependency check's answer.
enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing,
                              UnavailablePermission, UnavailableUpdateRequired, UnavailableUpdating, UnavailableOther };

// Its name as the SDK spells it ("Available", ...).
const char* DependencyStatusName(DependencyStatus status);

// One event parameter: text, decimal or 64-bit integer.
struct AnalyticsParameter {
    std::string name;                                    // parameter name
    std::variant<std::string, double, int64_t> value;    // typed value
};

// One logged event.
struct AnalyticsEvent {
    std::string name;                           // event name
    std::vector<AnalyticsParameter> parameters; // in the order given
};

// A push message as the handler receives it.
struct CloudMessage {
    std::string from;                           // sender
    std::string messageId;                      // id
    std::map<std::string, std::string> data;    // data payload
};

class AppAnalyticsSdk {
public:
    // Standard event and parameter names the SDK publishes.
    static constexpr const char* kEventLevelEnd = "level_end";
    static constexpr const char* kEventViewItem = "view_item";
    static constexpr const char* kEventSpendVirtualCurrency = "spend_virtual_currency";
    static constexpr const char* kParameterLevel = "level";
    static constexpr const char* kParameterSuccess = "success";
    static constexpr const char* kParameterCurrency = "currency";
    static constexpr const char* kParameterItemName = "item_name";
    static constexpr const char* kParameterValue = "value";
    static constexpr const char* kParameterVirtualCurrencyName = "virtual_currency_name";

    // Checks the dependencies; `done(status)` runs on a worker thread.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    // Whether the default app instance exists (after an Available check).
    static bool HasDefaultApp();
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static void LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters = {});
    // Handlers of arriving tokens and messages (one each; a new one replaces the old).
    static void SetTokenReceivedHandler(std::function<void(const std::string& token)> handler);
    static void SetMessageReceivedHandler(std::function<void(const CloudMessage&)> handler);
    // Topic subscriptions; the task completes at the next frame, or fails when scripted to.
    static Task<void> SubscribeAsync(const std::string& topic);
    static Task<void> UnsubscribeAsync(const std::string& topic);

    // ---- Test side ----
    static void ScriptDependencyStatus(DependencyStatus status);
    // Makes topic calls fail with this text ("" : succeed).
    static void ScriptTopicFailure(std::string message);
    // Calls the installed handler on the calling thread.
    static void DeliverToken(const std::string& token);
    static void DeliverMessage(const CloudMessage& message);
    static std::vector<AnalyticsEvent> Events();
    static SdkCallLog& Log();
    // Waits until no dependency check is running (tests).
    static void WaitForWorkers();
    static void Reset();
};

} // namespace engine
