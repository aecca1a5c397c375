/*
 * Routes a colour to a piece's orb or, without one, to the board's own colouring, and looks up the
 * colour a piece stores.
 */
#include "game/sandbox/PieceColors.h"

#include "game/board/BoardComponents.h"
#include "game/board/DragableWithRuler.h"
#include "game/board/LightSource.h"
#include "game/look/Orb.h"

#include "engine/core/SceneObject.h"

#include <exception>
#include <string>

namespace Solvane {

void ApplyColorChange(ColorID colorId, engine::SceneObject* target) {
    if (!target) {
        DragableWithRuler* selected = DragableWithRuler::lastSelected.Get();
        if (selected) target = &selected->Owner();
    }
    if (!target) return;
    std::exception_ptr failure;
    try {
        if (!IsValidColorId(colorId))
            throw std::out_of_range("colour id " + std::to_string(static_cast<int>(colorId)) + " is outside -2..7");
        // The else branch passes a reference, which picks the board's overload, so this is no
        // recursion.
        if (Orb* orb = target->GetComponentInChildren<Orb>(true))
            orb->ApplyColorId(colorId);
        else
            Solvane::ApplyColorChange(colorId, *target);
    } catch (...) {
        // Held instead of thrown on: an id of 9 still reaches the draggable and marks the light
        // before the caller gets the exception.
        failure = std::current_exception();
    }
    if (auto* dragable = target->GetComponent<DragableWithRuler>()) dragable->ApplyColorId(colorId);
    LightSource::SetDirty();
    if (failure) std::rethrow_exception(failure);
}

std::optional<ColorID> PieceColorID(const engine::SceneObject& piece) { return GetColorID(piece); }

} // namespace Solvane
