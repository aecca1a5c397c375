// SocialSdk.h: stand-in for the social network's app-events SDK.
//
// The adapter initialises it (a completion callback and a hide-app callback), turns on automatic
// app-event logging, activates the app and logs app events with an optional value to sum and
// parameters. Events are recorded, never sent. The initialisation answers at the next frame on the
// main thread; a test scripts whether the SDK then reports itself initialised. Main thread.
#pragma once

#include "engine/sdk/SdkCallLog.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// One logged app event.
struct SocialAppEvent {
    std::string name;                    // event name
    std::optional<float> valueToSum;     // the value the network sums, if any
    nlohmann::ordered_json parameters;   // parameters in the order given (an object)
};

class SocialSdk {
public:
    static bool IsInitialized();
    // Starts initialising; `onInitComplete` runs at the next frame, `onHideUnity(isShown)` never here.
    static void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity);
    static void EnableAutoLogAppEvents(bool enabled);
    static void ActivateApp();
    static void LogAppEvent(const std::string& name, std::optional<float> valueToSum = std::nullopt,
                            nlohmann::ordered_json parameters = nlohmann::ordered_json::object());

    // ---- Test side ----
    // Whether the next Init succeeds (default true).
    static void ScriptInitSucceeds(bool succeeds);
    // Marks the SDK initialised at once (as when another part of the app started it first).
    static void SetInitializedForTests(bool initialized);
    static std::vector<SocialAppEvent> Events();
    static SdkCallLog& Log();
    static void Reset();
};

} // namespace engine
