// FieldCodec.h: how one member type of a component reads from and writes to JSON.
// The loader, the serialiser and the admin console share these through FieldInfo.
//   float, double, int, bool, std::string   JSON number / integer / boolean / string
//   Vec2, Vec3, Quat                        [x, y], [x, y, z], [x, y, z, w]
//   Color                                   [r, g, b, a] (or [r, g, b], alpha 1)
//   enums                                   an integer, or a name from the field's table
//   Ref<SceneObject>, Ref<SomeComponent>    a path string (see SceneLoader.h) or null
//   records (structs listing their fields)  an object of the listed members, by name
//   std::vector<any of these>               an array
// Floats are written as the shortest text that reads back to the same float.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/math/Quat.h"
#include "engine/math/Vector.h"
#include "engine/tween/Ease.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class SceneObject;
class Component;
using Json = nlohmann::ordered_json;

// Any fault in a scene or template file, or in its registration: the message names the
// file, object, component type and field involved.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class FieldKind { Float, Double, Int, Bool, String, Vec2, Vec3, Color, Quat, Enum, ObjectRef, ComponentRef, List, Record };

// Name of a kind, as the admin console lists it ("float", "Vec2", "list", ...).
const char* FieldKindName(FieldKind kind);

using EnumNames = std::vector<std::pair<std::string, int>>;

// Reading state of one tree: where we are (for errors) and the references to resolve later.
struct LoadContext {
    std::string where;   // "file: object 'a/b', component 'T'"
    std::string field;   // field being read
    struct PendingRef {
        std::string path;                           // as written in the file
        std::string where;                          // where it was read, for errors
        std::function<void(SceneObject*)> assign;   // stores the resolved target
    };
    std::vector<PendingRef> refs;   // resolved once the whole tree exists

    [[noreturn]] void Fail(const std::string& what) const;
    // "where, field 'f'".
    std::string Where() const;
    // Queues `path`; `assign` runs with the target once the whole tree exists.
    void Defer(std::string path, std::function<void(SceneObject*)> assign) {
        refs.push_back({std::move(path), Where(), std::move(assign)});
    }
};

// Writing state: how a referenced object is named from the tree being written.
struct SaveContext {
    std::function<std::string(const SceneObject&)> pathOf;
};

// The shortest JSON number that reads back to the same float.
Json FloatToJson(float v);
// A finite number that fits a float, or Fail.
float JsonToFloat(const Json& j, const LoadContext& ctx);

template <typename M, typename = void> struct FieldCodec {
    static_assert(sizeof(M) == 0, "this member type cannot be a registered field");
};

template <> struct FieldCodec<float> {
    static constexpr FieldKind kKind = FieldKind::Float;
    static Json Save(const float& v, const SaveContext&, const EnumNames*) { return FloatToJson(v); }
    static void Load(float& m, const Json& j, LoadContext& ctx, const EnumNames*) { m = JsonToFloat(j, ctx); }
};
template <> struct FieldCodec<double> {
    static constexpr FieldKind kKind = FieldKind::Double;
    static Json Save(const double& v, const SaveContext&, const EnumNames*) { return v; }
    static void Load(double& m, const Json& j, LoadContext& ctx, const EnumNames*) {
        if (!j.is_number()) ctx.Fail("expects a number");
        m = j.get<double>();
    }
};
template <> struct FieldCodec<int> {
    static constexpr FieldKind kKind = FieldKind::Int;
    static Json Save(const int& v, const SaveContext&, const EnumNames*) { return v; }
    static void Load(int& m, const Json& j, LoadContext& ctx, const EnumNames*);
};
template <> struct FieldCodec<bool> {
    static constexpr FieldKind kKind = FieldKind::Bool;
    static Json Save(const bool& v, const SaveContext&, const EnumNames*) { return v; }
    static void Load(bool& m, const Json& j, LoadContext& ctx, const EnumNames*) {
        if (!j.is_boolean()) ctx.Fail("expects true or false");
        m = j.get<bool>();
    }
};
template <> struct FieldCodec<std::string> {
    static constexpr FieldKind kKind = FieldKind::String;
    static Json Save(const std::string& v, const SaveContext&, const EnumNames*) { return v; }
    static void Load(std::string& m, const Json& j, LoadContext& ctx, const EnumNames*) {
        if (!j.is_string()) ctx.Fail("expects a string");
        m = j.get<std::string>();
    }
};
template <> struct FieldCodec<Vec2> {
    static constexpr FieldKind kKind = FieldKind::Vec2;
    static Json Save(const Vec2& v, const SaveContext&, const EnumNames*) { return Json::array({FloatToJson(v.x), FloatToJson(v.y)}); }
    static void Load(Vec2& m, const Json& j, LoadContext& ctx, const EnumNames*);
};
template <> struct FieldCodec<Vec3> {
    static constexpr FieldKind kKind = FieldKind::Vec3;
    static Json Save(const Vec3& v, const SaveContext&, const EnumNames*) {
        return Json::array({FloatToJson(v.x), FloatToJson(v.y), FloatToJson(v.z)});
    }
    static void Load(Vec3& m, const Json& j, LoadContext& ctx, const EnumNames*);
};
template <> struct FieldCodec<Quat> {
    static constexpr FieldKind kKind = FieldKind::Quat;
    static Json Save(const Quat& v, const SaveContext&, const EnumNames*) {
        return Json::array({FloatToJson(v.x), FloatToJson(v.y), FloatToJson(v.z), FloatToJson(v.w)});
    }
    static void Load(Quat& m, const Json& j, LoadContext& ctx, const EnumNames*);
};
template <> struct FieldCodec<Color> {
    static constexpr FieldKind kKind = FieldKind::Color;
    static Json Save(const Color& v, const SaveContext&, const EnumNames*) {
        return Json::array({FloatToJson(v.r), FloatToJson(v.g), FloatToJson(v.b), FloatToJson(v.a)});
    }
    static void Load(Color& m, const Json& j, LoadContext& ctx, const EnumNames*);
};

