// GlShaders.cpp: shader sources (GLSL 3.30 core) and their compilation.
#include "engine/render/GlShaders.h"

#include <vector>

namespace engine::gl {

namespace {

// ---------------------------------------------------------------- drawing

// Pixels (y down) of a target of size uTarget to clip space.
constexpr const char* kDrawVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform vec2 uTarget;
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = aColor;
    vUv = aUv;
    gl_Position = vec4(aPos.x / uTarget.x * 2.0 - 1.0, 1.0 - aPos.y / uTarget.y * 2.0, 0.0, 1.0);
}
)";

constexpr const char* kDrawPrelude = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTex;
uniform int uHasTex;
uniform vec4 uP0;
uniform vec4 uP1;
uniform vec4 uP2;
out vec4 oColor;
float Luma(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
)";

constexpr const char* kUnlit = R"(
void main() {
    vec4 c = vColor;
    if (uHasTex == 1) c *= texture(uTex, vUv);
    oColor = c;
}
)";

// uP0: emission (rgb) and the part (0 core, 1 glow); uP1.x: in air; uP1.y: glow strength.
// uv.x runs across the beam. Dark hues (blue, violet) are lifted toward white so they read on
// a dark background; a core brighter than 1 whitens in its middle (a hot core), the glow keeps
// the hue.
constexpr const char* kBeam = R"(
void main() {
    float d = clamp(abs(vUv.x * 2.0 - 1.0), 0.0, 1.0);
    vec3 e = max(uP0.rgb, vec3(0.0));
    float m = max(max(e.r, e.g), e.b);
    vec3 hue = m > 0.0 ? e / m : vec3(0.0);
    float lift = 0.35 * (1.0 - clamp(Luma(hue) / 0.7, 0.0, 1.0));
    vec3 readable = mix(hue, vec3(1.0), lift) * m;
    vec3 c;
    if (uP0.w < 0.5) {
        float body = 0.85 * (1.0 - smoothstep(0.45, 1.0, d));
        float hot = 1.0 - smoothstep(0.0, 0.55, d);
        c = readable * body + vec3(0.5 * max(m - 1.0, 0.0)) * hot * hot;
    } else {
        float g = 0.3 * exp(-4.0 * d * d);
        float medium = uP1.x > 0.5 ? 1.0 : 0.6;
        c = readable * g * medium * uP1.y;
    }
    oColor = vec4(c * vColor.a, 1.0);
}
)";

// uP0: base colour (may exceed 1 when lit); uP1.x: top colour strength (< 0: none). The alpha is
// the tint's (which carries the glass's fade). uv.y runs from the piece's bottom (0) to its top (1).
constexpr const char* kGlass = R"(
void main() {
    vec3 base = max(uP0.rgb, vec3(0.0));
    float top = max(uP1.x, 0.0);
    float y = clamp(vUv.y, 0.0, 1.0);
    // A lit glass (base above 1) shines through its fill, but the fill stays see-through: the
    // brightness shows as a lighter tint, the rest is left to the glow and the light.
    float m = max(max(base.r, base.g), base.b);
    vec3 hue = m > 0.0 ? base / m : vec3(0.0);
    vec3 c = hue * min(m, 1.0) * (0.55 + 0.15 * min(m, 3.0)) * (0.8 + 0.35 * y) + vec3(0.12 * top * y);
    if (uHasTex == 1) c *= texture(uTex, vUv).rgb;
    oColor = vec4(c, vColor.a);
}
)";

// A round sprite over uv 0..1, fading with the square of the distance from its middle.
constexpr const char* kGlow = R"(
void main() {
    vec2 p = vUv * 2.0 - 1.0;
    float f = max(1.0 - dot(p, p), 0.0);
    vec4 c = vColor;
    if (uHasTex == 1) c *= texture(uTex, vUv);
    oColor = vec4(c.rgb, c.a * f * f);
}
)";

// uP0.x: the Einstein radius as a share of the lens radius. A point seen at radius r shows what
// lies at r - e^2 / r (inside the ring the far side, mirrored), eased to no bend at the rim so
// the lens meets the undistorted picture around it.
constexpr const char* kLens = R"(
void main() {
    vec2 p = vUv * 2.0 - 1.0;
    float r = length(p);
    if (r >= 1.0) discard;
    float e = uP0.x;
    float bent = r - e * e / max(r, 1e-3);
    float src = mix(r, bent, 1.0 - smoothstep(0.55, 1.0, r));
    vec2 dir = r > 1e-5 ? p / r : vec2(1.0, 0.0);
    vec4 c = uHasTex == 1 ? texture(uTex, clamp(0.5 + dir * src * 0.5, 0.0, 1.0)) : vec4(0.0);
    oColor = vec4(c.rgb * vColor.rgb, c.a * vColor.a);
}
)";

// ---------------------------------------------------------------- post-processing

// A triangle covering the target; uv 0..1 over it.
constexpr const char* kPostVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kPostPrelude = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSrc;
uniform vec2 uTexel;
out vec4 oColor;
)";

// Half size: the overflow above the threshold, four bilinear taps (a 4x4 box of the source).
constexpr const char* kBright = R"(
uniform float uThreshold;
vec3 Over(vec2 uv) { return max(texture(uSrc, uv).rgb - vec3(uThreshold), vec3(0.0)); }
void main() {
    vec3 s = Over(vUv + uTexel * vec2(-1.0, -1.0)) + Over(vUv + uTexel * vec2(1.0, -1.0))
           + Over(vUv + uTexel * vec2(-1.0, 1.0)) + Over(vUv + uTexel * vec2(1.0, 1.0));
    oColor = vec4(s * 0.25, 1.0);
}
)";

