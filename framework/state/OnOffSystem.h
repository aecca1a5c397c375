// OnOffSystem.h: a run-long singleton system with an on/off flag kept in the prefs store.
//
// At creation the flag is read with ZanticPrefs::GetBool(prefs_key, default_value). Setting it
// stores it and calls EnabledChanged() every time, even when the value did not change.
// The flag is the system's `Enabled` property; it is spelled SystemEnabled here because
// engine::Component already has Enabled() for the component's own switch.
// Main thread only.
#pragma once

#include "framework/base/ContractMarkers.h"
#include "framework/base/Singleton.h"
#include "framework/state/ZanticPrefs.h"

#include <string>
#include <utility>

namespace Zantic::Zanlib {

// A system that can be switched on and off.
class IOnOffSystem {
public:
    virtual ~IOnOffSystem() = default;
    virtual bool SystemEnabled() const = 0;
    virtual void SetSystemEnabled(bool value) = 0;
};

template <typename T>
class OnOffSystem : public SingletonDontDestroy<T>, public IOnOffSystem {
public:
    // The stored flag (as read at creation or last set).
    bool SystemEnabled() const override { return _enabled; }
    // Stores the flag and calls EnabledChanged(), also when it is unchanged.
    void SetSystemEnabled(bool value) override {
        ZAN_MAIN_THREAD_ONLY;
        _enabled = value;
        ZanticPrefs::SetBool(prefs_key, value);
        EnabledChanged();
    }

protected:
    OnOffSystem(std::string prefsKey, bool defaultValue) : prefs_key(std::move(prefsKey)), default_value(defaultValue) {}

    // Called after every set of the flag.
    virtual void EnabledChanged() {}

    void Awake() override {
        ZAN_MAIN_THREAD_ONLY;
        SingletonDontDestroy<T>::Awake();
        _enabled = ZanticPrefs::GetBool(prefs_key, default_value);
    }

    std::string prefs_key;     // the prefs key of the flag
    bool default_value;        // the flag when nothing is stored
    bool _enabled = false;     // the current flag
};

} // namespace Zantic::Zanlib
