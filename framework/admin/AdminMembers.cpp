// AdminMembers.cpp: the member list and the scan that turns members into controls.
#include "framework/admin/AdminMembers.h"

#include "framework/admin/SegmentKinds.h"
#include "framework/admin/UISegmentExtensions.h"
#include "framework/analytics/ZanticAnalytics.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Zantic::Zanlib {

// ---- Member list --------------------------------------------------------------------------

AdminMemberList& AdminMemberList::Method(std::string name, std::function<void()> call) {
    // Adapts a call without arguments to the common signature and leaves the parameter list empty,
    // which is what makes the scan choose a plain button over a group. An empty function becomes a
    // call that does nothing.
    methods_.push_back({std::move(name), {}, [call = std::move(call)](const AdminArgs&) {
                            if (call) call();
                        }});
    return *this;
}

AdminMemberList& AdminMemberList::Method(std::string name, std::vector<AdminParam> params,
                                         std::function<void(const AdminArgs&)> call) {
    methods_.push_back({std::move(name), std::move(params), std::move(call)});
    return *this;
}

AdminMemberList& AdminMemberList::Property(std::string name, AdminType type, std::function<AdminValue()> get,
                                           std::function<void(const AdminValue&)> set) {
    properties_.push_back({std::move(name), std::move(type), std::move(get), std::move(set)});
    return *this;
}

AdminMemberSource AdminMemberSource::Of(IAdminExposed& object) {
    // The type name is read now, but the members are described only when the scan runs the lambda,
    // through a plain pointer to the object.
    return {object.AdminTypeName(), [obj = &object](AdminMemberList& list) { obj->DescribeAdminMembers(list); }};
}

// ---- Scan ---------------------------------------------------------------------------------

namespace {

ZanticAnalytics::Data ErrorData(const std::exception& e) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. When it fails the
    // mangled name is used instead. Since typeid works on a reference to a polymorphic class, it
    // gives the thrown type, not std::exception.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), std::free);
    return {{"type", status == 0 && name ? std::string(name.get()) : std::string(typeid(e).name())}, {"message", e.what()}};
}

void ReportInvalidOp(const std::string& instanceType, const char* memberKey, const std::string& memberName,
                     const std::string& propertyType, const std::exception& e) {
    ZanticAnalytics::Data data;
    data["instanceType"] = instanceType;
    data[memberKey] = memberName;
    data["propertyType"] = propertyType;
    data["err"] = ErrorData(e);
    ZanticAnalytics::Error("admin.invalid_admin_op", data, true);
}

// A parameter's input: "Type name", its initial value, storing each change in the slot.
void AppendParamInput(UISegment& group, const AdminParam& p, std::shared_ptr<AdminArgs> args, size_t slot) {
    // A parameter without a default is passed on as monostate, the value that stands for
    // "nothing".
    const AdminValue initial = p.defaultValue.value_or(AdminValue(std::monostate{}));
    UISegmentExtensions::AppendInput(group, p.type, p.type.name + " " + p.name, initial,
                                     [args, slot](const AdminValue& v) { (*args)[slot] = v; });
}

} // namespace

bool AppendAdminMembers(UISegment& applicative, const std::vector<AdminMemberSource>& sources) {
    for (const AdminMemberSource& source : sources) {
        const std::string& N = source.typeName;
        // The list lives for one turn of the loop, so the controls below copy the callables out of
        // it instead of referring to it.
        AdminMemberList list;
        if (source.describe) source.describe(list);

        for (const AdminMethod& m : list.Methods()) {
            const std::string label = N + "." + m.name + "()";
            if (m.params.empty()) {
                UISegmentExtensions::AppendButton(applicative, "Execute " + label, [invoke = m.invoke] {
                    if (invoke) invoke({});
                });
                continue;
            }
            auto group = GroupSegment::Make(label, std::nullopt, 1);
            // The inputs and the Execute button share this one argument vector, which the closures
            // keep alive. Edits therefore stay in place between executions.
            auto args = std::make_shared<AdminArgs>(m.params.size());
            for (size_t i = 0; i < m.params.size(); ++i) {
                // The slot takes the default before its input exists, so Execute passes the
                // default when nothing was edited. Without a default the slot stays empty until
                // the first change.
                const AdminParam& p = m.params[i];
                (*args)[i] = p.defaultValue;
                try {
                    AppendParamInput(*group, p, args, i);
                } catch (const std::exception& e) {
                    ReportInvalidOp(N, "methodName", m.name, p.type.name, e);
                    return false;  // the group being built is dropped; nothing more this run
                }
                // Each input adds one unit to the starting 1, which is left for the Execute
                // button: two parameters give 3.
                group->Units += 1;
            }
            UISegmentExtensions::AppendButton(*group, "Execute", [args, invoke = m.invoke] {
                if (invoke) invoke(*args);
            });
            // The group joins the tree only once all its inputs were built, so a failing parameter
            // never leaves half a group behind.
            applicative.AppendChild(group);
        }

        for (const AdminProperty& p : list.Properties()) {
            // The getter runs here, once, so the input starts from the value at build time. If it
            // throws, the methods of this same object are already in the tree, because they are
            // appended first.
            try {
                AdminValue value = p.get ? p.get() : AdminValue(std::monostate{});
                UISegmentExtensions::AppendInput(applicative, p.type, p.type.name + " " + N + "." + p.name, value,
                                                 [set = p.set](const AdminValue& v) {
                                                     if (set) set(v);
                                                 });
            } catch (const std::exception& e) {
                ReportInvalidOp(N, "propertyName", p.name, p.type.name, e);
                return false;
            }
        }
    }
    return true;
}

} // namespace Zantic::Zanlib
