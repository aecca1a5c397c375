// IdleServices.h: two services the framework offers but its service manager never registers.
//
// KeepaliveService sends "app.keepalive" every 60 seconds of real time (the first one 60 seconds
// after start-up). MemoryTrackService sends "memory.stats" in its first frame and then every
// `memory_stats_interval` seconds (a configuration key; without a value it sends nothing):
// the life-cycle hub first re-checks whether the user blocks ads (through AnalyticsHooks), then
// the five memory figures in whole mebibytes and `ad_blocker`. Main thread only.
#pragma once

#include "framework/base/ServiceBase.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace Zantic::Zanlib {

class KeepaliveService : public ServiceBase {
public:
    // Seconds between two keepalives.
    float KeepAliveIntervalSeconds = 60;

    static KeepaliveService& Instance();
    void OnCreate() override;
    void OnFrame() override;
    // Keepalives sent so far.
    int32_t SentCount() const { return sent_; }

private:
    float lastKeepaliveTime = 0; // RealtimeSinceStartup of the last keepalive (0 at creation)
    int32_t sent_ = 0;           // keepalives sent
};

class MemoryTrackService : public ServiceBase {
public:
    static MemoryTrackService& Instance();
    void OnCreate() override;
    void OnFrame() override;
    // Re-checks the ad blocker, then sends "memory.stats" with CollectData().
    static void CollectAndReport();
    // The event's data, keys in order: GetTotalMemory .. GetTotalAllocatedMemoryLong, ad_blocker.
    static nlohmann::ordered_json CollectData();
    // Reports sent by OnFrame so far.
    int32_t SentCount() const { return sent_; }

private:
    float _lastTime = 0; // RealtimeSinceStartup of the last report; the lowest float at creation
    int32_t sent_ = 0;   // reports sent
};

} // namespace Zantic::Zanlib
