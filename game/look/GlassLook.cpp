/*
 * Derives a tint from a glass's beam record and shows it on meshes built from the glass's own
 * shape. `BuildMeshes` creates the body, edge, glow and light pool once, as soon as the glass has
 * a mesh; until then `LateUpdate` tries again every frame. After that `LateUpdate` passes the
 * record through `HandleMaterialColors`, hands the result to `SetGlassColor` and then updates the
 * light pool. Mirrors and glass that is fading skip this step and keep the look they had. Colours
 * may exceed 1 on the way and are scaled down by `Displayable` where a plain material colour is
 * needed.
 */
#include "game/look/GlassLook.h"

#include "game/board/Colors.h"
#include "game/board/Config.h"
#include "game/board/Glass.h"
#include "game/look/MeshRenderer.h"

#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace Solvane {

// ---------------------------------------------------------------------------------------------
// Colour maths
// ---------------------------------------------------------------------------------------------

namespace {

// Hue is a fraction of a full turn, 0 to 1, not degrees. Value may be above 1 for
// high-dynamic-range colours.
struct Hsv {
    float h = 0, s = 0, v = 0;
};

// Black and greys return with hue 0, which also avoids dividing by a zero spread. Example: (1,
// 0.5, 0) has spread 1, so s = 1, v = 1 and h = 0.5 / 6 = 0.083, an orange.
Hsv ToHsv(engine::Color c) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    Hsv out;
    out.v = mx;
    float d = mx - mn;
    out.s = mx > 0 ? d / mx : 0;
    if (d <= 0) return out;
    if (mx == c.r) out.h = std::fmod((c.g - c.b) / d, 6.0f);
    else if (mx == c.g) out.h = (c.b - c.r) / d + 2;
    else out.h = (c.r - c.g) / d + 4;
    out.h /= 6;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6 = -0.083, which wraps to
    // 0.917.
    if (out.h < 0) out.h += 1;
    return out;
}

// The reverse of `ToHsv`, with alpha passed separately because `Hsv` has none. Value is not
// capped: h = 0.083, s = 1, v = 3 gives c = 3, xx = 1.5, m = 0 and so (3, 1.5, 0).
engine::Color FromHsv(Hsv x, float a) {
    float h = x.h * 6, c = x.v * x.s, xx = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1)), m = x.v - c;
    float r = 0, g = 0, b = 0;
    // The remainder sends a hue of exactly 1 back to sector 0, red.
    switch (static_cast<int>(h) % 6) {
    case 0: r = c, g = xx; break;
    case 1: r = xx, g = c; break;
    case 2: g = c, b = xx; break;
    case 3: g = xx, b = c; break;
    case 4: r = xx, b = c; break;
    default: r = c, b = xx; break;
    }
    return {r + m, g + m, b + m, a};
}

// Keeps hue, value and alpha: pure red at saturation 0.75 becomes (1, 0.25, 0.25).
engine::Color WithSaturation(engine::Color c, float s) {
    Hsv h = ToHsv(c);
    h.s = s;
    return FromHsv(h, c.a);
}

// A high-dynamic-range colour on an 8-bit target, scaled to its brightest channel (hue kept).
engine::Color Displayable(engine::Color c) {
    // A NaN or infinite channel counts as 0, so it can't spread through the division below.
    auto f = [](float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; };
    engine::Color x{f(c.r), f(c.g), f(c.b), std::clamp(f(c.a), 0.0f, 1.0f)};
    // The 1 in the list means colours already in range are left as they are: (3, 1.5, 0) becomes
    // (1, 0.5, 0), while (0.5, 0.2, 0) is unchanged.
    float m = std::max({x.r, x.g, x.b, 1.0f});
    return {x.r / m, x.g / m, x.b / m, x.a};
}

} // namespace

