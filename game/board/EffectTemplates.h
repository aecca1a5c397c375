// EffectTemplates.h: the effect templates the light sources copy: sparks where beams strike
// mirrors, walls and pins, and the shimmer at a source's origin. The pieces' look installs
// them (the board draws nothing itself); without them the sources show neither, which is how
// the headless trace runs.
#pragma once

#include <functional>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Solvane {

struct EffectTemplates {
    // Makes a new effect object under `parent` (the source) and returns it, or null.
    using Factory = std::function<engine::SceneObject*(engine::SceneObject& parent)>;

    static inline Factory Spark;        // the spark effect
    static inline Factory LightOrigin;  // the effect at a source's origin
    // Besides mirrors, walls and pins: further kinds of object that show sparks when struck
    // (doors, switches and bombs add themselves when they exist).
    static inline std::vector<std::function<bool(const engine::SceneObject&)>> SparkTargets;
};

} // namespace Solvane
