/*
 * Registers the menu component types with the engine's component registry, each under a string
 * name together with a list of its members. RegisterMenuComponents does the work in one pass,
 * after the screen components, and a check near its top stops it from registering the types twice.
 * UseGameMenus hands that function to AddScreenTypes. The FIELD macro makes the registered field
 * name from the member's own name, so renaming a member also changes the name it is found by.
 */
#include "game/menus/MenuComponents.h"

#include "game/menus/FastScroll.h"
#include "game/menus/LevelSetScreens.h"
#include "game/menus/OlderLevelLists.h"
#include "game/screens/GameScreens.h"
#include "game/screens/PrivacyNoticeCanvas.h"
#include "game/menus/RatingScreens.h"
#include "game/menus/SettingsScreens.h"
#include "game/menus/UnlockWindows.h"

#include "framework/ui/StateRefFields.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace Solvane {

// One registered field named as its member.
#define FIELD(Type, name) .Field(#name, &Type::name)

// The type names are separate string literals, so renaming a class leaves its registered name
// alone, while renaming a member does not. A new menu type needs its own entry here, placed below
// the early return.
void RegisterMenuComponents() {
    RegisterScreenComponents();
    auto& r = engine::ComponentRegistry::Instance();
    // One type stands for the whole list: if NewLevelSetsCanvas is known, everything below is
    // taken as registered. RegisterScreenComponents comes before this test and so runs on each
    // call.
    if (r.Find<NewLevelSetsCanvas>()) return;

    // ---- Level sets and levels ----
    r.Register<NewLevelSetsCanvas>("NewLevelSetsCanvas")
        FIELD(NewLevelSetsCanvas, SandboxRoot) FIELD(NewLevelSetsCanvas, SandboxLockedImage)
        FIELD(NewLevelSetsCanvas, SandboxUnlockedImage) FIELD(NewLevelSetsCanvas, SandboxStarsProgress)
        FIELD(NewLevelSetsCanvas, SandboxStarsImage) FIELD(NewLevelSetsCanvas, SandboxStarsImageUnlockedPlaceholder)
        FIELD(NewLevelSetsCanvas, SandboxSubtitleText) FIELD(NewLevelSetsCanvas, SandboxStarsText)
        FIELD(NewLevelSetsCanvas, Content) FIELD(NewLevelSetsCanvas, TileTemplate) FIELD(NewLevelSetsCanvas, SandboxButton)
        FIELD(NewLevelSetsCanvas, SettingsButton) FIELD(NewLevelSetsCanvas, CloseButton);
    // levelSet is left out because SetData writes it at run time. There is no button field either,
    // as Awake takes the Button from the tile's own object.
    r.Register<NewLevelSetUI>("NewLevelSetUI")
        FIELD(NewLevelSetUI, V1) FIELD(NewLevelSetUI, V2) FIELD(NewLevelSetUI, LevelSetNameA) FIELD(NewLevelSetUI, LevelSetNameB)
        FIELD(NewLevelSetUI, LevelSetSubtitle) FIELD(NewLevelSetUI, Circle) FIELD(NewLevelSetUI, LevelSetNumText)
        FIELD(NewLevelSetUI, LockImage) FIELD(NewLevelSetUI, StarsProgressText) FIELD(NewLevelSetUI, LevelProgressTextA)
        FIELD(NewLevelSetUI, LevelProgressTextB) FIELD(NewLevelSetUI, LevelProgressImage);
    // uiLevels and levelSet are not registered: the first is collected from the children of
    // Content, the second arrives through SetData.
    r.Register<NewLevelsCanvas>("NewLevelsCanvas")
        FIELD(NewLevelsCanvas, LevelTemplate) FIELD(NewLevelsCanvas, Content) FIELD(NewLevelsCanvas, LevelSetText)
        FIELD(NewLevelsCanvas, LevelSetNumText) FIELD(NewLevelsCanvas, StarsProgressText) FIELD(NewLevelsCanvas, LevelProgressText)
        FIELD(NewLevelsCanvas, LevelProgressImage) FIELD(NewLevelsCanvas, CloseButton);
    // FullStar and EmptyStar are strings with defaults in the class, unlike the object references
    // around them. The member called Text shares its name with engine::ui::Text, but the macro
    // writes &LevelWithStarsNew::Text, which can only mean the member. level and stars stay out,
    // so a fresh tile starts at level 0 and locked until SetData fills it.
    r.Register<LevelWithStarsNew>("LevelWithStarsNew")
        FIELD(LevelWithStarsNew, FullStar) FIELD(LevelWithStarsNew, EmptyStar) FIELD(LevelWithStarsNew, LockImage)
        FIELD(LevelWithStarsNew, Star1) FIELD(LevelWithStarsNew, Star2) FIELD(LevelWithStarsNew, Star3)
        FIELD(LevelWithStarsNew, Text) FIELD(LevelWithStarsNew, circleEffect);
    r.Register<NewUnlockLevelSetCanvas>("NewUnlockLevelSetCanvas")
        FIELD(NewUnlockLevelSetCanvas, TitleText) FIELD(NewUnlockLevelSetCanvas, WatchButton) FIELD(NewUnlockLevelSetCanvas, CloseButton);
    r.Register<NewUnlockSandboxCanvas>("NewUnlockSandboxCanvas")
        FIELD(NewUnlockSandboxCanvas, SandboxStarsText) FIELD(NewUnlockSandboxCanvas, WatchButton) FIELD(NewUnlockSandboxCanvas, CloseButton);
    // The macro turns this field into .Field("ContinueButton",
    // &NewLevelSetCompletedCanvas::ContinueButton). The leading dot chains it to the call before,
    // so the entries take no commas and only the last one ends with a semicolon.
    r.Register<NewLevelSetCompletedCanvas>("NewLevelSetCompletedCanvas") FIELD(NewLevelSetCompletedCanvas, ContinueButton);

    // ---- Settings ----
    r.Register<OnOffSwitch>("OnOffSwitch")
        FIELD(OnOffSwitch, isOn) FIELD(OnOffSwitch, Knob) FIELD(OnOffSwitch, Track) FIELD(OnOffSwitch, OnPosition)
        FIELD(OnOffSwitch, OffPosition) FIELD(OnOffSwitch, OnColor) FIELD(OnOffSwitch, OffColor) FIELD(OnOffSwitch, Duration);
    r.Register<NewSettingUI>("NewSettingUI") FIELD(NewSettingUI, State) FIELD(NewSettingUI, Switch);
    r.Register<NewSettingsCanvas>("NewSettingsCanvas") FIELD(NewSettingsCanvas, CloseButton);
    // The groups are not uniform: SnapRotate, SnapGrid and Bloom each have a text, an image and a
    // button, Bloom has NoBloomImage as well, and Sound and Haptic have no image field.
    r.Register<MenuActions>("MenuActions")
        FIELD(MenuActions, SoundText) FIELD(MenuActions, HapticText) FIELD(MenuActions, SnapRotateText) FIELD(MenuActions, SnapGridText)
        FIELD(MenuActions, BloomText) FIELD(MenuActions, SnapRotateImage) FIELD(MenuActions, SnapGridImage)
        FIELD(MenuActions, BloomImage) FIELD(MenuActions, NoBloomImage) FIELD(MenuActions, SettingsArea)
        FIELD(MenuActions, SnapRotateButton) FIELD(MenuActions, SnapGridButton) FIELD(MenuActions, BloomButton)
        FIELD(MenuActions, SoundButton) FIELD(MenuActions, HapticButton) FIELD(MenuActions, StartButton)
        FIELD(MenuActions, NextLevelButton) FIELD(MenuActions, MenuButton) FIELD(MenuActions, ExitButton);

    // ---- Rating ----
    r.Register<LikeBtn>("LikeBtn")
        FIELD(LikeBtn, IsGood) FIELD(LikeBtn, GoodImage) FIELD(LikeBtn, BadImage) FIELD(LikeBtn, Text) FIELD(LikeBtn, FadeDuration)
        FIELD(LikeBtn, button);
    // The member InputField is again named through its class, so the macro does not confuse it
    // with a type of that name.
    r.Register<RateThisLevel>("RateThisLevel")
        FIELD(RateThisLevel, RateText) FIELD(RateThisLevel, Background) FIELD(RateThisLevel, InputField)
        FIELD(RateThisLevel, InputFieldText) FIELD(RateThisLevel, PlaceholderText) FIELD(RateThisLevel, SubmitButton)
        FIELD(RateThisLevel, AnimDuration) FIELD(RateThisLevel, Good) FIELD(RateThisLevel, Bad) FIELD(RateThisLevel, EffectScale);
    // The stars are separate numbered members, not an array, so each needs its own entry; a sixth
    // star would take two, one StarImage and one StarDrag. The subtitle, main button and sub
    // button each have a Start, a BadRating and a GoodRating field, nine in all.
    r.Register<RatingDialogCanvas>("RatingDialogCanvas")
        FIELD(RatingDialogCanvas, StarOnColor) FIELD(RatingDialogCanvas, StarOffColor) FIELD(RatingDialogCanvas, StarRateableColor)
        FIELD(RatingDialogCanvas, StarImage1) FIELD(RatingDialogCanvas, StarImage2) FIELD(RatingDialogCanvas, StarImage3)
        FIELD(RatingDialogCanvas, StarImage4) FIELD(RatingDialogCanvas, StarImage5) FIELD(RatingDialogCanvas, StarDrag1)
        FIELD(RatingDialogCanvas, StarDrag2) FIELD(RatingDialogCanvas, StarDrag3) FIELD(RatingDialogCanvas, StarDrag4)
        FIELD(RatingDialogCanvas, StarDrag5) FIELD(RatingDialogCanvas, BtnSubText) FIELD(RatingDialogCanvas, BtnMainText)
        FIELD(RatingDialogCanvas, TitleText) FIELD(RatingDialogCanvas, SubtitleText) FIELD(RatingDialogCanvas, MainButton)
        FIELD(RatingDialogCanvas, SubButton) FIELD(RatingDialogCanvas, MinStars) FIELD(RatingDialogCanvas, Title)
        FIELD(RatingDialogCanvas, Subtitle_Start) FIELD(RatingDialogCanvas, Subtitle_BadRating)
        FIELD(RatingDialogCanvas, Subtitle_GoodRating) FIELD(RatingDialogCanvas, MainBtn_Start) FIELD(RatingDialogCanvas, SubBtn_Start)
        FIELD(RatingDialogCanvas, MainBtn_BadRating) FIELD(RatingDialogCanvas, SubBtn_BadRating)
        FIELD(RatingDialogCanvas, MainBtn_GoodRating) FIELD(RatingDialogCanvas, SubBtn_GoodRating);

    // ---- Older level lists ----
    r.Register<LevelsCanvas>("LevelsCanvas")
        FIELD(LevelsCanvas, LevelTemplate) FIELD(LevelsCanvas, Content) FIELD(LevelsCanvas, BackButton) FIELD(LevelsCanvas, SourceCanvas);
    // The registered name copies the member letter by letter, ScrenshotImage included, so anything
    // that looks this field up by name has to use the same spelling.
    r.Register<UILevel>("UILevel")
        FIELD(UILevel, StarGoodColor) FIELD(UILevel, StarBadColor) FIELD(UILevel, Star1) FIELD(UILevel, Star2) FIELD(UILevel, Star3)
        FIELD(UILevel, LevelCurrColor) FIELD(UILevel, LevelLockedColor) FIELD(UILevel, LevelColor) FIELD(UILevel, LevelImage)
        FIELD(UILevel, ScrenshotImage) FIELD(UILevel, LockImage) FIELD(UILevel, Text_image) FIELD(UILevel, Text_noimage);
    // The counterparts of LevelTemplate and Content in LevelsCanvas are called
    // LevelWithStarsTemplate and LevelsRoot here, so field names can't be carried over between the
    // two types.
    r.Register<LevelsMenu>("LevelsMenu")
        FIELD(LevelsMenu, TitleText) FIELD(LevelsMenu, LevelWithStarsTemplate) FIELD(LevelsMenu, LevelsRoot) FIELD(LevelsMenu, CloseButton);
    // A type of its own beside LevelWithStarsNew, with a separate name and field list. It has
    // colour fields and StarRoot members where the newer tile has the two sprite names.
    r.Register<LevelWithStars>("LevelWithStars")
        FIELD(LevelWithStars, StarColor) FIELD(LevelWithStars, LockColor) FIELD(LevelWithStars, CurrLevelColor)
        FIELD(LevelWithStars, RegularColor) FIELD(LevelWithStars, ButtonImage) FIELD(LevelWithStars, LockImage)
        FIELD(LevelWithStars, StarRoot1) FIELD(LevelWithStars, StarRoot2) FIELD(LevelWithStars, StarRoot3)
        FIELD(LevelWithStars, Star1) FIELD(LevelWithStars, Star2) FIELD(LevelWithStars, Star3) FIELD(LevelWithStars, Text);
    // Only the references and the tuning values are registered. The points, offsets, velocity and
    // last seen sizes belong to a running gesture or fling and are written by the steps
    // themselves. A decelration of 0.135 keeps 86.5 % of the speed per frame, so 100 becomes 86
    // after rounding down; a larger value ends the fling sooner.
    r.Register<FastScroll>("FastScroll")
        FIELD(FastScroll, canvasRect) FIELD(FastScroll, viewport) FIELD(FastScroll, content) FIELD(FastScroll, offsetsAveraged)
        FIELD(FastScroll, decelration) FIELD(FastScroll, scrollSensitivity);
}

#undef FIELD

// Passes the function's address instead of calling it, so AddScreenTypes controls when the types
// are registered. Running the function again is allowed for, since the check inside returns before
// any menu type is added a second time.
void UseGameMenus() { AddScreenTypes(&RegisterMenuComponents); }

} // namespace Solvane
