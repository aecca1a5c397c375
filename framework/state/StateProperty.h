// StateProperty.h: named, typed values of the persisted state.
// A property reads its value lazily from the prefs store at first use (falling back to its
// initial-value getter, which is never written by a read), caches it for the run, hands every
// change to the store at once, and raises OnChange(old, new) then OnChangeNoParams.
// The stored key is the legacy key when given, else "game." + name; the store key adds the
// type's prefix (see ZanticPrefs.h). Main thread only.
//
// Family: StatePropertyBase<> (any property) -> SingleStatePropertyBase -> StatePropertyBase<T>
// -> BoolStateProperty, IntStateProperty, LongStateProperty, FloatStateProperty,
// StringStateProperty (nullable), DateTimeStateProperty, EnumStateProperty<E>.
// A property given an owner registers itself with it, so members register in declaration order.
#pragma once

#include "engine/core/Event.h"
#include "framework/base/ContractMarkers.h"
#include "framework/state/StateValue.h"

#include <functional>
#include <optional>
#include <string>

namespace Zantic::Zanlib {

class StateBase;

template <typename T = void> class StatePropertyBase;

// ---- Any property -------------------------------------------------------------------------

template <> class StatePropertyBase<void> {
public:
    virtual ~StatePropertyBase() = default;
    StatePropertyBase(const StatePropertyBase&) = delete;
    StatePropertyBase& operator=(const StatePropertyBase&) = delete;

    // Unique name within the state tree; lookups use it, never the stored key.
    const std::string& Name() const { return name_; }
    // The stored key (legacy key or "game." + name).
    const std::string& SettingName() const { return settingName_; }
    PersistTiming Timing() const { return persistTiming_; }
    // True for single-value properties, false for dictionaries.
    virtual bool IsSingle() const = 0;
    // Text of the value (the name for properties without one).
    virtual std::string ToString() const { return name_; }

    // Raised after every change, after OnChange.
    engine::Event<> OnChangeNoParams;
    // Calls the action now, then after every change; returns the subscription.
    engine::EventId Bind(std::function<void()> action) {
        action();
        return OnChangeNoParams.Subscribe(std::move(action));
    }

protected:
    StatePropertyBase(StateBase* owner, std::string name, PersistTiming persistTiming,
                      std::optional<std::string> legacyPrefName);
    void OnOnChangeNoParams() { if (!OnChangeNoParams.Empty()) OnChangeNoParams.Invoke(); }

    std::string name_;             // lookup name
    std::string settingName_;      // stored key
    PersistTiming persistTiming_;  // when the store is touched
};

// ---- Single-value properties --------------------------------------------------------------

class SingleStatePropertyBase : public StatePropertyBase<> {
public:
    bool IsSingle() const override { return true; }
    // A set happened this run, or the store holds the value's store key.
    bool ValueSet() const { return valueSet_ || ZanticPrefs::HasKey(zanticPrefsPrefix_ + settingName_); }
    // The boxed value.
    virtual StateValue ValueAsObject() const = 0;
    // Sets from a boxed value of the property's type; throws InvalidCastError otherwise.
    virtual void SetValueAsObject(const StateValue& value) = 0;
    // The value type.
    virtual StateValueType PropertyType() const = 0;

protected:
    SingleStatePropertyBase(StateBase* owner, std::string name, PersistTiming timing,
                            std::optional<std::string> legacy, std::string prefix)
        : StatePropertyBase<>(owner, std::move(name), timing, std::move(legacy)), zanticPrefsPrefix_(std::move(prefix)) {}