// The order of the cases matters: a filter colour wins over a reflected one, and both return
// before the beams are read, leaving intensity 0 and the light off. A `ReflectedColor` of -2 means
// there is none.
GlassTint GlassLook::HandleMaterialColors(const Glass& glass) {
    GlassTint t;
    if (glass.ColoredGlassId >= 0) {
        t.color = WithSaturation(Colors::GetByID(glass.ColoredGlassId), 0.75f);
        t.topColorStrength = 1;
        return t;
    }
    if (glass.ReflectedColor != -2) {
        t.color = WithSaturation(Colors::GetByID(glass.ReflectedColor), 0.5f);
        t.topColorStrength = 1;
        return t;
    }
    const auto& beams = glass.Colors();
    if (beams.empty()) return t;  // grey, light off
    engine::Color sum{0, 0, 0, 0};
    float total = 0, s = 0, m = 0;
    // `s` adds up over the beams and drives the tint's brightness; `m` keeps the strongest single
    // beam and drives the light. Red and blue beams of intensity 0.5 give mean (0.5, 0, 0.5), s =
    // 1 and m = 0.5, so the tint is (3, 0, 3) and the light 0.71 of its maximum.
    for (const Glass::BeamRecord& b : beams) {
        sum = sum + b.color * b.intensity;
        total += b.intensity;
        float v = ToHsv(b.color).v;
        s += b.intensity * v;
        m = std::max(m, b.intensity * v);
    }
    // Beams whose intensities sum to 0 would divide by zero; they give the same grey as no beam.
    engine::Color mean = total > 0 ? sum * (1 / total) : engine::Color{0.5f, 0.5f, 0.5f, 1};
    t.intensity = total;
    t.lightOn = glass.HasLight;
    t.lightIntensity = glass.MaxLightIntensity * std::sqrt(std::max(0.0f, m));
    Hsv h = ToHsv(mean);
    h.v = std::clamp(3 * s, 0.5f, 3.0f);
    t.color = FromHsv(h, 1);
    return t;
}

// ---------------------------------------------------------------------------------------------
// The piece
// ---------------------------------------------------------------------------------------------

void GlassLook::Start() {
    glass_ = GetComponent<Glass>();
    BuildMeshes();
}

