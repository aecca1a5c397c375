// ParticleEffect.h: the particle effects of the pieces are the engine's particle systems
// (engine/particles): the pieces drive them (play, stop, clear, prewarm, emission rate, start
// colour), the systems simulate their particles, and the level view draws them as additive
// sprites. EffectPresets.h gives each effect the pieces name its look.
#pragma once

#include "engine/particles/ParticleSystem.h"

namespace Solvane {

using ParticleEffect = engine::ParticleSystem;

} // namespace Solvane
