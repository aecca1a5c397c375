/*
 * Applies a level scene's settings once at its start, and afterwards only asks for a light retrace
 * on frames where the scene wants one.
 */
#include "game/flow/LevelScript.h"

#include "game/board/DragableWithRuler.h"
#include "game/board/LightSource.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Solvane {

void LevelScript::Start() {
    Instance = engine::Ref<LevelScript>(this);
    engine::Transform& t = GetTransform();
    if (RotateCW) {
        t.SetEulerAngles({0, 0, -90});
        LightSource::SetDirty();
    }
    if (RotateCCW) {
        t.SetEulerAngles({0, 0, 90});
        LightSource::SetDirty();
    }
    for (DragableWithRuler* piece : engine::FindObjectsOfType<DragableWithRuler>(false)) {
        // A piece already enabled keeps its state; the others are enabled, fixed and started in
        // that order.
        if (piece->Enabled()) continue;
        piece->SetEnabled(true);
        FixPiece(*piece);
        piece->StartOnce();
    }
}

void LevelScript::Update() {
    if (AlwaysDirty) LightSource::SetDirty();
}

} // namespace Solvane
