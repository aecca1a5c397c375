// DictStateProperty.h: a small map kept as one prefs entry, as compact JSON text under
// "game." + name; an empty map is stored as a null string. Loaded in the constructor, written
// back after every change (also when nothing changed); raises no events. A stored text that
// does not parse as a map of the right types is reported and the map starts empty; the text
// is left in the store until the next change. Main thread only.
#pragma once

#include "framework/base/ContractMarkers.h"
#include "engine/core/JsonInput.h"
#include "framework/state/StateProperty.h"
#include "framework/state/StateReport.h"
#include "framework/state/StorageUtils.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Zantic::Zanlib {

// With both defaults, DictStateProperty<> names the untyped base specialised below. Code that
// doesn't know K and V works through that base, and each typed dictionary derives from it.
template <typename K = void, typename V = void> class DictStateProperty;

// ---- Any dictionary -----------------------------------------------------------------------

template <> class DictStateProperty<void, void> : public StatePropertyBase<> {
public:
    bool IsSingle() const override { return false; }
    // Value types of keys and values.
    virtual StateValueType KeyType() const = 0;
    virtual StateValueType ValueType() const = 0;
    virtual int Count() const = 0;
    virtual std::vector<StateValue> ValuesAsObjects() const = 0;
    virtual std::vector<std::pair<StateValue, StateValue>> ItemsAsObjectPairs() const = 0;
    virtual StateValue GetInitialKeyObject() const = 0;
    virtual StateValue GetInitialValueObject() const = 0;
    // Object forms; a key or value of the wrong type throws InvalidCastError before any change.
    virtual StateValue GetValueAsObject(const StateValue& key) const = 0;
    // The typed class unboxes the arguments and then calls its own SetValue, so a change made
    // through the base is saved in the same way.
    virtual void SetValueAsObject(const StateValue& key, const StateValue& value) = 0;
    virtual void RemoveAsObject(const StateValue& key) = 0;
    virtual void Clear() = 0;

protected:
    DictStateProperty(StateBase* owner, std::string name, PersistTiming timing)
        : StatePropertyBase<>(owner, std::move(name), timing, std::nullopt) {}
};

// ---- Typed dictionary ---------------------------------------------------------------------

