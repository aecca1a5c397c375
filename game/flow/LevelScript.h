// LevelScript.h: per-level settings a level scene may carry.
//
// At the start of its scene: `Instance` becomes this component; RotateCW turns the component's
// object to -90 degrees about z, then RotateCCW to +90 (both set: +90 stays), each marking the
// light dirty; every disabled DragableWithRuler among the active objects is enabled as a fixed
// piece (part of the level, not touchable). Every frame with AlwaysDirty the light is retraced.
// A level file has none, so the previous Instance (or none) stays while one plays.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Solvane {

class LevelScript : public engine::Component {
public:
    // The component of the level scene last started (never cleared).
    static inline engine::Ref<LevelScript> Instance;

    bool RotateCW = false;     // turn the level by -90 degrees
    bool RotateCCW = false;    // turn the level by +90 degrees
    bool DisableSnap = false;  // pieces do not snap (read by the draggable pieces)
    bool AlwaysDirty = false;  // retrace every frame

protected:
    void Start() override;
    void Update() override;
};

} // namespace Solvane
