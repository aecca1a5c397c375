// ScreenTypes.cpp: the screens' component types as the layout files name them (field names
// are the members' names).
#include "game/screens/GameHud.h"
#include "game/screens/NewLoseCanvas.h"
#include "game/screens/NewWinCanvas.h"
#include "game/screens/RecordCanvas.h"
#include "game/screens/ScreenSprites.h"
#include "game/screens/StartupScreens.h"
#include "game/screens/UIBurst.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace Solvane {

// Gives each screen component the name it is registered under, and each listed field a key paired
// with a pointer to the member. Taking that pointer needs access to the member, so private run
// state such as LogoTransitionCanvas's playing_ stays out of the lists.
void RegisterScreenTypes() {
    auto& r = engine::ComponentRegistry::Instance();
    // NewWinCanvas is the marker for the whole function. If it is already registered, from an
    // earlier call or from elsewhere, none of the types below is added, so nothing else should
    // register it on its own first.
    if (r.Find<NewWinCanvas>()) return;
    // This has its own check, so the record panel may already have been registered separately
    // without being added twice.
    RegisterRecordCanvas();
    // The keys follow the members' lower-case spelling here, unlike the capitalised ones of the
    // other screens.
    r.Register<UIBurst>("UIBurst")
        .Field("sprite", &UIBurst::sprite)
        .Field("count", &UIBurst::count)
        .Field("size", &UIBurst::size)
        .Field("speed", &UIBurst::speed)
        .Field("spread", &UIBurst::spread)
        .Field("gravity", &UIBurst::gravity)
        .Field("lifetime", &UIBurst::lifetime)
        .Field("color", &UIBurst::color)
        .Field("color2", &UIBurst::color2)
        .Field("rainbow", &UIBurst::rainbow);
    // TapButton has to be set before IntroCanvas::Awake runs, because Awake subscribes to its
    // click once and skips a button that is not there. Text may be left empty: the prompt's fades
    // are then skipped and the tap still works.
    r.Register<IntroCanvas>("IntroCanvas")
        .Field("BlackoutImage", &IntroCanvas::BlackoutImage)
        .Field("TapButton", &IntroCanvas::TapButton)
        .Field("Text", &IntroCanvas::Text);
    // The two durations are played one after the other. With the class's starting values of 0.5
    // and 0.2, and both the logo and a canvas group present, the panel goes after 0.7 seconds.
    r.Register<LogoTransitionCanvas>("LogoTransitionCanvas")
        .Field("Logo", &LogoTransitionCanvas::Logo)
        .Field("LogoFadeDur", &LogoTransitionCanvas::LogoFadeDur)
        .Field("CanvasFadeDur", &LogoTransitionCanvas::CanvasFadeDur)
        .Field("SkipButton", &LogoTransitionCanvas::SkipButton);
    // UI refers to a scene object, not to a component, since the activator switches the whole
    // object on.
    r.Register<UIActivator>("UIActivator").Field("UI", &UIActivator::UI);
    // The compiler checks the member pointers but not the strings. Removing a member breaks the
    // build here, while a mistyped key, or one left behind by a rename, still compiles.
    r.Register<GameHud>("GameHud")
        .Field("Level", &GameHud::Level)
        .Field("DebugText", &GameHud::DebugText)
        .Field("Dirty", &GameHud::Dirty)
        .Field("RateUsBtn", &GameHud::RateUsBtn)
        .Field("PGAddItemBtn", &GameHud::PGAddItemBtn)
        .Field("PGTrashBtn", &GameHud::PGTrashBtn)
        .Field("PGColorBtn", &GameHud::PGColorBtn)
        .Field("PGShareBtn", &GameHud::PGShareBtn)
        .Field("EditLevelBtn", &GameHud::EditLevelBtn)
        .Field("SandboxBtn", &GameHud::SandboxBtn)
        .Field("SkipLvlBtn", &GameHud::SkipLvlBtn)
        .Field("MusicBtn", &GameHud::MusicBtn)
        .Field("ExitSandboxBtn", &GameHud::ExitSandboxBtn)
        .Field("MenuBtn", &GameHud::MenuBtn)
        .Field("RestartBtn", &GameHud::RestartBtn)
        .Field("SkipEffect", &GameHud::SkipEffect)
        .Field("SkipGradEffect", &GameHud::SkipGradEffect)
        .Field("BottomArea", &GameHud::BottomArea)
        .Field("PrecisionText", &GameHud::PrecisionText)
        .Field("PrecisionAnimDur", &GameHud::PrecisionAnimDur);
    // The rot_ and pos_ groups each have a duration, a strength and a vibrato; the scale_ group
    // has only a duration and a strength.
    r.Register<ProgressBarAnim>("ProgressBarAnim")
        .Field("LevelTextNew", &ProgressBarAnim::LevelTextNew)
        .Field("LevelProgressTextNew", &ProgressBarAnim::LevelProgressTextNew)
        .Field("ProgressFill", &ProgressBarAnim::ProgressFill)
        .Field("Effect", &ProgressBarAnim::Effect)
        .Field("Text", &ProgressBarAnim::Text)
        .Field("Bar", &ProgressBarAnim::Bar)
        .Field("DoBump", &ProgressBarAnim::DoBump)
        .Field("rot_duration", &ProgressBarAnim::rot_duration)
        .Field("rot_strength", &ProgressBarAnim::rot_strength)
        .Field("rot_vibrato", &ProgressBarAnim::rot_vibrato)
        .Field("pos_duration", &ProgressBarAnim::pos_duration)
        .Field("pos_strength", &ProgressBarAnim::pos_strength)
        .Field("pos_vibrato", &ProgressBarAnim::pos_vibrato)
        .Field("scale_duration", &ProgressBarAnim::scale_duration)
        .Field("scale_strength", &ProgressBarAnim::scale_strength);
    // Stars and confetti are numbered single fields, not lists. A star takes three keys
    // (Star1Image, Star1, Star1Delay) and a confetti two (Confetti1, Confetti1Delay), so another
    // one of either needs its full set here. The key "ContiuneButton" is spelled as its member is,
    // and data that uses the key has to spell it the same way.
    r.Register<NewWinCanvas>("NewWinCanvas")
        .Field("Background", &NewWinCanvas::Background)
        .Field("BackgroundDuration", &NewWinCanvas::BackgroundDuration)
        .Field("Texts", &NewWinCanvas::Texts)
        .Field("TextsDuration", &NewWinCanvas::TextsDuration)
        .Field("Star1Image", &NewWinCanvas::Star1Image)
        .Field("Star2Image", &NewWinCanvas::Star2Image)
        .Field("Star3Image", &NewWinCanvas::Star3Image)
        .Field("Star1", &NewWinCanvas::Star1)
        .Field("Star2", &NewWinCanvas::Star2)
        .Field("Star3", &NewWinCanvas::Star3)
        .Field("Star1Delay", &NewWinCanvas::Star1Delay)
        .Field("Star2Delay", &NewWinCanvas::Star2Delay)
        .Field("Star3Delay", &NewWinCanvas::Star3Delay)
        .Field("StarsVolume", &NewWinCanvas::StarsVolume)
        .Field("Confetti1", &NewWinCanvas::Confetti1)
        .Field("Confetti2", &NewWinCanvas::Confetti2)
        .Field("Confetti3", &NewWinCanvas::Confetti3)
        .Field("Confetti1Delay", &NewWinCanvas::Confetti1Delay)
        .Field("Confetti2Delay", &NewWinCanvas::Confetti2Delay)
        .Field("Confetti3Delay", &NewWinCanvas::Confetti3Delay)
        .Field("CloseArea", &NewWinCanvas::CloseArea)
        .Field("CloseBtn", &NewWinCanvas::CloseBtn)
        .Field("CloseBtnDelay", &NewWinCanvas::CloseBtnDelay)
        .Field("CloseBtnDuration", &NewWinCanvas::CloseBtnDuration)
        .Field("WinMessageText", &NewWinCanvas::WinMessageText)
        .Field("LevelNumText", &NewWinCanvas::LevelNumText)
        .Field("Buttons", &NewWinCanvas::Buttons)
        .Field("ButtonsDuration", &NewWinCanvas::ButtonsDuration)
        .Field("ContiuneButton", &NewWinCanvas::ContiuneButton)
        .Field("TwoXButton", &NewWinCanvas::TwoXButton)
        .Field("RestartButton", &NewWinCanvas::RestartButton)
        .Field("NoThanksButton", &NewWinCanvas::NoThanksButton)
        .Field("NoThanksDuration", &NewWinCanvas::NoThanksDuration)
        .Field("RankRoot", &NewWinCanvas::RankRoot)
        .Field("RankText", &NewWinCanvas::RankText)
        .Field("RankProgressImage", &NewWinCanvas::RankProgressImage)
        .Field("RankImage", &NewWinCanvas::RankImage)
        .Field("RankProgressDuration", &NewWinCanvas::RankProgressDuration)
        .Field("RankImageScale", &NewWinCanvas::RankImageScale)
        .Field("RankImageDuration", &NewWinCanvas::RankImageDuration)
        .Field("RankTextDuration", &NewWinCanvas::RankTextDuration)
        .Field("RankEffect", &NewWinCanvas::RankEffect);
    // Keys belong to the type whose Register call they are chained to. SkipButton here and in
    // LogoTransitionCanvas, or RestartButton here and in NewWinCanvas, are therefore separate
    // fields.
    r.Register<NewLoseCanvas>("NewLoseCanvas")
        .Field("LevelNumText", &NewLoseCanvas::LevelNumText)
        .Field("SkipButton", &NewLoseCanvas::SkipButton)
        .Field("RestartButton", &NewLoseCanvas::RestartButton);
}

} // namespace Solvane
