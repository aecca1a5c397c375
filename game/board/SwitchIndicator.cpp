/*
 * Shows a collector's fill as a colour: its complete and empty events set the end colours, and
 * Update blends between them while the fill changes. SetColor remembers each colour even when
 * nothing can be painted, so Repaint can apply it later. Start sends the collector's own rule back
 * through ApplyColorId, which tints the other meshes.
 */
#include "game/board/SwitchIndicator.h"

#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"

#include "engine/core/SceneObject.h"

namespace Solvane {

void SwitchIndicator::Awake() {
    lc_ = GetComponent<LightCollector>();
    if (lc_) {
        completeSub_ = lc_->OnComplete.Subscribe([this] { SetColor(OnColor()); });
        emptySub_ = lc_->OnEmpty.Subscribe([this] { SetColor(OffColor); });
    }
    SetColor(OffColor);
}

void SwitchIndicator::Start() {
    if (lc_) ApplyColorId(lc_->ColorId());
}

void SwitchIndicator::OnDestroy() {
    if (!lc_) return;
    lc_->OnComplete.Unsubscribe(completeSub_);
    lc_->OnEmpty.Unsubscribe(emptySub_);
    lc_ = nullptr;
}

void SwitchIndicator::ApplyColorId(ColorID colorId) {
    // A recolouring may come before the creation step (a piece being built).
    if (!lc_) lc_ = GetComponent<LightCollector>();
    if (!lc_) return;
    lc_->ApplyColorId(colorId);
    PaintColorMeshes();
}

void SwitchIndicator::PaintColorMeshes() {
    if (!lc_ || !Paint) return;
    for (const auto& ref : ColorIDMeshes)
        if (engine::SceneObject* o = ref.Get()) Paint(*o, lc_->Color());
}

void SwitchIndicator::SetColor(engine::Color color) {
    shown_ = color;
    if (engine::SceneObject* light = LightMR.Get(); light && Paint) Paint(*light, color);
}

void SwitchIndicator::Repaint() {
    SetColor(shown_);
    PaintColorMeshes();
}

engine::Color SwitchIndicator::OnColor() {
    if (!lc_) return engine::Color::White();
    if (lc_->ColorId() != ColorID::Black) return lc_->Color();
    // When no mix is available, the remembered one stands in, so a fade to off starts from the
    // last colour seen.
    if (std::optional<engine::Color> mix = lc_->GetHittingColorMix()) lastHittingColorMix = *mix;
    return lastHittingColorMix;
}

void SwitchIndicator::Update() {
    if (!lc_) return;
    const LightCollectorState s = lc_->State;
    if (s == LightCollectorState::Increasing || s == LightCollectorState::Decreasing)
        SetColor(engine::Lerp(OffColor, OnColor(), lc_->CompleteRatio()));
    // A full collector is skipped by the blend above, so a changed mix is picked up here.
    if (lc_->ColorId() == ColorID::Black && s == LightCollectorState::Complete && LightSource::IsDirty()) SetColor(OnColor());
}

} // namespace Solvane
