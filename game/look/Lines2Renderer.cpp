#include "game/look/Lines2Renderer.h"

#include "game/board/LightSource.h"
#include "game/look/MeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace Solvane {

namespace {
constexpr const char* kBox = "Box";
constexpr const char* kGlow = "Glow";

// A soft strip across local x (-0.5 .. 0.5), along local y: opaque on its centre line, clear
// at its sides; uv.x runs across it. The beam shader shapes it further; without shaders the
// vertex alpha alone makes a linear fall-off.
engine::Mesh GlowStrip() {
    engine::Mesh m;
    for (float y : {-0.5f, 0.5f})
        for (float x : {-0.5f, 0.0f, 0.5f})
            m.vertices.push_back({{x, y, -0.5f}, {1, 1, 1, x == 0.0f ? 1.0f : 0.0f}, {x + 0.5f, y + 0.5f}});
    m.indices = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4};
    return m;
}

// A high-dynamic-range colour shown on an 8-bit target: scaled down to its brightest channel,
// so a bright violet stays violet instead of clipping toward magenta.
engine::Color Clamp01(engine::Color c) {
    auto f = [](float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; };
    engine::Color x{f(c.r), f(c.g), f(c.b), std::clamp(f(c.a), 0.0f, 1.0f)};
    float m = std::max({x.r, x.g, x.b, 1.0f});
    return {x.r / m, x.g / m, x.b / m, x.a};
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------

void Lines2Renderer::Awake() {
    if (!Instance) Instance = engine::Ref<Lines2Renderer>(this);
    // Seen from the camera only the box's front face shows; with additive blending its hidden
    // faces would add onto it, so the front face alone stands for the box.
    cubeMesh_ = engine::Mesh::Quad({1, 1});
    for (engine::Vertex& v : cubeMesh_.vertices) v.position.z = -0.5f;
    glowMesh_ = GlowStrip();
    lineMat.shader = engine::MaterialShader::Beam;
    lineMat.blend = engine::BlendMode::Additive;
    lineMat.renderQueue = 10;
}

void Lines2Renderer::OnDestroy() {
    if (Instance.Get() == this) Instance = {};
}

void Lines2Renderer::LateUpdate() {
    // Sources retrace exactly in dirty frames; other frames leave the beams as drawn.
    if (!(LightSource::IsDirty() || LightSource::force_dirty)) return;
    if (Owner().GetWorld().FindObjectsOfType<LightSource>(true).empty()) return;
    if (active) UpdateLines(Lines2::Lines());
}

// ---------------------------------------------------------------------------------------------
// Pool
// ---------------------------------------------------------------------------------------------

void Lines2Renderer::UpdateLines(const std::vector<LineObj>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        engine::SceneObject& obj = GetSegmentObject(i, lines[i]);
        obj.SetActive(true);
        SetupLine(lines[i], obj);
    }
    ClearAfter(lines.size());
    ++redraws_;
}

engine::SceneObject& Lines2Renderer::GetSegmentObject(size_t index, const LineObj& line) {
    if (index < pool_.size()) return *pool_[index];
    engine::SceneObject& obj = CreateSegmentObject(line);
    pool_.push_back(&obj);
    return obj;
}

void Lines2Renderer::ClearAfter(size_t count) {
    for (size_t i = count; i < pool_.size(); ++i) pool_[i]->SetActive(false);
}

int Lines2Renderer::VisibleCount() const {
    return static_cast<int>(std::count_if(pool_.begin(), pool_.end(), [](auto* o) { return o->ActiveSelf(); }));
}

void Lines2Renderer::Reset() {
    for (engine::SceneObject* o : pool_) engine::Destroy(o);
    pool_.clear();
    LightSource::SetDirty();
}