void GlassLook::BuildMeshes() {
    // `body_` doubles as the "already built" mark, which makes calling this every frame cheap and
    // keeps it from adding the children twice.
    if (!glass_ || body_) return;
    const MeshData& md = glass_->Mesh();
    if (md.vertices.empty()) return;
    // The face nearest the camera stands for the solid: seen from above, the rest is hidden.
    float front = md.vertices[0].z;
    for (const engine::Vec3& v : md.vertices) front = std::min(front, v.z);
    engine::Mesh face;
    // Every vertex is copied, flattened to z = 0, even those off the front face, so the triangle
    // indices below stay valid without renumbering.
    for (const engine::Vec3& v : md.vertices) face.vertices.push_back({{v.x, v.y, 0}, engine::Color::White(), {}});
    for (size_t i = 0; i + 2 < md.triangles.size(); i += 3) {
        bool onFront = true;
        // A triangle counts as front when all three corners lie at the front depth; side walls
        // have at least one corner further back and drop out.
        for (size_t k = 0; k < 3; ++k) onFront &= std::fabs(md.vertices[size_t(md.triangles[i + k])].z - front) < 1e-4f;
        if (!onFront) continue;
        for (size_t k = 0; k < 3; ++k) face.indices.push_back(static_cast<uint32_t>(md.triangles[i + k]));
    }
    // uv.y runs from the face's bottom to its top (the shader's top colour and sheen).
    float lo = 0, hi = 0;
    for (size_t i = 0; i < face.vertices.size(); ++i) {
        float y = face.vertices[i].position.y;
        lo = i == 0 ? y : std::min(lo, y);
        hi = i == 0 ? y : std::max(hi, y);
    }
    // A face with no height would divide by zero, so it takes the middle value.
    for (engine::Vertex& v : face.vertices) v.uv = {0.5f, hi > lo ? (v.position.y - lo) / (hi - lo) : 0.5f};
    ShapeOutline outline = glass_->GetPoints(glass_->circle_npoints_mesh);
    std::vector<engine::Vec3> loop;
    for (engine::Vec2 p : outline.points)
        if (loop.empty() || std::hypot(p.x - loop.back().x, p.y - loop.back().y) > 1e-5f) loop.push_back({p.x, p.y, 0});
    // The outline is drawn closed, so a last point equal to the first would add a segment of no
    // length.
    if (loop.size() > 2 && std::hypot(loop.front().x - loop.back().x, loop.front().y - loop.back().y) < 1e-5f) loop.pop_back();

    // The last argument is the sorting order, which stacks the layers: light pool -1, glow 0, body
    // 1, edge 2.
    auto make = [&](const char* name, engine::Mesh mesh, int order) { return &AddMeshChild(Owner(), name, std::move(mesh), order); };
    body_ = make("GlassBody", std::move(face), 1);
    engine::SceneObject& edgeObj = engine::SceneObject::Create("GlassEdge", &Owner());
    (void)edgeObj.SetParent(&Owner(), false);  // a new child: never refused
    edge_ = &edgeObj.AddComponent<PolylineRenderer>();
    edge_->points = std::move(loop);
    edge_->closed = true;
    edge_->widthPixels = edgeWidthPixels;
    edge_->sortingOrder = 2;
    glow_ = make("GlowQuad", engine::Mesh::Disc(glowRadius, 48, engine::Color::White()), 0);
    for (engine::Vertex& v : glow_->mesh.vertices) {  // soft edge: full in the middle, clear at the rim
        float r = std::sqrt(v.position.x * v.position.x + v.position.y * v.position.y) / glowRadius;
        v.color.a = std::clamp(1 - r, 0.0f, 1.0f);
    }
    glow_->material.shader = engine::MaterialShader::Glow;
    glow_->material.blend = engine::BlendMode::Additive;
    glow_->enabled = false;
    // The scene light: a wide soft pool of the glass's colour on the board around it.
    lightMR_ = make("GlassLight", engine::Mesh::Disc(lightRadius, 48, engine::Color::White()), -1);
    for (engine::Vertex& v : lightMR_->mesh.vertices) {
        float r = std::sqrt(v.position.x * v.position.x + v.position.y * v.position.y) / lightRadius;
        v.color.a = std::clamp(1 - r, 0.0f, 1.0f);
    }
    lightMR_->material.shader = engine::MaterialShader::Glow;
    lightMR_->material.blend = engine::BlendMode::Additive;
    lightMR_->enabled = false;
    // A mirror's colours are set here once; `LateUpdate` returns early for mirrors and does not
    // tint them.
    if (glass_->IsMirror) {
        body_->material.color = {0.82f, 0.88f, 0.95f, 0.9f};
        edge_->material.color = {1, 1, 1, 1};
    } else {
        body_->material.shader = engine::MaterialShader::Glass;
        // Must come after the body and edge exist, since it writes to both. It also records the
        // grey as applied, so a first frame without beams changes nothing.
        SetGlassColor({0.5f, 0.5f, 0.5f, 1}, std::nullopt, 0);
    }
    if (!GameConf().lens_glow || glass_->IsMirror) glow_->Owner().SetActive(false);
}

void GlassLook::LateUpdate() {
    if (!glass_) return;
    BuildMeshes();
    // An opacity of 0 or more means a fade is running: tint and light stay as they were until it
    // drops below 0 again.
    if (glass_->IsMirror || glass_->Opacity() >= 0) return;
    GlassTint t = HandleMaterialColors(*glass_);
    if (glass_->HasLight) light_ = {t.lightOn, t.color, t.lightIntensity};
    SetGlassColor(t.color, t.topColorStrength, t.intensity);
    ShowLight();
}

