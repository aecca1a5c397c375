// PartyEffects.h: the particle effects of bombs, balloons and disco balls, and the one-shot
// effect that removes its own object once its particles are gone (an explosion or a pop outlives
// the piece that made it).
#pragma once

#include "game/look/ParticleEffect.h"

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class SceneObject;
}

namespace Solvane {

namespace PartyEffects {

void Fuse(ParticleEffect& fx);       // sparks spitting from a burning fuse
void Smoke(ParticleEffect& fx);      // grey puffs rising from a cooling bomb
void Explosion(ParticleEffect& fx);  // a hot burst and embers
void Pop(ParticleEffect& fx);        // shreds of a popped balloon (the balloon's colour)
void Disco(ParticleEffect& fx);      // glitter round a disco ball hit by colours

} // namespace PartyEffects

// Removes its object once the effect on it has stopped and its last particle died.
class OneShotEffect : public engine::Component {
public:
    // A root object at `position` under `parent` playing `preset` in `color`, scaled `scale`.
    static ParticleEffect& Spawn(engine::SceneObject* parent, const char* name, engine::Vec3 position,
                                 void (*preset)(ParticleEffect&), engine::Color color, float scale = 1);

protected:
    void Update() override;

private:
    int frames_ = 0;  // frames lived (the effect starts on the first)
};

} // namespace Solvane