    mutable bool hasCachedValue_ = false;  // read or set this run
    bool valueSet_ = false;                // set this run (equal or not)
    std::string zanticPrefsPrefix_;        // the store's prefix for this value type
};

template <typename T> class StatePropertyBase : public SingleStatePropertyBase {
public:
    using Traits = StateTypeTraits<T>;
    using ValueType = T;
    using InitialValueGetter = std::function<T()>;
    using PersistedValueFixer = std::function<T(T)>;

    StatePropertyBase(StateBase* owner, std::string name, InitialValueGetter initialValueGetter = {},
                      PersistTiming persistTiming = PersistTiming::OnQuit, PersistedValueFixer persistedValueFixer = {},
                      std::optional<std::string> legacyPrefName = std::nullopt)
        : SingleStatePropertyBase(owner, std::move(name), persistTiming, std::move(legacyPrefName), Traits::Prefix),
          initialValueGetter_(std::move(initialValueGetter)), persistedValueFixer_(std::move(persistedValueFixer)) {}

    // Raised with (old, new) after a change was stored.
    engine::Event<T, T> OnChange;

    // The value: cached, else stored, else the initial value.
    const T& Value() const {
        ZAN_MAIN_THREAD_ONLY;
        if (hasCachedValue_) return cachedValue_;
        T v = initialValueGetter_ ? initialValueGetter_() : T{};
        if (persistTiming_ != PersistTiming::Never) v = Traits::Get(settingName_, v);
        cachedValue_ = v;
        hasCachedValue_ = true;
        if (persistedValueFixer_) {
            T f = persistedValueFixer_(v);
            if (!Traits::Equal(f, cachedValue_)) {
                cachedValue_ = f;
                Persist(f);
            }
        }
        return cachedValue_;
    }
    // Sets the value: equal values after a read change nothing; otherwise stores and raises events.
    void SetValue(const T& x) {
        ZAN_MAIN_THREAD_ONLY;
        valueSet_ = true;
        if (hasCachedValue_ && Traits::Equal(cachedValue_, x)) return;
        T old = cachedValue_;
        cachedValue_ = x;
        hasCachedValue_ = true;
        Persist(x);
        if (!OnChange.Empty()) OnChange.Invoke(old, x);
        OnOnChangeNoParams();
    }
    StatePropertyBase& operator=(const T& x) { SetValue(x); return *this; }
    operator T() const { return Value(); }

    using StatePropertyBase<>::Bind;
    // Calls the action with the value now, then with each new value.
    engine::EventId Bind(std::function<void(T)> action) {
        action(Value());
        return OnChange.Subscribe([action = std::move(action)](T, T now) { action(now); });
    }

    std::string ToString() const override { return Traits::Text(Value()); }
    StateValue ValueAsObject() const override { return Traits::Box(Value()); }
    void SetValueAsObject(const StateValue& value) override {
        std::optional<T> v = Traits::Unbox(value);
        if (!v) throw InvalidCastError("Value for state property '" + name_ + "' is not of type '" +
                                       StateValueTypeName(Traits::Type) + "'");
        SetValue(*v);
    }
    StateValueType PropertyType() const override { return Traits::Type; }

private:
    void Persist(const T& v) const {
        if (persistTiming_ == PersistTiming::Never) return;
        Traits::Set(settingName_, v);
        // A failed commit leaves the store dirty: the prefs saver retries it and reports the failure.
        if (persistTiming_ == PersistTiming::Immediately) (void)ZanticPrefs::Save();
    }

    InitialValueGetter initialValueGetter_;    // value when nothing is stored
    PersistedValueFixer persistedValueFixer_;  // corrects the first value read
    mutable T cachedValue_{};                  // the run's value once cached
};

// ---- Typed properties ---------------------------------------------------------------------

class BoolStateProperty : public StatePropertyBase<bool> {
public:
    using StatePropertyBase<bool>::StatePropertyBase;
    using StatePropertyBase<bool>::operator=;
};
class LongStateProperty : public StatePropertyBase<int64_t> {
public:
    using StatePropertyBase<int64_t>::StatePropertyBase;
    using StatePropertyBase<int64_t>::operator=;
};
class FloatStateProperty : public StatePropertyBase<float> {
public:
    using StatePropertyBase<float>::StatePropertyBase;
    using StatePropertyBase<float>::operator=;
};
class StringStateProperty : public StatePropertyBase<std::optional<std::string>> {
public:
    using StatePropertyBase<std::optional<std::string>>::StatePropertyBase;
    using StatePropertyBase<std::optional<std::string>>::operator=;
};
class DateTimeStateProperty : public StatePropertyBase<DateTime> {
public:
    using StatePropertyBase<DateTime>::StatePropertyBase;
    using StatePropertyBase<DateTime>::operator=;
};
template <typename E> class EnumStateProperty : public StatePropertyBase<E> {
public:
    using StatePropertyBase<E>::StatePropertyBase;
    using StatePropertyBase<E>::operator=;
};

class IntStateProperty : public StatePropertyBase<int32_t> {
public:
    using StatePropertyBase<int32_t>::StatePropertyBase;
    using StatePropertyBase<int32_t>::operator=;
    // Value += count, wrapping as 32-bit.
    void Add(int32_t count) {
        ZAN_MAIN_THREAD_ONLY;
        SetValue(static_cast<int32_t>(static_cast<uint32_t>(Value()) + static_cast<uint32_t>(count)));
    }
    // Value -= count unless Value < count; returns whether it did.
    [[nodiscard]] bool SubtractIfPossible(int32_t count) {
        ZAN_MAIN_THREAD_ONLY;
        if (Value() < count) return false;
        SetValue(Value() - count);
        return true;
    }
};

} // namespace Zantic::Zanlib