void GlassLook::ShowLight() {
    if (!lightMR_) return;
    lightMR_->enabled = light_.enabled && light_.intensity > 0;
    if (!lightMR_->enabled) return;
    // The light's intensity against the brightest a glass can shine (one beam of intensity 1).
    float k = std::clamp(light_.intensity / std::max(glass_->MaxLightIntensity, 1e-3f), 0.0f, 1.5f);
    // Scaling to at most 1 leaves `k` in charge of the strength. With the tint (3, 0, 3) and a
    // light at 0.71 of maximum, red and blue are each 1 × 0.22 × 0.71 = 0.16.
    engine::Color c = Displayable(light_.color);
    lightMR_->material.color = {c.r * lightStrength * k, c.g * lightStrength * k, c.b * lightStrength * k, 1};
}

void GlassLook::SetGlassColor(engine::Color color, std::optional<float> topColorStrength, float intensity) {
    // The test is exact and looks at the colour alone, so a call with the same colour and another
    // intensity also stops here.
    if (prevGlassColor_ && *prevGlassColor_ == color) return;
    prevGlassColor_ = color;
    ++changes_;
    if (body_) {
        body_->material.SetColor("_BaseColor", color);
        body_->material.SetColor("_TintColor", color);
        if (topColorStrength) body_->material.SetFloat("_TopColorStrength", *topColorStrength);
        engine::Color shown = Displayable(color);
        body_->material.color = {shown.r, shown.g, shown.b, bodyAlpha};
        edge_->material.color = {std::min(1.0f, shown.r + 0.25f), std::min(1.0f, shown.g + 0.25f),
                                 std::min(1.0f, shown.b + 0.25f), 0.9f};
        // The two assignments above reset the alphas to their full values, so the current opacity
        // has to be applied again.
        ApplyAlpha();
    }
    if (!GameConf().lens_glow || !glass_ || glass_->IsMirror || !glow_) return;
    if (glass_->Colors().empty()) {
        // The turn happens at the moment a showing glow is hidden, so it is not seen to jump. The
        // unsigned arithmetic may wrap, which is well defined; from the seed 1 the first angle is
        // 150 degrees.
        if (glow_->enabled) {
            glowSeed_ = glowSeed_ * 1103515245u + 12345u;  // a new angle for the next showing
            glow_->Owner().GetTransform().SetLocalEulerAngles({0, 0, float(glowSeed_ % 360u)});
        }
        glow_->enabled = false;
        return;
    }
    float i = std::min(intensity, 1.0f);
    glow_->enabled = true;
    engine::Color shown = Displayable(color);
    glow_->material.SetColor("_BaseColor", {color.r, color.g, color.b, i * glowQuadMRAlpha});
    glow_->material.color = {shown.r, shown.g, shown.b, i * glowQuadMRAlpha};
    // The glow grows with the light from half to full size: intensity 0.5 gives scale 0.75 and,
    // above, alpha 0.5 × 0.35 = 0.175.
    float k = 0.5f + 0.5f * i;
    glow_->Owner().GetTransform().SetLocalScale({k, k, k});
}

void GlassLook::SetOpacity(float value) {
    // The glass holds the opacity and `ApplyAlpha` reads it back from there, so this comes first.
    if (glass_) glass_->SetOpacity(value);
    ApplyAlpha();
}

// Alphas are worked out from the base values, not from the current ones, so repeated calls don't
// fade further. A negative opacity counts as 1; at 0.5 a clear body gets 0.35 × 0.5 = 0.175 and
// the edge 0.45.
void GlassLook::ApplyAlpha() {
    if (!glass_ || !body_) return;
    float op = glass_->Opacity();
    float k = op < 0 ? 1.0f : std::clamp(op, 0.0f, 1.0f);
    body_->material.SetFloat("_FinalAlpha", k);
    body_->material.color.a = (glass_->IsMirror ? 0.9f : bodyAlpha) * k;
    edge_->material.color.a = 0.9f * k;
}

} // namespace Solvane
