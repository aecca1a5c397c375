// InteractionTrackingService.cpp: recording and flushing the touch trail.
#include "framework/analytics/InteractionTrackingService.h"

#include "framework/analytics/AnalyticsHooks.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/TimeUtils.h"
#include "framework/state/InfraState.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace Zantic::Zanlib {

namespace {
// A pixel coordinate truncated toward zero.
long long Pixel(float v) {
    // NaN and infinities become 0, and the limits below clamp huge values, because converting an
    // out-of-range double to an integer is undefined. 12.9 gives 12 and -3.7 gives -3.
    if (!std::isfinite(v)) return 0;
    double d = std::trunc(static_cast<double>(v));
    if (d > static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (d < static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<long long>(d);
}
} // namespace

InteractionTrackingService& InteractionTrackingService::Instance() {
    return ServiceInstance<InteractionTrackingService>();
}

std::function<PointerFrame()>& InteractionTrackingService::PointerSource() {
    // Returned by reference, so assigning to the result installs the source for all later frames.
    static std::function<PointerFrame()> source;
    return source;
}

void InteractionTrackingService::OnCreate() {
    ZAN_MAIN_THREAD_ONLY;
    sb_.clear();
    lastFlushTimeMs_ = 0;
    // Id 0 stands for no subscription; the test keeps a repeated OnCreate from attaching a second
    // handler.
    if (InfraState::Instance && levelSubscription_ == 0) {
        // The old number is passed on because the touches gathered so far belong to the level
        // being left.
        levelSubscription_ = InfraState::Instance->ActiveLevelNumFlat.OnChange.Subscribe(
            [this](int32_t oldValue, int32_t) { FlushTouches(oldValue); });
    }
}

void InteractionTrackingService::OnFrame() {
    ZAN_MAIN_THREAD_ONLY;
    int32_t now = TimeUtils::RealtimeSinceStartupMs();
    PointerFrame frame = PointerSource() ? PointerSource()() : PointerFrame{};
    std::string coords;
    // Touch points win over the mouse, which is looked at only when no touch is reported.
    if (frame.touchSupported && !frame.touches.empty()) {
        for (const auto& [x, y] : frame.touches) coords += fmt::format(",{},{}", Pixel(x), Pixel(y));
    } else if (frame.primaryMouseHeld) {
        coords = fmt::format(",{},{}", Pixel(frame.primaryMouseHeld->first), Pixel(frame.primaryMouseHeld->second));
    }
    // A touch at 10.7,20.2 at 1000 ms, unchanged at 1016 and lifted by 1033, leaves
    // "1000,10,20|1033|".
    if (coords.empty()) {
        if (lastFrameTouchData_) {
            sb_ += fmt::format("{}|", now);
            // Forgetting the coordinates lets a new touch at the same spot be recorded again.
            lastFrameTouchData_.reset();
        }
    } else if (coords != lastFrameTouchData_) {
        sb_ += fmt::format("{}{}|", now, coords);
        lastFrameTouchData_ = coords;
    }
    auto interval = AnalyticsHooks::Config("touch_flush_interval_ms");
    if (!interval || !interval->is_number()) return;
    // Summed in 64 bits so that a large interval cannot overflow the 32-bit clock value.
    int64_t next = static_cast<int64_t>(lastFlushTimeMs_) + interval->get<int64_t>();
    if (now >= next) {
        FlushTouches(-1);
        // Moves on even if the trail was empty; a flush caused by a level change leaves this time
        // alone.
        lastFlushTimeMs_ = now;
    }
}

void InteractionTrackingService::FlushTouches(int32_t levelNum, int32_t /*nowRealtimeSinceStartupMs*/) {
    ZAN_MAIN_THREAD_ONLY;
    if (sb_.empty()) return;
    // Without the framework state, -1 stays and is sent as the level number.
    if (levelNum == -1 && InfraState::Instance) levelNum = InfraState::Instance->ActiveLevelNumFlat.Value();
    auto hooks = AnalyticsHooks::Current();
    std::optional<std::string> levelName = hooks->levelNameByFlatNum ? hooks->levelNameByFlatNum(levelNum) : std::nullopt;
    ZanticAnalytics::Data data = ZanticAnalytics::Data::object();
    data["play_num"] = InfraState::Instance ? ZanticAnalytics::Data(InfraState::Instance->PlayNum.Value())
                                            : ZanticAnalytics::Data(nullptr);
    data["level_num"] = levelNum;
    data["level_name"] = levelName ? ZanticAnalytics::Data(*levelName) : ZanticAnalytics::Data(nullptr);
    data["touches"] = sb_;
    ZanticAnalytics::Info("app.touches", std::move(data), false);
    // lastFrameTouchData_ is kept, so a finger held still across a flush is not recorded twice,
    // and its release still appears in the next trail.
    sb_.clear();
}

void InteractionTrackingService::ResetForTests() {
    if (levelSubscription_ != 0 && InfraState::Instance)
        InfraState::Instance->ActiveLevelNumFlat.OnChange.Unsubscribe(levelSubscription_);
    // Back to 0 so that the next OnCreate can subscribe again.
    levelSubscription_ = 0;
    sb_.clear();
    lastFrameTouchData_.reset();
    lastFlushTimeMs_ = 0;
}

} // namespace Zantic::Zanlib
