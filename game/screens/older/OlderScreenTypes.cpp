/*
 * Enters the older menus, score panels and reset confirmation in the shared component registry,
 * each under a text name with the fields a layout may set. The local macros derive a field's name
 * from its member and list the common menu fields again for each class built on MenuBaseCanvas.
 */
#include "game/screens/older/OlderScreenTypes.h"

#include "game/screens/older/MenuBaseCanvas.h"
#include "game/screens/older/OlderWinScreens.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"

namespace Solvane {

// One registered field named as its member.
#define FIELD(Type, name) .Field(#name, &Type::name)
// The fields every MenuBaseCanvas carries.
#define MENU_FIELDS(Type) FIELD(Type, SettingsCanvas) FIELD(Type, SourceCanvas) FIELD(Type, CloseButton) FIELD(Type, SettingsButton)

void RegisterOlderScreens() {
    auto& r = engine::ComponentRegistry::Instance();
    // MenuBaseCanvas stands for the whole set: once it is found, nothing below runs. Registering
    // it anywhere else beforehand would therefore leave the other types out.
    if (r.Find<MenuBaseCanvas>()) return;
    // FIELD(MenuBaseCanvas, CloseButton) becomes .Field("CloseButton",
    // &MenuBaseCanvas::CloseButton), so renaming a member also renames its key in the layouts. The
    // member `canvas` is not listed because Awake fills it.
    r.Register<MenuBaseCanvas>("MenuBaseCanvas") MENU_FIELDS(MenuBaseCanvas);
    r.Register<HomeCanvas>("HomeCanvas")
        MENU_FIELDS(HomeCanvas) FIELD(HomeCanvas, LevelsCanvas) FIELD(HomeCanvas, StartButton) FIELD(HomeCanvas, ResetButton)
        FIELD(HomeCanvas, RestartMenu);
    r.Register<InGameCanvas>("InGameCanvas") MENU_FIELDS(InGameCanvas) FIELD(InGameCanvas, BackButton) FIELD(InGameCanvas, LevelsButton);
    r.Register<SettingsCanvasUnused>("SettingsCanvasUnused") MENU_FIELDS(SettingsCanvasUnused);
    r.Register<StupidButton>("StupidButton");
    r.Register<ScoreMenu>("ScoreMenu")
        FIELD(ScoreMenu, Title) FIELD(ScoreMenu, GoodColor) FIELD(ScoreMenu, BadColor) FIELD(ScoreMenu, Star1) FIELD(ScoreMenu, Star2)
        FIELD(ScoreMenu, Star3);
    r.Register<WinMenu>("WinMenu") FIELD(WinMenu, NextButton) FIELD(WinMenu, RetryButton) FIELD(WinMenu, MenuButton);
    r.Register<WinCanvas>("WinCanvas")
        MENU_FIELDS(WinCanvas) FIELD(WinCanvas, Title) FIELD(WinCanvas, Star1On) FIELD(WinCanvas, Star1Off) FIELD(WinCanvas, Star2On)
        FIELD(WinCanvas, Star2Off) FIELD(WinCanvas, Star3On) FIELD(WinCanvas, Star3Off) FIELD(WinCanvas, ContinueButton)
        FIELD(WinCanvas, StayButton) FIELD(WinCanvas, LevelsButton);
    r.Register<RestartMenu>("RestartMenu") FIELD(RestartMenu, OkButton) FIELD(RestartMenu, CancelButton);
}

#undef MENU_FIELDS
#undef FIELD

} // namespace Solvane