engine::SceneObject& Lines2Renderer::CreateSegmentObject(const LineObj& line) {
    engine::SceneObject& parent = engine::SceneObject::Create("Line in " + line.Conduit.Text(), &Owner());
    (void)parent.SetParent(&Owner(), false);  // a new child: never refused
    for (const char* name : {kBox, kGlow}) {
        engine::SceneObject& child = engine::SceneObject::Create(name, &parent);
        child.GetTransform().SetLocalPosition({0, 1, 0});
        child.GetTransform().SetLocalScale({radius, 1, radius});
        auto& mr = child.AddComponent<MeshRenderer>();
        mr.mesh = name == kBox ? cubeMesh_ : glowMesh_;
        mr.material = lineMat;
        mr.sortingOrder = name == kBox ? 1 : 0;  // the glow under the core
        if (name == kGlow && glowWidth <= 0) mr.enabled = false;
    }
    return parent;
}

// ---------------------------------------------------------------------------------------------
// One segment
// ---------------------------------------------------------------------------------------------

void Lines2Renderer::SetupLine(const LineObj& line, size_t index) {
    if (index < pool_.size()) SetupLine(line, *pool_[index]);
}

void Lines2Renderer::SetupLine(const LineObj& line, engine::SceneObject& obj) {
    ColorizeSegmentObject(line, obj);
    PositionSegmentObject(obj, line.from, line.to);
    obj.SetName(line.Conduit);
}

void Lines2Renderer::ColorizeSegmentObject(const LineObj& line, engine::SceneObject& obj) {
    auto* box = obj.Child(0) ? obj.Child(0)->GetComponent<MeshRenderer>() : nullptr;
    auto* glow = obj.Child(1) ? obj.Child(1)->GetComponent<MeshRenderer>() : nullptr;
    if (!box) return;
    if (!TouchMaterial) {
        box->material = lineMat;
        if (glow) glow->material = lineMat;
        return;
    }
    if (!line.color) {
        engine::Log::Error("Lines2: a segment without a colour");
        return;
    }
    engine::Color c = *line.color;
    float k = EmmisionMult * line.intensity;
    engine::Color emission{c.r * k, c.g * k, c.b * k, 1};
    if (glow) {  // the glow widens with the beam's intensity
        engine::Transform& t = glow->Owner().GetTransform();
        engine::Vec3 s = t.LocalScale();
        t.SetLocalScale({radius * GlowScale(line.intensity), s.y, s.z});
    }
    for (MeshRenderer* mr : {box, glow}) {
        if (!mr) continue;
        mr->material.SetColor("_BaseColor", {c.r, c.g, c.b, 0});
        mr->material.SetColor("_EmissionColor", emission);
        mr->material.SetFloat("_InAir", line.InAir ? 1.0f : 0.0f);
        mr->material.SetFloat("_BeamPart", mr == box ? 0.0f : 1.0f);
        // Core and glow add up: together they reach the emission colour, never past it, so
        // overlapping additive layers do not wash a hue out.
        engine::Color tint = Clamp01(emission);
        float share = mr == box ? 0.8f : 0.2f;
        mr->material.color = {tint.r * share, tint.g * share, tint.b * share, 1};
    }
}

float Lines2Renderer::GlowScale(float intensity) const {
    float i = std::isfinite(intensity) ? std::clamp(intensity, 0.0f, 2.5f) : 0.0f;
    return std::max(glowWidth, 1.0f) * (0.4f + 0.6f * i);
}

void Lines2Renderer::PositionSegmentObject(engine::SceneObject& obj, engine::Vec3 from, engine::Vec3 to) {
    engine::Vec3 d = to - from;
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    engine::Vec3 mid = (from + to) * 0.5f;
    engine::Transform& t = obj.GetTransform();
    // The parent stands one segment past the midpoint with its local y pointing back at
    // `from`, so the child at local (0, 1, 0) lands on the midpoint.
    t.SetPosition(mid + d);
    engine::Vec3 s = t.LocalScale();
    t.SetLocalScale({s.x, length, s.z});
    float angle = length > 0 ? std::atan2(d.x, -d.y) * 57.29578f : 0.0f;
    t.SetRotation(engine::Quat::Euler(0, 0, angle));
}

} // namespace Solvane
