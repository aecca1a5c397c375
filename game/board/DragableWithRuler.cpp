#include "game/board/DragableWithRuler.h"

#include "game/board/GameView.h"

#include "engine/core/SceneObject.h"

namespace Solvane {

void DragableWithRuler::Clear() {
    DragableWithRuler* was = lastSelected.Get();
    if (!was && !lastSelected.IsDestroyed()) return;
    lastSelected.Reset();
    if (!Cleared.Empty()) Cleared.Invoke(was);
}

void DragableWithRuler::OnSelect() {
    if (!GameView::IsInteractive || !IsInteractiveNow || !Owner().ActiveInHierarchy()) return;
    lastSelected = engine::Ref<DragableWithRuler>(this);
    ++SelectionsCount;
    if (!Selected.Empty()) Selected.Invoke(this);
}

std::string DragableWithRuler::GetSaveKey(bool isShort, const std::string& levelName) const {
    if (isShort) return Owner().Name();
    return "PLAY_t_" + levelName + "_" + Owner().Name();
}

engine::Transform& DragableWithRuler::GetTargetTransform() const { return Owner().GetTransform(); }

void DragableWithRuler::StartOnce() {
    if (startedOnce_) return;
    startedOnce_ = true;
    IsInteractiveNow = IsInteractive;
}

void DragableWithRuler::OnDestroy() {
    if (lastSelected.Raw() == this) lastSelected.Reset();
}

void FixPiece(DragableWithRuler& piece) {
    piece.IsInteractive = false;
    piece.IsInteractiveNow = false;
}

} // namespace Solvane
