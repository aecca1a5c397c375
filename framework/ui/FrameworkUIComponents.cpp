/*
 * Fills the component registry so that layout files can create the framework's UI components by
 * type name and set their fields by field name. The toolkit's types, the popup window and the A/B
 * components go in first through their own functions; the rest are listed here, with each field
 * name tied to a pointer to member. The ZWindow entry doubles as the mark that the list has been
 * run, so a later call stops before it.
 */
#include "framework/ui/FrameworkUIComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/UIComponents.h"
#include "framework/ui/ABComponents.h"
#include "framework/ui/AlertDialog.h"
#include "framework/ui/AnimatedButton.h"
#include "framework/ui/BaseUISystem.h"
#include "framework/ui/FPSDisplay.h"
#include "framework/ui/GameEventsLoop.h"
#include "framework/ui/StateRefFields.h"
#include "framework/ui/StateWidgets.h"
#include "framework/ui/StoreReviewSystem.h"
#include "framework/ui/UIPopupsSystem.h"
#include "framework/ui/ZWindow.h"

namespace Zantic::Zanlib {

void RegisterFrameworkUIComponents() {
    engine::ui::RegisterUIComponents();
    RegisterPopupWindow();
    RegisterABComponents();
    auto& r = engine::ComponentRegistry::Instance();
    // ZWindow stands for the whole list because it is registered first below. Registering it
    // elsewhere beforehand would make this return early and leave the remaining types unknown to
    // the registry.
    if (r.Find<ZWindow>()) return;
    r.Register<ZWindow>("ZWindow");
    // The quoted strings are what layout files spell. A C++ member can be renamed without touching
    // them, but changing a string breaks the layouts that use it.
    r.Register<BaseUISystem>("BaseUISystem")
        .Field("BusyCanvas", &BaseUISystem::BusyCanvas)
        .Field("PrivacyNoticeCanvas", &BaseUISystem::PrivacyNoticeCanvas)
        .Field("BannerAdBackground", &BaseUISystem::BannerAdBackground)
        .Field("gameHudCanvas", &BaseUISystem::gameHudCanvas);
    r.Register<AlertDialogPresenter>("AlertDialogPresenter").Field("Dialog", &AlertDialogPresenter::Dialog);
    r.Register<AnimatedButton>("AnimatedButton").Field("interactable", &AnimatedButton::interactable);
    // These fields are inherited, so the pointers to member name the base class Selectable.
    r.Register<Zbutton>("Zbutton")
        .Field("interactable", &engine::ui::Selectable::interactable)
        .Field("targetGraphic", &engine::ui::Selectable::targetGraphic)
        .Field("colors", &engine::ui::Selectable::colors);
    r.Register<ButtonAnalytics>("ButtonAnalytics").Field("ClickSound", &ButtonAnalytics::ClickSound);
    r.Register<ToggleImageButton>("ToggleImageButton")
        .Field("OnImage", &ToggleImageButton::OnImage)
        .Field("OffImage", &ToggleImageButton::OffImage)
        .Field("state", &ToggleImageButton::state)
        .Field("image", &ToggleImageButton::image)
        .Field("button", &ToggleImageButton::button);
    // StatePropertyRef is written in a layout as the property's name; the codec in
    // StateRefFields.h, included above, turns that string into a reference.
    r.Register<StateBasedIntBadge>("StateBasedIntBadge")
        .Field("Text", &StateBasedIntBadge::Text)
        .Field("StatePropertyRef", &StateBasedIntBadge::StatePropertyRef)
        .Field("HideIfZero", &StateBasedIntBadge::HideIfZero)
        .Field("TextTemplate", &StateBasedIntBadge::TextTemplate);
    r.Register<StateIntDisplay>("StateIntDisplay")
        .Field("StatePropertyRef", &StateIntDisplay::StatePropertyRef)
        .Field("HideIfZero", &StateIntDisplay::HideIfZero)
        .Field("ChangeNotifications", &StateIntDisplay::ChangeNotifications)
        .Field("ChangeNotificationTemplate", &StateIntDisplay::ChangeNotificationTemplate)
        .Field("changeNotificationStartPosShift", &StateIntDisplay::changeNotificationStartPosShift)
        .Field("changeNotificationsFlightDelta", &StateIntDisplay::changeNotificationsFlightDelta)
        .Field("changeNotificationsFlightDuration", &StateIntDisplay::changeNotificationsFlightDuration);
    // The numbers given for FixedAxis must stay equal to the values of AspectAxis.
    r.Register<CanvasAspectFit>("CanvasAspectFit")
        .Field("UpdateDuringRun", &CanvasAspectFit::UpdateDuringRun)
        .EnumField("FixedAxis", &CanvasAspectFit::FixedAxis, {{"Horizontal", 0}, {"Vertical", 1}});
    r.Register<FPSCounter>("FPSCounter").Field("FpsMeasurePeriodSeconds", &FPSCounter::FpsMeasurePeriodSeconds);
    r.Register<FPSDisplay>("FPSDisplay")
        .Field("SetTargetFramerate", &FPSDisplay::SetTargetFramerate)
        .Field("TargetFrameRate", &FPSDisplay::TargetFrameRate)
        .Field("UseFrameTiming", &FPSDisplay::UseFrameTiming);
    r.Register<GameEventsLoop>("GameEventsLoop");
    r.Register<StoreReviewSystem>("StoreReviewSystem");
}

} // namespace Zantic::Zanlib
