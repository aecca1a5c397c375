// AdminMembers.h: game members offered to the console through a registration API (no
// reflection). An object describes its actions and values once; at the console's first opening
// each method becomes a button "Execute N.M()" (no parameters) or a group with one input per
// parameter and "Execute", and each property an input bound to it, in the "applicative" group.
//
//   struct Game : IAdminExposed {
//       std::string AdminTypeName() const override { return "Game"; }
//       void DescribeAdminMembers(AdminMemberList& m) override {
//           m.Method("UnlockAllLevels", [this] { UnlockAllLevels(); });
//           m.Method("Skip", {AdminParam::Of<int32_t>("count", 5)}, [this](const AdminArgs& a) { Skip(AdminArg<int32_t>(a, 0)); });
//           m.Property("Speed", AdminType::Float(), [this] { return AdminValue(speed); },
//                      [this](const AdminValue& v) { speed = std::get<float>(v); });
//       }
//   };
//
// Description order stands for the order of declaration; a derived class describes its base's
// members first. A failure while building the controls (a parameter of an unsupported type, a
// value parameter without a default, a property whose read throws) reports
// "admin.invalid_admin_op" and ends the scan: what was appended before stays, nothing after.
#pragma once

#include "framework/admin/AdminValue.h"
#include "framework/admin/UISegment.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

// The arguments of one call: one slot per parameter, none where no value was given.
using AdminArgs = std::vector<std::optional<AdminValue>>;

// Slot i as T; throws std::bad_variant_access when it holds another type or nothing.
template <typename T> T AdminArg(const AdminArgs& args, size_t i) { return std::get<T>(args.at(i).value()); }

// One parameter of a method.
struct AdminParam {
    std::string name;                       // parameter name
    AdminType type;                         // its type (its name labels the input)
    std::optional<AdminValue> defaultValue; // the declared default, if any

    template <typename T> static AdminParam Of(std::string name, std::optional<T> def = std::nullopt) {
        AdminParam p{std::move(name), AdminTypeOf<T>(), std::nullopt};
        if (def) p.defaultValue = AdminValue(*def);
        return p;
    }
};

// One action.
struct AdminMethod {
    std::string name;                                    // method name
    std::vector<AdminParam> params;                      // in order
    std::function<void(const AdminArgs&)> invoke;        // calls the method; its result is dropped
};

// One value bound to the object.
struct AdminProperty {
    std::string name;                                    // property name
    AdminType type;                                      // its type
    std::function<AdminValue()> get;                     // reads it (may throw)
    std::function<void(const AdminValue&)> set;          // writes a value of its type
};

// What an object offers, in the order described.
class AdminMemberList {
public:
    // A method without parameters.
    AdminMemberList& Method(std::string name, std::function<void()> call);
    // A method with parameters.
    AdminMemberList& Method(std::string name, std::vector<AdminParam> params, std::function<void(const AdminArgs&)> call);
    AdminMemberList& Property(std::string name, AdminType type, std::function<AdminValue()> get,
                              std::function<void(const AdminValue&)> set);

    const std::vector<AdminMethod>& Methods() const { return methods_; }
    const std::vector<AdminProperty>& Properties() const { return properties_; }

private:
    std::vector<AdminMethod> methods_;
    std::vector<AdminProperty> properties_;
};

// An object that offers members to the console.
class IAdminExposed {
public:
    virtual ~IAdminExposed() = default;
    // The object's simple type name (N in "Execute N.M()").
    virtual std::string AdminTypeName() const = 0;
    // Adds its members in declaration order.
    virtual void DescribeAdminMembers(AdminMemberList& members) = 0;
};

// A registered object as the console keeps it: its name and how to describe it.
struct AdminMemberSource {
    std::string typeName;                                // N
    std::function<void(AdminMemberList&)> describe;      // the members, bound to the object

    // The source of an exposed object; the object must outlive the console's use of it.
    static AdminMemberSource Of(IAdminExposed& object);
};

// Builds the controls of every source, in order, into `applicative`. Returns false when a
// failure ended the scan (after reporting "admin.invalid_admin_op").
bool AppendAdminMembers(UISegment& applicative, const std::vector<AdminMemberSource>& sources);

} // namespace Zantic::Zanlib
