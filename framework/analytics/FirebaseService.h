// FirebaseService.h: the app-analytics and cloud-messaging provider of the external analytics.
//
// Its start step checks the SDK's dependencies; the answer comes on a worker thread, where the
// rest of the start runs (enable collection, attach the push handlers when push_notifications2 is
// on, mark Initialized, run the queued sends). A failed check sends
// "firebase.dependencies_resolve_failed" {dependencyStatus} and leaves the provider Uninitialized.
// Push tokens and messages are handled on the main thread (the SDK calls from its own threads,
// and the handlers write the framework state): a new token renews the "all" topic and is stored;
// a message may list topics to leave ("topics_to_unsubscribe_from", comma separated).
// A personal-data service: started only after the privacy gate opened.
#pragma once

#include "engine/async/Task.h"
#include "framework/analytics/ExternalAnalyticsProvider.h"

#include <map>
#include <string>
#include <vector>

namespace engine { struct CloudMessage; }

namespace Zantic::Zanlib {

class FirebaseService : public ExternalAnalyticsProviderServiceBase {
public:
    static FirebaseService& Instance() { return ServiceInstance<FirebaseService>(); }
    FirebaseService() : ExternalAnalyticsProviderServiceBase("Firebase") {}

    void OnStart() override;

    void SendHardCodedValueEvent_Custom(const std::string& name, int32_t value) override;
    void SendEvent_LevelEnded(int32_t levelNum) override;
    void SendEvent_AdViewed(float virtualCost) override;
    void SendEvent_AdViewedRounded(float virtualCostRounded) override;
    void SendEvent_AdClicked(float virtualCpc) override;
    void SendEvent_FirstOpen() override;

    // Only with push_notifications2 on; failures are sent as "ex.firebase.(un)subscribe_to_topic".
    engine::Task<void> SubscribeToCloudMessageTopic(std::string topic);
    engine::Task<void> UnsubscribeFromCloudMessageTopic(std::string topic);

    // The handlers (main thread).
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const engine::CloudMessage& message);

    // The topics listed in a "topics_to_unsubscribe_from" text: split at commas, trimmed, no empties.
    static std::vector<std::string> SplitTopics(const std::string& text);

private:
    void OnDependencies(int status, bool push);
};

} // namespace Zantic::Zanlib