// Enums: written by name when the table has one, else as the integer.
template <typename E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr FieldKind kKind = FieldKind::Enum;
    static Json Save(const E& v, const SaveContext&, const EnumNames* names) {
        int i = static_cast<int>(v);
        if (names)
            for (auto& [n, value] : *names)
                if (value == i) return n;
        return i;
    }
    static void Load(E& m, const Json& j, LoadContext& ctx, const EnumNames* names) {
        if (j.is_string()) {
            if (names)
                for (auto& [n, value] : *names)
                    if (n == j.get<std::string>()) { m = static_cast<E>(value); return; }
            ctx.Fail("has no enum value named '" + j.get<std::string>() + "'");
        }
        int i = 0;
        FieldCodec<int>::Load(i, j, ctx, nullptr);
        m = static_cast<E>(i);
    }
};

// Eases are written by name ("OutBounce"), read by name in any case or as the enumerator's number.
template <> struct FieldCodec<Ease> {
    static constexpr FieldKind kKind = FieldKind::Enum;
    static Json Save(const Ease& v, const SaveContext&, const EnumNames*) { return std::string(EaseName(v)); }
    static void Load(Ease& m, const Json& j, LoadContext& ctx, const EnumNames*) {
        if (j.is_string()) {
            const std::string name = j.get<std::string>();
            if (auto e = ParseEase(name)) { m = *e; return; }
            if (name == EaseName(Ease::Unset)) { m = Ease::Unset; return; }
            ctx.Fail("has no ease named '" + name + "'");
        }
        int i = 0;
        FieldCodec<int>::Load(i, j, ctx, nullptr);
        if (i < 0 || i > static_cast<int>(Ease::InOutElastic)) ctx.Fail("has no ease numbered " + std::to_string(i));
        m = static_cast<Ease>(i);
    }
};

std::optional<std::string> RefPathToJson(const SceneObject* target, const SaveContext& ctx);
[[noreturn]] void FailMissingComponent(const LoadContext& ctx, const std::string& path, std::type_index type);

// A reference to an object, by path.
template <> struct FieldCodec<Ref<SceneObject>> {
    static constexpr FieldKind kKind = FieldKind::ObjectRef;
    static Json Save(const Ref<SceneObject>& v, const SaveContext& ctx, const EnumNames*) {
        auto p = RefPathToJson(v.Get(), ctx);
        return p ? Json(*p) : Json(nullptr);
    }
    static void Load(Ref<SceneObject>& m, const Json& j, LoadContext& ctx, const EnumNames*) {
        if (j.is_null()) { m.Reset(); return; }
        if (!j.is_string()) ctx.Fail("expects an object path or null");
        ctx.Defer(j.get<std::string>(), [&m](SceneObject* o) { m = Ref<SceneObject>(o); });
    }
};

