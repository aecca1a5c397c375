// NewPieceEffect.h: the sparkle played where a new sandbox piece lands.
//
// The scene's template (MakeNewPieceEffectTemplate) is an inactive object carrying a
// NewPieceSparkle; the sandbox places an active copy at the new piece's world position, on its
// own (never under the piece, so trashing the piece at once leaves the sparkle to finish). The
// copy builds its particle burst when it starts: a ring of warm white sparks thrown outward and
// slowing, bright enough to bloom, and removes itself once the last spark has faded. Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {
class SceneObject;
}

namespace Solvane {

class NewPieceSparkle : public engine::Component {
public:
    int Count = 28;                                   // sparks in the burst
    float Radius = 0.35f;                             // ring the sparks start on, world units
    engine::Color Tint{1.0f, 0.93f, 0.75f, 1.0f};     // warm white

    // The burst is playing or a spark still lives.
    bool Playing() const;

protected:
    void Start() override;
    void Update() override;

private:
    bool started_ = false;  // the burst was made and played
};

// Registers the sparkle for scene files and copies (idempotent).
void RegisterNewPieceSparkle();

// The scene's effect template under `parent`: inactive, named "PGNewItemEffect".
engine::SceneObject& MakeNewPieceEffectTemplate(engine::SceneObject& parent);

} // namespace Solvane
