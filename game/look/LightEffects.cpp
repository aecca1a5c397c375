/*
 * Turns a fade request into tweens that write opacity, source intensity or mesh alpha. HandleFade
 * picks the target: a Glass on the same object takes the whole fade, otherwise each light source
 * below gets its own tween, with further ones for its meshes.
 */
#include "game/look/LightEffects.h"

#include "game/board/Glass.h"
#include "game/board/LightSource.h"
#include "game/look/GlassLook.h"
#include "game/look/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"

namespace Solvane {

namespace {
void Fade(float from, float to, float duration, float delay, std::function<void(float)> apply) {
    // Applied at once so the start value already holds during the delay; it must also come before
    // apply is moved into the tween.
    apply(from);
    engine::Tweens::Float(from, to, duration, std::move(apply)).SetDelay(delay).SetEase(engine::Ease::InOutSine);
}
} // namespace

void LightEffects::Awake() {
    if (FadeInDuration > 0) HandleFade(FadeInDuration, true);
}

void LightEffects::HandleFade(float duration, bool fadein) {
    if (Glass* g = GetComponent<Glass>()) {
        engine::Ref<Glass> ref(g);
        engine::Ref<GlassLook> look(GetComponent<GlassLook>());
        // A fade out starts from the current opacity, with a negative value counted as fully
        // opaque.
        float start = fadein ? 0.0f : (g->Opacity() < 0 ? 1.0f : g->Opacity());
        // The tween holds Refs because the components may be destroyed before it ends. GlassLook
        // takes the value when present, Glass itself otherwise.
        Fade(start, fadein ? 1.0f : 0.0f, duration, Delay, [ref, look](float v) {
            if (GlassLook* l = look.Get()) l->SetOpacity(v);
            else if (Glass* gg = ref.Get()) gg->SetOpacity(v);
            LightSource::SetDirty();
        });
        return;
    }
    for (LightSource* ls : Owner().GetComponentsInChildren<LightSource>(true)) {
        // Read before Fade, whose immediate first step overwrites the intensity with 0 on a fade
        // in.
        float full = ls->SourceIntensity;
        engine::Ref<LightSource> ref(ls);
        Fade(fadein ? 0.0f : full, fadein ? full : 0.0f, duration, Delay, [ref](float v) {
            if (LightSource* s = ref.Get()) s->SourceIntensity = v;
            LightSource::SetDirty();
        });
        if (!MeshTransparentMaterial) continue;
        for (MeshRenderer* mr : ls->Owner().GetComponentsInChildren<MeshRenderer>(true)) {
            if (!mr->material.HasProperty("_BaseColor")) continue;
            // The colour is saved before the material is replaced, then reapplied with the fading
            // alpha.
            engine::Color c = mr->material.GetColor("_BaseColor");
            mr->material = *MeshTransparentMaterial;
            engine::Ref<MeshRenderer> mref(mr);
            Fade(fadein ? 0.0f : 1.0f, fadein ? 1.0f : 0.0f, duration, Delay, [mref, c](float a) {
                if (MeshRenderer* m = mref.Get()) {
                    m->material.SetColor("_BaseColor", {c.r, c.g, c.b, a});
                    m->material.color = {c.r, c.g, c.b, a};
                }
            });
        }
    }
}

} // namespace Solvane
