// ComponentRegistry.h: every component type that scenes and templates may name registers here
// once, with its name, factory and field list; its script order is the one the type declares
// (ScriptOrderOf: `static constexpr int kScriptOrder`, else 0). The loader, the serialiser and
// the admin console read the same field list.
//
//   ComponentRegistry::Instance().Register<Mirror>("Mirror")
//       .Field("angle", &Mirror::angle)
//       .Field("target", &Mirror::target)                       // Ref<SceneObject>: a path
//       .EnumField("kind", &Mirror::kind, {{"Flat", 0}, {"Curved", 1}});
//
// Registering a name twice, or a C++ type twice, throws SceneError. Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

// One serialised member of a component type.
struct FieldInfo {
    std::string name;                          // key in the component's "fields"
    FieldKind kind = FieldKind::Float;         // kind of the member
    FieldKind elementKind = FieldKind::Float;  // for lists: kind of the elements; else == kind
    EnumNames enumNames;                       // for enums read and written by name
    std::function<Json(const Component&, const SaveContext&)> save;       // member to JSON
    std::function<void(Component&, const Json&, LoadContext&)> load;      // JSON to member
};

struct ComponentType {
    std::string name;                                    // as written in files
    int scriptOrder = ScriptOrder::Default;              // ScriptOrderOf the C++ type; lower runs first
    std::type_index type = typeid(void);                 // the C++ type
    std::function<std::unique_ptr<Component>()> factory; // a default-made instance
    std::vector<FieldInfo> fields;                       // in declaration order

    const FieldInfo* FindField(std::string_view fieldName) const;
};

// Adds fields to a type being registered.
template <typename T> class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentType& type) : type_(&type) {}

    // A member (of T or a base of T) of any type FieldCodec supports.
    template <typename M, typename B>
        requires std::is_base_of_v<B, T>
    ComponentTypeBuilder& Field(std::string name, M B::*member) {
        return Add<M, B>(std::move(name), member, {});
    }
    // An enum member (or a list of them) written by name; unknown values fall back to integers.
    template <typename M, typename B>
        requires std::is_base_of_v<B, T>
    ComponentTypeBuilder& EnumField(std::string name, M B::*member, EnumNames names) {
        return Add<M, B>(std::move(name), member, std::move(names));
    }
    const ComponentType& Type() const { return *type_; }

private:
    template <typename M, typename B> ComponentTypeBuilder& Add(std::string name, M B::*member, EnumNames names);
    ComponentType* type_;   // entry being filled
};

class ComponentRegistry {
public:
    static ComponentRegistry& Instance();

    // Registers T (default-constructible) under `name`, at the script order T declares.
    template <typename T> ComponentTypeBuilder<T> Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        ComponentType& t = Add(std::move(name), ScriptOrderOf<T>(), typeid(T), [] { return std::make_unique<T>(); });
        return ComponentTypeBuilder<T>(t);
    }
    // Entry by file name or by C++ type, or null.
    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(std::type_index type) const;
    template <typename T> const ComponentType* Find() const { return Find(typeid(T)); }
    bool IsRegistered(std::string_view name) const { return Find(name) != nullptr; }
    // Every entry in registration order.
    std::vector<const ComponentType*> Types() const;
    // A new component of the named type; throws SceneError naming an unknown type.
    std::unique_ptr<Component> Create(std::string_view name) const;

private:
    ComponentType& Add(std::string name, int order, std::type_index type,
                       std::function<std::unique_ptr<Component>()> factory);
    std::deque<ComponentType> types_;   // stable addresses
};

// Readable name of a C++ component type: its registered name, else the demangled C++ name.
std::string ComponentTypeName(std::type_index type);

template <typename T>
template <typename M, typename B>
ComponentTypeBuilder<T>& ComponentTypeBuilder<T>::Add(std::string name, M B::*member, EnumNames names) {
    if (type_->FindField(name)) throw SceneError("component type '" + type_->name + "' declares field '" + name + "' twice");
    FieldInfo f;
    f.name = std::move(name);
    f.kind = FieldCodec<M>::kKind;
    f.elementKind = ElementKind<M>::kValue;
    f.enumNames = std::move(names);
    size_t index = type_->fields.size();
    ComponentType* owner = type_;
    f.save = [member, owner, index](const Component& c, const SaveContext& ctx) {
        const auto& n = owner->fields[index].enumNames;
        return FieldCodec<M>::Save(static_cast<const B&>(static_cast<const T&>(c)).*member, ctx, n.empty() ? nullptr : &n);
    };
    f.load = [member, owner, index](Component& c, const Json& j, LoadContext& ctx) {
        const auto& n = owner->fields[index].enumNames;
        FieldCodec<M>::Load(static_cast<B&>(static_cast<T&>(c)).*member, j, ctx, n.empty() ? nullptr : &n);
    };
    type_->fields.push_back(std::move(f));
    return *this;
}

} // namespace engine
