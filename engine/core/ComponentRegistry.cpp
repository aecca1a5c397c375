/*
 * Keeps one process-wide table that leads from a name or a C++ type to a factory and a field list,
 * and holds the stricter JSON readers those fields use. Registration rejects clashes before it
 * adds an entry; lookups then scan the table in registration order. A reader checks shape and
 * range first and assigns the member last, so a value that fails leaves that member as it was.
 * Failures leave as SceneError, with LoadContext putting the place in front of the message.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/async/Assert.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {

// ---- Registry ----

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry r;
    return r;
}

ComponentType& ComponentRegistry::Add(std::string name, int order, std::type_index type,
                                      std::function<std::unique_ptr<Component>()> factory) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (name.empty()) throw SceneError("a component type needs a name");
    if (Find(name)) throw SceneError("component type '" + name + "' is registered twice");
    if (const ComponentType* t = Find(type))
        throw SceneError("C++ type of '" + name + "' is already registered as '" + t->name + "'");
    // Added only after the checks above, so a rejected registration leaves no half-made entry.
    // Growing a deque at its end keeps references to earlier entries valid, which the field
    // lambdas and the pointers returned by Find depend on.
    ComponentType& t = types_.emplace_back();
    t.name = std::move(name);
    t.scriptOrder = order;
    t.type = type;
    t.factory = std::move(factory);
    return t;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    for (auto& t : types_)
        if (t.name == name) return &t;
    return nullptr;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
    for (auto& t : types_)
        if (t.type == type) return &t;
    return nullptr;
}

std::vector<const ComponentType*> ComponentRegistry::Types() const {
    std::vector<const ComponentType*> out;
    for (auto& t : types_) out.push_back(&t);
    return out;
}

// The caller owns the result, which is not yet attached to an object, so Owner() must not be used
// on it until then.
std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
    const ComponentType* t = Find(name);
    if (!t) throw SceneError("unknown component type '" + std::string(name) + "'");
    return t->factory();
}

const FieldInfo* ComponentType::FindField(std::string_view fieldName) const {
    for (auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const ComponentType* FindComponentType(std::type_index type) { return ComponentRegistry::Instance().Find(type); }

std::string ComponentTypeName(std::type_index type) {
    if (const ComponentType* t = ComponentRegistry::Instance().Find(type)) return t->name;
    // Unregistered types reach this point. The demangler returns a malloc'd buffer, hence free
    // rather than delete; on failure the raw type name is used and freeing null does nothing.
    int status = 0;
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : type.name();
    std::free(d);
    return out;
}

// ---- Codecs ----

const char* FieldKindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::Float: return "float";
    case FieldKind::Double: return "double";
    case FieldKind::Int: return "int";
    case FieldKind::Bool: return "bool";
    case FieldKind::String: return "string";
    case FieldKind::Vec2: return "Vec2";
    case FieldKind::Vec3: return "Vec3";
    case FieldKind::Color: return "Color";
    case FieldKind::Quat: return "Quat";
    case FieldKind::Enum: return "enum";
    case FieldKind::ObjectRef: return "object";
    case FieldKind::ComponentRef: return "component";
    case FieldKind::List: return "list";
    case FieldKind::Record: return "record";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "?";
}

std::string LoadContext::Where() const {
    std::string msg = where;
    // The comma appears only when there is a place to separate: "a.json" with field "angle" gives
    // "a.json, field 'angle'", and an empty place gives "field 'angle'".
    if (!field.empty()) msg += (msg.empty() ? "" : ", ") + std::string("field '") + field + "'";
    return msg;
}

void LoadContext::Fail(const std::string& what) const { throw SceneError(Where() + ": " + what); }

// NaN and the infinities have no JSON number, so they are saved as 0.0. Widening 0.1f directly
// would give 0.10000000149011612, which is why the value goes through text.
Json FloatToJson(float v) {
    // Shortest float text, read back as the double nearest to it, so the JSON shows "0.1".
    if (!std::isfinite(v)) return 0.0;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    double d = 0;
    std::from_chars(buf, res.ptr, d);
    return d;
}

float JsonToFloat(const Json& j, const LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expects a number");
    double d = j.get<double>();
    // Tested as a double, before narrowing: 1e39 is a valid double but exceeds the largest float,
    // about 3.4e38, and converting it would be undefined.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) ctx.Fail("number out of range");
    return static_cast<float>(d);
}

void FieldCodec<int>::Load(int& m, const Json& j, LoadContext& ctx, const EnumNames*) {
    if (j.is_number_integer()) {
        auto v = j.get<int64_t>();
        // A large unsigned value wraps when read as int64_t: 18446744073709551615 becomes -1 and
        // would pass the signed test below, so the unsigned reading is tested first.
        if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max()))
            ctx.Fail("integer out of range");
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) ctx.Fail("integer out of range");
        m = static_cast<int>(v);
        return;
    }
    // A number written with a fraction part lands here too, even 3.0, because the JSON library
    // stores it as floating point.
    ctx.Fail("expects an integer");
}

namespace {
// The caller's array must hold maxN floats; the size test comes before any write, so a longer
// array cannot overrun it. Elements absent from a shorter array keep the caller's preset.
void ReadFloats(const Json& j, LoadContext& ctx, float* out, size_t minN, size_t maxN, const char* what) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) ctx.Fail(std::string("expects ") + what);
    for (size_t i = 0; i < j.size(); ++i) out[i] = JsonToFloat(j[i], ctx);
}
} // namespace

void FieldCodec<Vec2>::Load(Vec2& m, const Json& j, LoadContext& ctx, const EnumNames*) {
    float f[2];
    ReadFloats(j, ctx, f, 2, 2, "[x, y]");
    m = {f[0], f[1]};
}
void FieldCodec<Vec3>::Load(Vec3& m, const Json& j, LoadContext& ctx, const EnumNames*) {
    float f[3];
    ReadFloats(j, ctx, f, 3, 3, "[x, y, z]");
    m = {f[0], f[1], f[2]};
}
void FieldCodec<Quat>::Load(Quat& m, const Json& j, LoadContext& ctx, const EnumNames*) {
    float f[4];
    ReadFloats(j, ctx, f, 4, 4, "[x, y, z, w]");
    Quat q{f[0], f[1], f[2], f[3]};
    // This is the squared length, so no root is needed for the test: [0, 0, 0, 2] gives 4 and is
    // normalized, while a sum of 1.000005 counts as unit.
    float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    m = std::fabs(len2 - 1.0f) > 1e-5f ? q.Normalized() : q;  // keep stored unit values bit for bit
}
void FieldCodec<Color>::Load(Color& m, const Json& j, LoadContext& ctx, const EnumNames*) {
    // Alpha is preset to 1 for the three-element form: [1, 0.5, 0] loads as (1, 0.5, 0, 1).
    float f[4] = {0, 0, 0, 1};
    ReadFloats(j, ctx, f, 3, 4, "[r, g, b, a]");
    m = {f[0], f[1], f[2], f[3]};
}

// Called when a deferred component reference is resolved; ctx is the place kept from when the path
// was read, so the message names that field.
void FailMissingComponent(const LoadContext& ctx, const std::string& path, std::type_index type) {
    ctx.Fail("object '" + path + "' has no component " + ComponentTypeName(type));
}

} // namespace engine
