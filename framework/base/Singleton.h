// Singleton.h: the single-instance rule for scene components.
//
//   Singleton<T>              one per scene: dies with its scene; the next scene's copy takes over
//   SingletonDontDestroy<T>   one per run: kept across scene loads while the app is playing
//   SerializedSingleton<T>    like Singleton<T>, without the OnAwake notification
//
// Creation step (the component's Awake): when a live instance exists, the newcomer's scene
// object is destroyed and nothing else runs (the first instance stays). Otherwise the newcomer
// becomes the instance, a SingletonDontDestroy is kept across loads, SingletonAwake() runs and
// OnAwake is raised. Derived types put their creation code in SingletonAwake(); a type that
// overrides Awake() must call the base Awake() first.
//
// AfterAwake(action) runs `action` now when an instance lives, and always subscribes it to
// OnAwake, so it runs again for every later instance. It is never removed. Main thread only.
#pragma once

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "framework/base/ContractMarkers.h"

#include <functional>

namespace Zantic::Zanlib {

namespace detail {

// The shared creation step; returns false when `self` was a duplicate (its object is destroyed).
template <typename T>
bool EstablishSingleton(engine::Ref<T>& slot, T* self, bool keepAcrossLoads) {
    if (T* current = slot.Get(); current && current != self) {
        engine::Destroy(&self->Owner());
        return false;
    }
    slot = engine::Ref<T>(self);
    if (keepAcrossLoads && engine::Application::IsPlaying()) engine::DontDestroyOnLoad(&self->Owner());
    return true;
}

} // namespace detail

// ---------------------------------------------------------------------------------------------
// Singleton<T>: one per scene
// ---------------------------------------------------------------------------------------------

template <typename T>
class Singleton : public engine::Component {
public:
    // The live instance, or null (reads null once its object is destroyed).
    static inline engine::Ref<T> Instance;
    // Raised after each instance's SingletonAwake.
    static inline engine::Event<> OnAwake;

    // Runs `action` now if an instance lives, and at the creation of every later instance.
    static void AfterAwake(std::function<void()> action) {
        if (Instance) action();
        OnAwake.Subscribe(std::move(action));
    }

protected:
    // Called once when this component becomes the instance.
    virtual void SingletonAwake() {}

    void Awake() override {
        ZAN_MAIN_THREAD_ONLY;
        if (!detail::EstablishSingleton(Instance, static_cast<T*>(this), false)) return;
        SingletonAwake();
        if (!OnAwake.Empty()) OnAwake.Invoke();
    }
};

// ---------------------------------------------------------------------------------------------
// SingletonDontDestroy<T>: one per run
// ---------------------------------------------------------------------------------------------

template <typename T>
class SingletonDontDestroy : public engine::Component {
public:
    // The live instance, or null.
    static inline engine::Ref<T> instance;
    // Raised after each instance's SingletonAwake.
    static inline engine::Event<> OnAwake;

    // Runs `action` now if an instance lives, and at the creation of every later instance.
    static void AfterAwake(std::function<void()> action) {
        if (instance) action();
        OnAwake.Subscribe(std::move(action));
    }

protected:
    // Called once when this component becomes the instance.
    virtual void SingletonAwake() {}

    void Awake() override {
        ZAN_MAIN_THREAD_ONLY;
        if (!detail::EstablishSingleton(instance, static_cast<T*>(this), true)) return;
        SingletonAwake();
        if (!OnAwake.Empty()) OnAwake.Invoke();
    }
    // Whether this component is the established instance (false for a duplicate).
    bool IsInstance() const { return instance.Get() == static_cast<const T*>(this); }
};

// ---------------------------------------------------------------------------------------------
// SerializedSingleton<T>: one per scene, no notification
// ---------------------------------------------------------------------------------------------

template <typename T>
class SerializedSingleton : public engine::Component {
public:
    // The live instance, or null.
    static inline engine::Ref<T> Instance;

protected:
    // Called once when this component becomes the instance.
    virtual void SingletonAwake() {}

    void Awake() override {
        ZAN_MAIN_THREAD_ONLY;
        if (detail::EstablishSingleton(Instance, static_cast<T*>(this), false)) SingletonAwake();
    }
};

} // namespace Zantic::Zanlib