// A reference to a component: the path of its object; the first component of the type there.
template <typename C> struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static constexpr FieldKind kKind = FieldKind::ComponentRef;
    static Json Save(const Ref<C>& v, const SaveContext& ctx, const EnumNames*) {
        C* c = v.Get();
        auto p = c ? RefPathToJson(&c->Owner(), ctx) : std::nullopt;
        return p ? Json(*p) : Json(nullptr);
    }
    static void Load(Ref<C>& m, const Json& j, LoadContext& ctx, const EnumNames*) {
        if (j.is_null()) { m.Reset(); return; }
        if (!j.is_string()) ctx.Fail("expects an object path or null");
        std::string path = j.get<std::string>();
        // The failure names the field as it was when read; the place alone is kept (a copy of the
        // whole context would carry every reference queued so far, doubling with each one).
        LoadContext at;
        at.where = ctx.where;
        at.field = ctx.field;
        ctx.Defer(path, [&m, at, path](SceneObject* o) {
            C* c = o->GetComponent<C>();
            if (!c) FailMissingComponent(at, path, typeid(C));
            m = Ref<C>(c);
        });
    }
};

// Lists of any supported element type.
template <typename E> struct FieldCodec<std::vector<E>> {
    static constexpr FieldKind kKind = FieldKind::List;
    static constexpr FieldKind kElementKind = FieldCodec<E>::kKind;
    static Json Save(const std::vector<E>& v, const SaveContext& ctx, const EnumNames* names) {
        Json a = Json::array();
        for (const E& e : v) a.push_back(FieldCodec<E>::Save(e, ctx, names));
        return a;
    }
    static void Load(std::vector<E>& m, const Json& j, LoadContext& ctx, const EnumNames* names) {
        if (!j.is_array()) ctx.Fail("expects an array");
        m.clear();
        m.resize(j.size());  // sized once: deferred references keep pointing at the elements
        for (size_t i = 0; i < j.size(); ++i) FieldCodec<E>::Load(m[i], j[i], ctx, names);
    }
};

// Records: a plain struct read and written as a JSON object by member name. It lists its members
// once, in a static function (so scene files, the serialiser and the console agree):
//   struct ABImageItem {
//       std::string variant, sprite;
//       static auto Fields() { return std::tuple{RecordField{"variant", &ABImageItem::variant},
//                                                RecordField{"sprite", &ABImageItem::sprite}}; }
//   };
// Members missing from the file keep their default; a key the record does not list fails.
template <typename R, typename M> struct RecordField {
    const char* name;   // key in the JSON object
    M R::*member;       // the member it fills
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <typename R, typename M> RecordField(const char*, M R::*) -> RecordField<R, M>;

template <typename R>
concept FieldRecord = std::is_class_v<R> && requires { R::Fields(); };

template <typename R> struct FieldCodec<R, std::enable_if_t<FieldRecord<R>>> {
    static constexpr FieldKind kKind = FieldKind::Record;
    static Json Save(const R& v, const SaveContext& ctx, const EnumNames*) {
        Json o = Json::object();
        std::apply([&](const auto&... f) { ((o[f.name] = SaveMember(v.*(f.member), ctx)), ...); }, R::Fields());
        return o;
    }
    static void Load(R& m, const Json& j, LoadContext& ctx, const EnumNames*) {
        if (!j.is_object()) ctx.Fail("expects an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            std::apply([&](const auto&... f) { ((known = known || it.key() == f.name), ...); }, R::Fields());
            if (!known) ctx.Fail("has no member named '" + it.key() + "'");
        }
        const std::string outer = ctx.field;
        std::apply([&](const auto&... f) {
            ((j.contains(f.name) ? (ctx.field = outer + "." + f.name, LoadMember(m.*(f.member), j[f.name], ctx)) : void()), ...);
        }, R::Fields());
        ctx.field = outer;
    }

private:
    template <typename M> static Json SaveMember(const M& v, const SaveContext& ctx) { return FieldCodec<M>::Save(v, ctx, nullptr); }
    template <typename M> static void LoadMember(M& m, const Json& j, LoadContext& ctx) { FieldCodec<M>::Load(m, j, ctx, nullptr); }
};

template <typename M> struct ElementKind { static constexpr FieldKind kValue = FieldCodec<M>::kKind; };
template <typename E> struct ElementKind<std::vector<E>> { static constexpr FieldKind kValue = FieldCodec<E>::kKind; };

} // namespace engine
