// ParticleMesh.h: a particle system's live particles as sprites for the renderer: one quad per
// particle in the x-y plane, its size and colour of the moment, uv over it so the glow shader
// draws a soft round sprite (the software renderer, without shaders, shows small squares).
// Drawn with ParticleMaterial: additive glow in the render queue above the beams.
#pragma once

#include "engine/particles/ParticleSystem.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

// Render queue of particles: above the pieces and the beams.
inline constexpr int kParticleQueue = 15;

// Appends the system's particles (world positions) to `out`.
void AppendParticleSprites(const ParticleSystem& system, Mesh& out);
// The additive glow material particles are drawn with.
Material ParticleMaterial();

} // namespace engine
