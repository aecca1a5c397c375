// InteractionTrackingService.h: the touch trail.
//
// Records where and when the player touches the screen as compact text: "t,x,y|" per frame whose
// touch coordinates changed (one ",x,y" per touch point, pixels truncated toward zero; t in ms
// since start-up), "t|" on the first frame without a touch after one. The trail is sent as the
// non-urgent event "app.touches" {play_num, level_num, level_name, touches} every
// `touch_flush_interval_ms` and, with the old level's number, whenever the active level changes.
// Main thread only.
#pragma once

#include "engine/core/Event.h"
#include "framework/base/ServiceBase.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Zantic::Zanlib {

// What the pointer devices report for one frame, in screen pixels.
struct PointerFrame {
    bool touchSupported = false;                               // the platform has a touch screen
    std::vector<std::pair<float, float>> touches;              // touch points, in the platform's order
    std::optional<std::pair<float, float>> primaryMouseHeld;   // the pointer while the primary button is held
};

class InteractionTrackingService : public ServiceBase {
public:
    static InteractionTrackingService& Instance();

    // Where the frame's pointer state comes from; unset: nothing pressed.
    static std::function<PointerFrame()>& PointerSource();

    void OnCreate() override;
    void OnFrame() override;
    // Sends the trail (nothing when empty); -1 means the active level.
    void FlushTouches(int32_t levelNum = -1, int32_t nowRealtimeSinceStartupMs = -1);

    // The trail since the last flush.
    const std::string& Trail() const { return sb_; }
    // Unsubscribes and forgets the trail (tests).
    void ResetForTests();

private:
    friend InteractionTrackingService& ServiceInstance<InteractionTrackingService>();
    InteractionTrackingService() = default;

    std::string sb_;                              // trail since the last flush
    std::optional<std::string> lastFrameTouchData_; // coordinates of the last recorded frame
    int32_t lastFlushTimeMs_ = 0;                 // ms since start-up of the last periodic flush
    engine::EventId levelSubscription_ = 0;       // ActiveLevelNumFlat change subscription
};

} // namespace Zantic::Zanlib