template <typename K, typename V> class DictStateProperty : public DictStateProperty<void, void> {
public:
    using KeyTraits = StateTypeTraits<std::conditional_t<std::is_same_v<K, std::string>, std::optional<std::string>, K>>;
    using ValueTraits = StateTypeTraits<std::conditional_t<std::is_same_v<V, std::string>, std::optional<std::string>, V>>;

    // Loading runs in the body, once the base and both members exist. The getter may be left
    // empty; a missing key then reads as V{}.
    DictStateProperty(StateBase* owner, std::string name, std::function<V()> initialValueGetter = {},
                      PersistTiming persistTiming = PersistTiming::OnQuit)
        : DictStateProperty<void, void>(owner, std::move(name), persistTiming),
          initialValueGetter_(std::move(initialValueGetter)) {
        Load();
    }

    // The key's value, or the initial value when missing (never adds the key).
    V GetValue(const K& key) const {
        ZAN_MAIN_THREAD_ONLY;
        auto it = cachedValues_.find(key);
        if (it != cachedValues_.end()) return it->second;
        // The getter runs again on every miss and its result is not kept, so a later change in
        // what it returns shows up for keys that were never set.
        return initialValueGetter_ ? initialValueGetter_() : V{};
    }
    void SetValue(const K& key, const V& value) {
        ZAN_MAIN_THREAD_ONLY;
        Put(key, value);
        Save();
    }
    // This merges: keys not in the argument keep their values. The batch costs one Save, where
    // calling SetValue in a loop would write the whole map once per key.
    void SetValues(const std::map<K, V>& values) {
        ZAN_MAIN_THREAD_ONLY;
        for (const auto& [k, v] : values) Put(k, v);
        Save();
    }
    void Remove(const K& key) {
        ZAN_MAIN_THREAD_ONLY;
        // Erasing a missing key does nothing to the map, but the Save still follows.
        cachedValues_.erase(key);
        Save();
    }
    void Clear() override {
        ZAN_MAIN_THREAD_ONLY;
        cachedValues_.clear();
        Save();
    }
    K GetInitialKey() const { return K{}; }
    V GetInitialValue() const { return V{}; }
    // This is the live map, not a copy: later changes show through the reference, and erasing or
    // clearing invalidates iterators to the removed entries. Copy it before changing entries in a
    // loop.
    const std::map<K, V>& Values() const { return cachedValues_; }

    int Count() const override { return static_cast<int>(cachedValues_.size()); }
    StateValueType KeyType() const override { return KeyTraits::Type; }
    StateValueType ValueType() const override { return ValueTraits::Type; }
    std::vector<StateValue> ValuesAsObjects() const override {
        std::vector<StateValue> out;
        // Values come out in key order, the same order as ItemsAsObjectPairs, so the two lists
        // line up by index while the map is unchanged.
        for (const auto& kv : cachedValues_) out.push_back(ValueTraits::Box(kv.second));
        return out;
    }
    std::vector<std::pair<StateValue, StateValue>> ItemsAsObjectPairs() const override {
        std::vector<std::pair<StateValue, StateValue>> out;
        for (const auto& kv : cachedValues_) out.emplace_back(KeyTraits::Box(kv.first), ValueTraits::Box(kv.second));
        return out;
    }
    StateValue GetInitialKeyObject() const override {
        // The object form of a text key starts as none, whereas the typed GetInitialKey gives an
        // empty string.
        if constexpr (std::is_same_v<K, std::string>) return std::monostate{};
        else return KeyTraits::Box(K{});
    }
    StateValue GetInitialValueObject() const override {
        if constexpr (std::is_same_v<V, std::string>) return std::monostate{};
        else return ValueTraits::Box(V{});
    }
    // A missing key gives the boxed initial value, so the result alone does not tell whether the
    // key is present.
    StateValue GetValueAsObject(const StateValue& key) const override { return ValueTraits::Box(GetValue(UnboxKey(key))); }
    void SetValueAsObject(const StateValue& key, const StateValue& value) override {
        // Key and value are both unboxed before SetValue is reached, so a wrong type in either
        // leaves the map and the stored text as they were.
        K k = UnboxKey(key);
        auto v = ValueTraits::Unbox(value);
        if (!v) throw InvalidCastError("Value for '" + name_ + "' is not of type '" + StateValueTypeName(ValueTraits::Type) + "'");
        // For texts, v is an optional inside an optional: an empty outer one means a wrong type
        // and has thrown above, an empty inner one is a null text and is stored as "".
        if constexpr (std::is_same_v<V, std::string>) SetValue(k, v->value_or(std::string()));
        else SetValue(k, *v);
    }
    void RemoveAsObject(const StateValue& key) override { Remove(UnboxKey(key)); }

private:
    K UnboxKey(const StateValue& key) const {
        auto k = KeyTraits::Unbox(key);
        if (!k) throw InvalidCastError("Key for '" + name_ + "' is not of type '" + StateValueTypeName(KeyTraits::Type) + "'");
        // A null text key becomes "", so null and "" reach the same entry.
        if constexpr (std::is_same_v<K, std::string>) return k->value_or(std::string());
        else return *k;
    }
    // Changes only the map; callers must Save afterwards. An equal value is not assigned again, so
    // V needs operator== as well as copying.
    void Put(const K& key, const V& value) {
        auto it = cachedValues_.find(key);
        if (it == cachedValues_.end()) cachedValues_.emplace(key, value);
        else if (!(it->second == value)) it->second = value;
    }
    void Load() {
        std::optional<std::string> text = ZanticPrefs::GetString(settingName_, std::nullopt);
        // An absent or empty text is the normal state of a dictionary never filled, so it is not
        // reported.
        if (!text || text->empty()) return;
        try {
            nlohmann::json j = engine::JsonInput::ParseOrThrow(*text, engine::JsonKind::StoredValue);
            if (!j.is_object()) throw std::invalid_argument("not a JSON object");
            // The whole map is converted before it is assigned, so one entry of the wrong type
            // rejects all of them and no partial content is kept.
            cachedValues_ = j.get<std::map<K, V>>();
        } catch (const std::exception& e) {
            cachedValues_.clear();
            StateReport::Error("State dictionary '" + settingName_ + "' is unreadable and starts empty: " + e.what());
        }
    }
    void Save() {
        std::optional<std::string> text;
        // The text stays null for an empty map, which Load then takes as nothing stored. Otherwise
        // the full map is written again, so the cost of each change grows with the map's size.
        if (!cachedValues_.empty()) text = JsonUtils::SerializeObject(cachedValues_, settingName_);
        ZanticPrefs::SetString(settingName_, text);
    }

    std::map<K, V> cachedValues_;            // the whole content
    std::function<V()> initialValueGetter_;  // value of a missing key
};

} // namespace Zantic::Zanlib
