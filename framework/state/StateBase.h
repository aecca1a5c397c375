// StateBase.h: state classes and the root of the state tree.
// A state class holds properties and sub-states as members built with `this` as owner (or
// parent), so they register in declaration order. The object whose class name is "State" is
// the root; a second one fails. Lookups go by property Name, depth first, first match.
#pragma once

#include "framework/state/StateProperty.h"

#include <string>
#include <utility>
#include <vector>

namespace Zantic::Zanlib {

class StateBase {
public:
    // `className` is the simple class name ("State" for the root); a sub-state names its parent.
    explicit StateBase(std::string className, StateBase* parent = nullptr);
    virtual ~StateBase();
    StateBase(const StateBase&) = delete;
    StateBase& operator=(const StateBase&) = delete;

    const std::string& GetName() const { return name_; }

    // The property of that Name here or below; throws InvalidOperationError when none.
    StatePropertyBase<>& GetProp(const std::string& stateFieldName) const;
    // The single-value property of that name with value type exactly T; throws otherwise.
    template <typename T> StatePropertyBase<T>& GetSingleProp(const std::string& stateFieldName) const {
        StatePropertyBase<>& p = GetProp(stateFieldName);
        if (auto* typed = dynamic_cast<StatePropertyBase<T>*>(&p)) return *typed;
        throw InvalidOperationError("State property '" + stateFieldName + "' is not of type '" +
                                    StateValueTypeName(StateTypeTraits<T>::Type) + "'");
    }
    // Every single-value property of value type T here, then in each sub-state, recursively.
    template <typename T> std::vector<StatePropertyBase<T>*> GetSingleStateProperties() const {
        std::vector<StatePropertyBase<T>*> out;
        CollectSingle<T>(out);
        return out;
    }
    // Sets properties from texts, in order: bool, ints, float and date-time parse; string and
    // enum texts are reported as parse failures. An unknown name throws after earlier entries applied.
    void SetStateValuesFromStrings(const std::vector<std::pair<std::string, std::string>>& stateOverrides);

    // The registered root, or null.
    static StateBase* GetRootState();

    // Members, in declaration order.
    const std::vector<StatePropertyBase<>*>& StateProperties() const { return stateProperties_; }
    const std::vector<StateBase*>& SubStates() const { return subStates_; }

    // Registration by members (called from their constructors).
    void AddStateProperty(StatePropertyBase<>* property) { stateProperties_.push_back(property); }
    void AddSubState(StateBase* state) { subStates_.push_back(state); }

private:
    StatePropertyBase<>* FindProp(const std::string& name) const;
    template <typename T> void CollectSingle(std::vector<StatePropertyBase<T>*>& out) const {
        for (auto* p : stateProperties_)
            if (auto* typed = dynamic_cast<StatePropertyBase<T>*>(p)) out.push_back(typed);
        for (auto* s : subStates_) s->CollectSingle<T>(out);
    }

    std::string name_;                               // simple class name
    std::vector<StatePropertyBase<>*> stateProperties_;  // own properties, declaration order
    std::vector<StateBase*> subStates_;              // own sub-states, declaration order
};

// ---- References by name -------------------------------------------------------------------

// A property named in scene data, resolved through the root on first use and kept.
template <typename T> class StatePropertyRef {
public:
    std::string SerializedName;  // Name of a property in the root state

    StatePropertyRef() = default;
    explicit StatePropertyRef(std::string name) : SerializedName(std::move(name)) {}
    // The property; throws the lookup's error (and stays unresolved) when it fails.
    StatePropertyBase<T>& StateProperty() {
        if (!stateProperty_) {
            StateBase* root = StateBase::GetRootState();
            if (!root) throw InvalidOperationError("State property '" + SerializedName + "' was not found");
            stateProperty_ = &root->GetSingleProp<T>(SerializedName);
        }
        return *stateProperty_;
    }

private:
    StatePropertyBase<T>* stateProperty_ = nullptr;  // resolved property
};

using BoolStatePropertyRef = StatePropertyRef<bool>;
using IntStatePropertyRef = StatePropertyRef<int32_t>;

} // namespace Zantic::Zanlib
