// ServiceBase.h: the base of every framework service.
//
// Services are plain objects, not scene components. The service manager creates them and
// forwards the engine's life cycle through the six steps below; each is empty by default, so a
// service overrides only what it needs. The base holds no state and knows no engine type.
//
// Each service class offers `static Foo& Instance()`, creating its one object on first use and
// returning the same object afterwards (it lives for the run). ServiceInstance<T>() does that.
#pragma once

#include <array>
#include <string_view>

namespace Zantic::Zanlib {

// The six steps in slot order; the index matches StepNames.
enum class ServiceStep { Create, Start, Frame, FocusChange, PauseChange, Quit };

class ServiceBase {
public:
    virtual ~ServiceBase() = default;

    // At the manager's creation.
    virtual void OnCreate() {}
    // At the manager's start.
    virtual void OnStart() {}
    // Every frame.
    virtual void OnFrame() {}
    // The app gained (true) or lost (false) focus.
    virtual void OnFocusChange(bool /*hasFocus*/) {}
    // The app was paused (true) or resumed (false).
    virtual void OnPauseChange(bool /*pauseStatus*/) {}
    // The app quits.
    virtual void OnQuit() {}

    // The step name a failure event carries: "Awake", "Start", "Update", "OnApplicationFocus",
    // "OnApplicationPause", "OnApplicationQuit".
    static constexpr std::array<std::string_view, 6> StepNames = {
        "Awake", "Start", "Update", "OnApplicationFocus", "OnApplicationPause", "OnApplicationQuit"};
    static constexpr std::string_view StepName(ServiceStep step) { return StepNames[static_cast<size_t>(step)]; }

protected:
    ServiceBase() = default;
    ServiceBase(const ServiceBase&) = delete;
    ServiceBase& operator=(const ServiceBase&) = delete;
};

// The one object of service class T, created on first use, never released.
template <typename T>
T& ServiceInstance() {
    static T* instance = new T();
    return *instance;
}

} // namespace Zantic::Zanlib
