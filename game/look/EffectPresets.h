// EffectPresets.h: the look of every particle effect the pieces name, and the effect
// templates the light sources copy (sparks, the light origin).
//
// Each preset sets up a particle system's emission, shape, motion and colour over life; the
// piece that owns the effect sets its start colour and plays it. Sprites brighter than 1
// bloom. `InstallEffectTemplates` hands the spark and light-origin templates to the light
// sources (idempotent); without it the sources show neither.
#pragma once

#include "game/look/ParticleEffect.h"

#include "engine/math/Color.h"

namespace engine {
class SceneObject;
}

namespace Solvane::EffectPresets {

void OrbInProgress(ParticleEffect& fx);  // motes drawn into a filling orb
void OrbDone(ParticleEffect& fx);        // sparkles circling a full orb
void OrbCore(ParticleEffect& fx);        // motes in the middle; the orb drives their rate
void OrbInnerStar(ParticleEffect& fx);   // a slow twinkle in the orb's colour
void OrbComplete(ParticleEffect& fx);    // a ring burst when the orb completes
void StarOn(ParticleEffect& fx);         // a burst of sparkles when a star lights
void Spark(ParticleEffect& fx);          // sparks thrown off a struck surface along local +z
void LightOrigin(ParticleEffect& fx);    // a soft shimmer at a source's mouth
void PortalSwirl(ParticleEffect& fx);    // motes circling a portal's rim

// A child `name` of `parent` (local pose identity) carrying an effect set up by `preset`.
ParticleEffect& MakeEffect(engine::SceneObject& parent, const char* name, void (*preset)(ParticleEffect&));

// The colours of the five portal effects (Gold, Purple, Blue, Green, Red).
engine::Color PortalColorOf(int portalColor);

// Gives the light sources their spark and light-origin templates.
void InstallEffectTemplates();

} // namespace Solvane::EffectPresets
