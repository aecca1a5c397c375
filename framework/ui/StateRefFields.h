// StateRefFields.h: state property references as fields of registered components, written in
// layout files as the property's name ("state": "snap_rotate").
#pragma once

#include "engine/core/FieldCodec.h"
#include "framework/state/StateBase.h"

namespace engine {

template <typename T> struct FieldCodec<Zantic::Zanlib::StatePropertyRef<T>> {
    static constexpr FieldKind kKind = FieldKind::String;
    static Json Save(const Zantic::Zanlib::StatePropertyRef<T>& v, const SaveContext&, const EnumNames*) { return v.SerializedName; }
    static void Load(Zantic::Zanlib::StatePropertyRef<T>& m, const Json& j, LoadContext& ctx, const EnumNames*) {
        if (!j.is_string()) ctx.Fail("expects a state property name");
        m = Zantic::Zanlib::StatePropertyRef<T>(j.get<std::string>());
    }
};

} // namespace engine
