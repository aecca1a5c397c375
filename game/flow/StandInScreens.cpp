/*
 * Answers the game's screen requests by noting them and remembering in shown_ which result is
 * waiting, which Continue then turns into the matching game move. Awake installs the object as the
 * current screen manager, and the game starts only after the privacy notice has been awaited. With
 * autoplay, a ready level and each result screen set countdowns that Update runs down to Solve and
 * Continue; otherwise HandleKey makes the same calls.
 */
#include "game/flow/StandInScreens.h"

#include "game/flow/Game.h"
#include "game/flow/LevelLoader.h"

#include "framework/boot/GameCentral.h"
#include "framework/ui/BaseUISystem.h"
#include "framework/ui/PrivacyNoticeGate.h"

#include "engine/async/Assert.h"
#include "engine/core/Log.h"

namespace Solvane {

using Zantic::Zanlib::GameCentral;

namespace {
// Returns the pointer by reference so that Install can assign through it; the slot does not own
// the manager.
IScreenManager*& Slot() {
    static IScreenManager* installed = nullptr;
    return installed;
}
} // namespace

// Needs an installed manager; ask IsInstalled first where that is not certain.
IScreenManager& ScreenManager::Current() {
    ENGINE_ASSERT_MSG(Slot() != nullptr, "a screen manager is installed");
    return *Slot();
}
bool ScreenManager::IsInstalled() { return Slot() != nullptr; }
void ScreenManager::Install(IScreenManager* screens) { Slot() = screens; }

// ---------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------

void StandInScreens::Awake() { ScreenManager::Install(this); }

void StandInScreens::Start() {
    if (GameCentral* hub = GameCentral::Get())
        readySub_ = hub->OnLevelReady.Subscribe([this] {
            // Autoplay is read when the level becomes ready, so switching it on later takes effect
            // from the next level.
            if (autoplay) autoSolveIn_ = 1;
        });
    (void)StartAfterNotice();
}

engine::Task<void> StandInScreens::StartAfterNotice() {
    // The object can be destroyed while the notice is awaited, so this reference is tested after
    // the wait before going on.
    engine::Ref<StandInScreens> self(this);
    // The start-up's last step before the game: the privacy notice, when one is due (only the
    // window has a UI to show it in).
    co_await Zantic::Zanlib::AwaitPrivacyNotice();
    if (!self) co_return;
    if (Game* game = Game::instance.Get()) game->DoStart();
}

void StandInScreens::OnDestroy() {
    // The handler captures this, so it must not outlive the object.
    if (GameCentral* hub = GameCentral::Get()) hub->OnLevelReady.Unsubscribe(readySub_);
    // A manager installed later by someone else stays in place.
    if (Slot() == this) ScreenManager::Install(nullptr);
}

void StandInScreens::Update() {
    // The stand-in player accepts the privacy notice as it presses every screen's main action.
    if (autoplay && Zantic::Zanlib::PrivacyNoticeShown()) (void)Zantic::Zanlib::ClosePrivacyNotice();
    // A countdown of 1 drops to 0 on one check, acts on the next and then rests at -1, where the
    // first test keeps it idle. Solve's countdown runs before Continue's within a frame.
    if (autoSolveIn_ >= 0 && autoSolveIn_-- == 0) (void)Solve();
    if (autoContinueIn_ >= 0 && autoContinueIn_-- == 0) Continue();
}

void StandInScreens::Note(const std::string& request) {
    requests_.push_back(request);
    engine::Log::Info("screens: " + request);
}

// ---------------------------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------------------------

void StandInScreens::ShowWinScreen() {
    Note("ShowWinScreen");
    shown_ = Shown::Win;
    if (autoplay) autoContinueIn_ = 1;
}

void StandInScreens::ShowLoseScreen() {
    Note("ShowLoseScreen");
    shown_ = Shown::Lose;
    if (autoplay) autoContinueIn_ = 1;
}

void StandInScreens::ShowBusy() {
    Note("ShowBusy");
    // Requests nest: only the first one shows the busy display, and only the matching last
    // HideBusy takes it down.
    if (busy_++ == 0)
        if (auto* ui = Zantic::Zanlib::BaseUISystem::Instance.Get()) ui->ShowBusy();
}

void StandInScreens::HideBusy() {
    Note("HideBusy");
    // A surplus hide leaves the count at 0, so it cannot cancel a later ShowBusy.
    if (busy_ > 0 && --busy_ == 0)
        if (auto* ui = Zantic::Zanlib::BaseUISystem::Instance.Get()) ui->HideBusy();
}

void StandInScreens::ShowLevelSetCompleted() {
    Note("ShowLevelSetCompleted");
    shown_ = Shown::LevelSetCompleted;
    if (autoplay) autoContinueIn_ = 1;
}

void StandInScreens::DoGameHudFromMenu(bool show) {
    Note(std::string("DoGameHudFromMenu(") + (show ? "true" : "false") + ")");
    // Hiding the HUD is only noted; showing it drops any waiting result, so Continue then has
    // nothing to do.
    if (show) shown_ = Shown::None;
}

engine::Task<bool> StandInScreens::ShowRVNoAdsCanvas() {
    Note("ShowRVNoAdsCanvas (declined: no offer screen yet)");
    // Answers false at once, so a caller awaiting an offer goes on as if it were declined.
    return engine::Task<bool>::FromResult(false);
}

void StandInScreens::BumpReminderToGoBackToLevel() { Note("BumpReminderToGoBackToLevel"); }

void StandInScreens::ShowSkipLevel(bool show, bool bump) {
    Note(std::string("ShowSkipLevel(") + (show ? "true" : "false") + ", " + (bump ? "true" : "false") + ")");
}

// ---------------------------------------------------------------------------------------------
// Stand-in buttons
// ---------------------------------------------------------------------------------------------

void StandInScreens::Continue() {
    Game* game = Game::instance.Get();
    if (!game) return;
    // The waiting result is taken and cleared before the game moves. A second press then finds
    // None and does nothing, and a screen shown during the move keeps its own marker.
    const Shown was = shown_;
    shown_ = Shown::None;
    switch (was) {
    case Shown::Win: {
        engine::Task<void> next = game->LoadNextLevel(true);
        (void)next;
        break;
    }
    case Shown::Lose: {
        engine::Task<void> again = game->RestartLevel();
        (void)again;
        break;
    }
    case Shown::LevelSetCompleted:
        // The window's close hands the waiting level back to the player.
        DoGameHudFromMenu(true);
        game->SetInteractive(true);
        break;
    case Shown::None: break;
    }
}

// True means a stored solution was applied, not that the level is won. The name is read without
// collapsing, so looking for a solution does not fix the active slot's choice.
bool StandInScreens::Solve() {
    Game* game = Game::instance.Get();
    if (!game || !game->Loader()) return false;
    const std::string level = game->Loader()->LevelNameNoCollapse();
    std::optional<std::string> solution = game->StoredSolutionFor(level);
    if (!solution) {
        engine::Log::Info("screens: no stored solution for " + level);
        return false;
    }
    // A solution that cannot be applied is logged and reported as false, so the exception does not
    // reach Update or the key handler.
    try {
        game->ApplySolution(*solution);
    } catch (const std::exception& e) {
        engine::Log::Warning("screens: the stored solution of " + level + " cannot be applied: " + e.what());
        return false;
    }
    return true;
}

// True means the key was taken, even when nothing came of it, as with Enter while no result is
// waiting; only 's' passes on Solve's own result.
bool StandInScreens::HandleKey(char key) {
    // The notice comes first: Enter or Space closes it as its button does, other keys wait.
    if (Zantic::Zanlib::PrivacyNoticeShown()) {
        if (key == '\n' || key == '\r' || key == ' ') (void)Zantic::Zanlib::ClosePrivacyNotice();
        return true;
    }
    Game* game = Game::instance.Get();
    if (!game) return false;
    if (key == '\n' || key == '\r' || key == ' ') {
        Continue();
        return true;
    }
    if (key == 'r') {
        engine::Task<void> again = game->RestartLevel();
        (void)again;
        return true;
    }
    if (key == 'k') {
        engine::Task<bool> skip = game->SkipLevelWithAd();
        (void)skip;
        return true;
    }
    if (key == 's') return Solve();
    if (key >= '1' && key <= '9') {
        // The digit is the level number within the current set, so '3' asks for level 3. The load
        // is not awaited, so its outcome is not reported here.
        engine::Task<bool> chosen = game->LoadSpecificLevel(key - '0', game->LevelSet());
        (void)chosen;
        return true;
    }
    return false;
}

// Gives an empty line while there is no game or loader to describe. The [Enter] hints follow
// shown_, the same state Continue acts on.
std::string StandInScreens::StatusLine() const {
    if (Zantic::Zanlib::PrivacyNoticeShown()) return "Privacy notice  -  [Enter] or the button continues";
    Game* game = Game::instance.Get();
    if (!game || !game->Loader()) return "";
    std::string line = "Set " + std::to_string(game->LevelSet().Num) + " \"" + game->LevelSet().Name + "\", level " +
                       std::to_string(game->Loader()->LevelNum());
    switch (shown_) {
    case Shown::Win: line += "  -  won!  [Enter] next  [R] restart"; break;
    case Shown::Lose: line += "  -  lost  [Enter] restart  [K] skip"; break;
    case Shown::LevelSetCompleted: line += "  -  set complete!  [Enter] play on"; break;
    case Shown::None: line += "  -  [S] solve  [R] restart  [K] skip  [N]/[P] next/previous"; break;
    }
    if (busy_ > 0) line += "  (busy)";
    return line;
}

} // namespace Solvane
