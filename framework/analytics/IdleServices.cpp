// IdleServices.cpp: the memory figures come from the C heap (what the allocator counts as in use
// and as its heap) and from the process's address space and resident set.
#include "framework/analytics/IdleServices.h"

#include "framework/analytics/AnalyticsHooks.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/TimeUtils.h"
#include "framework/state/InfraState.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <limits>

namespace Zantic::Zanlib {

namespace {
constexpr int64_t kMiB = 1024 * 1024;

// Pages of the address space and of the resident set; 0 when unknown.
void ProcessPages(int64_t& size, int64_t& resident) {
    // Zeroed first, so a file that cannot be opened or parsed leaves both at 0; a half-read line
    // changes neither.
    size = resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        long long s = 0, r = 0;
        if (std::fscanf(f, "%lld %lld", &s, &r) == 2) { size = s; resident = r; }
        std::fclose(f);
    }
}
} // namespace

// ---- Keepalive ------------------------------------------------------------------------------

KeepaliveService& KeepaliveService::Instance() { return ServiceInstance<KeepaliveService>(); }

void KeepaliveService::OnCreate() { lastKeepaliveTime = 0; }

void KeepaliveService::OnFrame() {
    ZAN_MAIN_THREAD_ONLY;
    const float now = TimeUtils::RealtimeSinceStartup();
    if (now < lastKeepaliveTime + KeepAliveIntervalSeconds) return;
    // Counting restarts from the actual frame time: a keepalive due at 60 but sent at 60.4 puts
    // the next at 120.4, and a long stall gives one event, not a burst.
    lastKeepaliveTime = now;
    sent_ += 1;
    ZanticAnalytics::App_Keepalive();
}

// ---- Memory ---------------------------------------------------------------------------------

MemoryTrackService& MemoryTrackService::Instance() { return ServiceInstance<MemoryTrackService>(); }

// Adding any ordinary interval to the lowest float still gives a hugely negative time, so the
// first configured frame is due at once.
void MemoryTrackService::OnCreate() { _lastTime = std::numeric_limits<float>::lowest(); }

void MemoryTrackService::OnFrame() {
    ZAN_MAIN_THREAD_ONLY;
    auto interval = AnalyticsHooks::Config("memory_stats_interval");
    // The setting is read every frame, and _lastTime stays untouched without a number, so a value
    // that arrives late still triggers the first report immediately.
    if (!interval || !interval->is_number()) return;
    const float now = TimeUtils::RealtimeSinceStartup();
    if (now < _lastTime + interval->get<float>()) return;
    _lastTime = now;
    sent_ += 1;
    CollectAndReport();
}

nlohmann::ordered_json MemoryTrackService::CollectData() {
    struct mallinfo2 heap = ::mallinfo2();
    int64_t pages = 0, residentPages = 0;
    ProcessPages(pages, residentPages);
    // sysconf returns -1 on failure, hence the fallback size.
    const int64_t pageSize = ::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096;
    // Blocks the allocator maps separately (hblkhd) lie outside the arena, so they are added to
    // both figures. With 30 MiB in use, a 50 MiB arena and 10 MiB mapped, used is 40 and heap is
    // 60.
    const auto used = static_cast<int64_t>(heap.uordblks + heap.hblkhd);
    const auto heapSize = static_cast<int64_t>(heap.arena + heap.hblkhd);
    nlohmann::ordered_json data;
    data["GetTotalMemory"] = used / kMiB;
    data["GetManagedUsedSizeLong"] = used / kMiB;
    data["GetManagedHeapSizeLong"] = heapSize / kMiB;
    data["GetTotalReservedMemoryLong"] = pages * pageSize / kMiB;
    data["GetTotalAllocatedMemoryLong"] = residentPages * pageSize / kMiB;
    data["ad_blocker"] = InfraState::Instance ? InfraState::Instance->UserIsAdBlocker.Value() : false;
    return data;
}

void MemoryTrackService::CollectAndReport() {
    ZAN_MAIN_THREAD_ONLY;
    // Runs before CollectData so that the ad_blocker value is read after the check has been
    // called.
    if (auto hooks = AnalyticsHooks::Current(); hooks->checkAdBlocker) hooks->checkAdBlocker();
    ZanticAnalytics::Info("memory.stats", CollectData(), true);
}

} // namespace Zantic::Zanlib