constexpr const char* kDown = R"(
void main() {
    vec3 s = texture(uSrc, vUv + uTexel * vec2(-1.0, -1.0)).rgb + texture(uSrc, vUv + uTexel * vec2(1.0, -1.0)).rgb
           + texture(uSrc, vUv + uTexel * vec2(-1.0, 1.0)).rgb + texture(uSrc, vUv + uTexel * vec2(1.0, 1.0)).rgb;
    oColor = vec4(s * 0.25, 1.0);
}
)";

// A 3x3 tent of the smaller level, added onto the larger one by the blend.
constexpr const char* kUp = R"(
void main() {
    vec3 s = texture(uSrc, vUv).rgb * 4.0;
    s += (texture(uSrc, vUv + vec2(uTexel.x, 0.0)).rgb + texture(uSrc, vUv - vec2(uTexel.x, 0.0)).rgb
        + texture(uSrc, vUv + vec2(0.0, uTexel.y)).rgb + texture(uSrc, vUv - vec2(0.0, uTexel.y)).rgb) * 2.0;
    s += texture(uSrc, vUv + uTexel).rgb + texture(uSrc, vUv - uTexel).rgb
       + texture(uSrc, vUv + vec2(uTexel.x, -uTexel.y)).rgb + texture(uSrc, vUv + vec2(-uTexel.x, uTexel.y)).rgb;
    oColor = vec4(s / 16.0, 1.0);
}
)";

// Scene plus bloom, tone-mapped: up to 1 unchanged; above, the hue is kept and the overflow
// whitens it (never a clipped, shifted hue).
constexpr const char* kComposite = R"(
uniform sampler2D uBloom;
uniform int uBloomOn;
uniform float uStrength;
vec3 ToneMap(vec3 c) {
    c = max(c, vec3(0.0));
    float m = max(max(c.r, c.g), c.b);
    if (m <= 1.0) return c;
    return mix(c / m, vec3(1.0), (1.0 - 1.0 / m) * 0.5);
}
void main() {
    vec4 s = texelFetch(uSrc, ivec2(gl_FragCoord.xy), 0);
    vec3 c = s.rgb;
    if (uBloomOn == 1) c += texture(uBloom, vUv).rgb * uStrength;
    oColor = vec4(ToneMap(c), clamp(s.a, 0.0, 1.0));
}
)";

// ---------------------------------------------------------------- compiling

std::string Compile(GLenum kind, const std::vector<const char*>& parts, GLuint& out) {
    out = CreateShader(kind);
    ShaderSource(out, GLsizei(parts.size()), parts.data(), nullptr);
    CompileShader(out);
    GLint ok = 0;
    GetShaderiv(out, GL_COMPILE_STATUS, &ok);
    if (ok) return {};
    char log[1024] = {};
    GetShaderInfoLog(out, sizeof log, nullptr, log);
    DeleteShader(out);
    out = 0;
    return std::string("shader: ") + log;
}

std::string Link(const char* vertex, const std::vector<const char*>& fragment, Program& p) {
    GLuint vs = 0, fs = 0;
    if (std::string e = Compile(GL_VERTEX_SHADER, {vertex}, vs); !e.empty()) return e;
    if (std::string e = Compile(GL_FRAGMENT_SHADER, fragment, fs); !e.empty()) {
        DeleteShader(vs);
        return e;
    }
    p.id = CreateProgram();
    AttachShader(p.id, vs);
    AttachShader(p.id, fs);
    LinkProgram(p.id);
    DeleteShader(vs);
    DeleteShader(fs);
    GLint ok = 0;
    GetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        GetProgramInfoLog(p.id, sizeof log, nullptr, log);
        DeleteProgram(p.id);
        p.id = 0;
        return std::string("program: ") + log;
    }
    auto loc = [&](const char* n) { return GetUniformLocation(p.id, n); };
    p.target = loc("uTarget");
    p.tex = loc("uTex");
    p.hasTex = loc("uHasTex");
    p.p0 = loc("uP0");
    p.p1 = loc("uP1");
    p.p2 = loc("uP2");
    p.src = loc("uSrc");
    p.texel = loc("uTexel");
    p.threshold = loc("uThreshold");
    p.strength = loc("uStrength");
    p.bloom = loc("uBloom");
    p.bloomOn = loc("uBloomOn");
    return {};
}

} // namespace

std::string BuildPrograms(Programs& out) {
    const char* bodies[Programs::kDrawCount] = {kUnlit, kBeam, kGlass, kGlow, kLens};
    for (size_t i = 0; i < Programs::kDrawCount; ++i)
        if (std::string e = Link(kDrawVertex, {kDrawPrelude, bodies[i]}, out.draw[i]); !e.empty()) return e;
    if (std::string e = Link(kPostVertex, {kPostPrelude, kBright}, out.bright); !e.empty()) return e;
    if (std::string e = Link(kPostVertex, {kPostPrelude, kDown}, out.down); !e.empty()) return e;
    if (std::string e = Link(kPostVertex, {kPostPrelude, kUp}, out.up); !e.empty()) return e;
    if (std::string e = Link(kPostVertex, {kPostPrelude, kComposite}, out.composite); !e.empty()) return e;
    return {};
}

void DeletePrograms(Programs& programs) {
    for (Program& p : programs.draw)
        if (p.id) DeleteProgram(p.id);
    for (Program* p : {&programs.bright, &programs.down, &programs.up, &programs.composite})
        if (p->id) DeleteProgram(p->id);
    programs = {};
}

} // namespace engine::gl
