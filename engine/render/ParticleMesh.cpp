// ParticleMesh.cpp: sprites of the live particles.
#include "engine/render/ParticleMesh.h"

namespace engine {

void AppendParticleSprites(const ParticleSystem& system, Mesh& out) {
    for (const Particle& p : system.Particles()) {
        const float h = system.SizeOf(p) * 0.5f;
        const Color c = system.ColorOf(p);
        // Sprites without size or opacity are dropped before they cost any vertices; the negated
        // tests reject NaN as well.
        if (!(h > 0) || !(c.a > 0)) continue;
        // Read anew for each particle, because out may already hold geometry and grows by four
        // vertices per sprite.
        const auto base = static_cast<uint32_t>(out.vertices.size());
        out.vertices.push_back({p.position + Vec3{-h, -h, 0}, c, {0, 0}});
        out.vertices.push_back({p.position + Vec3{h, -h, 0}, c, {1, 0}});
        out.vertices.push_back({p.position + Vec3{h, h, 0}, c, {1, 1}});
        out.vertices.push_back({p.position + Vec3{-h, h, 0}, c, {0, 1}});
        out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

Material ParticleMaterial() {
    Material m;
    m.shader = MaterialShader::Glow;
    // The tint stays at its white default, so the colours stored in the sprite vertices come
    // through unchanged.
    m.blend = BlendMode::Additive;
    m.renderQueue = kParticleQueue;
    return m;
}

} // namespace engine
