/*
 * Closes the privacy notice when its button is clicked, and fills the component registry with the
 * window, animation and text types that the screens use. The click is bound in Awake, through the
 * same AcceptButton field that the registration exposes by name. Registration does the framework's
 * types first and then this file's own group, which it adds once.
 */
#include "game/screens/PrivacyNoticeCanvas.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "framework/ui/FrameworkUIComponents.h"
#include "game/screens/TextSizer.h"
#include "game/screens/WindowAnimation.h"

namespace Solvane {

void PrivacyNoticeCanvas::Awake() {
    // The handler keeps an engine::Ref and tests it on each click, so a click that arrives after
    // the window is gone does nothing.
    engine::Ref<PrivacyNoticeCanvas> self(this);
    if (auto* b = AcceptButton.Get()) b->onClick.Subscribe([self] { if (self) self->Close(true); });
}

void RegisterScreenComponents() {
    // Called on every run, ahead of the check below, which covers only the types registered in
    // this function.
    Zantic::Zanlib::RegisterFrameworkUIComponents();
    auto& r = engine::ComponentRegistry::Instance();
    // WindowAnimation stands for the whole group: once it is found, the types below it are skipped
    // too.
    if (r.Find<WindowAnimation>()) return;
    // Each string is a key separate from the member beside it, so renaming the member leaves the
    // key unchanged.
    r.Register<WindowAnimation>("WindowAnimation")
        .Field("Background", &WindowAnimation::Background)
        .Field("InDuration", &WindowAnimation::InDuration)
        .Field("OutDuration", &WindowAnimation::OutDuration)
        .Field("Target", &WindowAnimation::Target)
        .Field("FadeEaseIn", &WindowAnimation::FadeEaseIn)
        .Field("FadeEaseOut", &WindowAnimation::FadeEaseOut)
        .Field("VerticalStretch", &WindowAnimation::VerticalStretch)
        .Field("StrechAmount", &WindowAnimation::StrechAmount)
        .Field("StrechEaseIn", &WindowAnimation::StrechEaseIn)
        .Field("StrechEaseOut", &WindowAnimation::StrechEaseOut)
        .Field("VerticalMotion", &WindowAnimation::VerticalMotion)
        .Field("MotionAmount", &WindowAnimation::MotionAmount)
        .Field("MotionEaseIn", &WindowAnimation::MotionEaseIn)
        .Field("MotionEaseOut", &WindowAnimation::MotionEaseOut);
    r.Register<WindowPartsAnim>("WindowPartsAnim")
        .Field("DefaultDuration", &WindowPartsAnim::DefaultDuration)
        .Field("DefaultEase", &WindowPartsAnim::DefaultEase)
        .Field("Parallel", &WindowPartsAnim::Parallel)
        .Field("Parts", &WindowPartsAnim::Parts);
    r.Register<TextEffects>("TextEffects").Field("Delay", &TextEffects::Delay).Field("FadeInDuration", &TextEffects::FadeInDuration);
    r.Register<TextSizer>("TextSizer")
        .Field("Text", &TextSizer::Text)
        .Field("ResizeTextObject", &TextSizer::ResizeTextObject)
        .Field("Padding", &TextSizer::Padding)
        .Field("MaxSize", &TextSizer::MaxSize)
        .Field("MinSize", &TextSizer::MinSize)
        .Field("ControlAxes", &TextSizer::ControlAxes);
    r.Register<PrivacyNoticeCanvas>("PrivacyNoticeCanvas").Field("AcceptButton", &PrivacyNoticeCanvas::AcceptButton);
}

} // namespace Solvane
