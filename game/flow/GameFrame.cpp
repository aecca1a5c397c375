// GameFrame.cpp: the controller's per-frame step (skip button, win test, debug keys) and the
// level statistics.
#include "game/flow/Game.h"

#include "game/board/Config.h"
#include "game/flow/IScreenManager.h"
#include "game/flow/Keyboard.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/StarsSystem.h"
#include "game/look/Orb.h"

#include "framework/device/AppInfo.h"

namespace Solvane {

// Tells whether skipping may be offered now. Every condition in the first test vetoes it; after
// that skip_after_sec decides: negative means never, 0 means at once. With 30, a LevelDuration of
// 29.9 still hides it and 30.0 shows it.
bool Game::ShouldSkipBeVisible() const {
    const Config& conf = GameConf();
    if (!conf.ads_show_rewarded || !Zantic::Zanlib::AppInfo::IsFromAllowedAppStore() || IsGameOverScene() ||
        isCustomLevel_ || playgroundMode_ || !isInteractive_ || levelWon_ || levelLost_)
        return false;
    if (conf.skip_after_sec < 0) return false;
    if (conf.skip_after_sec == 0) return true;
    return LevelDuration() >= static_cast<float>(conf.skip_after_sec);
}

void Game::Update() {
    const Config& conf = GameConf();
    // Only a positive delay is handled here. The flag is set only once a HUD exists, so if the HUD
    // arrives late, the button is still shown on a later frame, and then only once while the flag
    // stays set.
    if (isInteractive_ && !skipShownThisLevel_ && conf.skip_after_sec > 0 && ShouldSkipBeVisible() &&
        ScreenManager::IsInstalled() && ScreenManager::Current().HasHud()) {
        skipShownThisLevel_ = true;
        ScreenManager::Current().ShowSkipLevel(true, true);
    }
    // The win test: the orbs counted themselves this frame (the frame start zeroed the counters).
    if (Orb::OrbsComplete < Orb::TotalOrbs) levelWon_ = false;
    // A level without orbs would match as 0 == 0, hence the minimum of one. PlayerWin is called on
    // each frame the counts match, not only on the first.
    if (Orb::TotalOrbs >= 1 && Orb::OrbsComplete == Orb::TotalOrbs) PlayerWin();
    HandleDebugKeys();
    TrackActiveItem();
}

void Game::HandleDebugKeys() {
    if (Keyboard::GetKeyDown('w')) PlayerWin();
    if (Keyboard::GetKeyDown('n')) {
        engine::Task<void> next = LoadNextLevel(true);
        (void)next;
    }
    if (Keyboard::GetKeyDown('p')) LoadPrevLevel();
}

LevelStats Game::GetLevelStats() const {
    LevelStats s;
    s.score = GetStarsCount();
    s.total_stars = StarsSystem::Instance ? StarsSystem::Instance->TotalStarsCollected() : 0;
    s.win_count = win_count;
    s.lose_count = lose_count;
    if (!currRecording) return s;
    int moves = 0, rotates = 0;
    float moveTime = 0, rotateTime = 0;
    for (const RecordItem& item : *currRecording) {
        if (item.type == "move") {
            if (moves++ == 0) s.first_move = item.start;
            moveTime += item.duration;
        } else if (item.type == "rotate") {
            if (rotates++ == 0) s.first_rotate = item.start;
            rotateTime += item.duration;
        }
    }
    s.n_moves = moves;
    s.n_rotates = rotates;
    // With no moves the average is 0 rather than a division by zero.
    s.avg_move_duration = moves ? moveTime / static_cast<float>(moves) : 0.0f;
    s.avg_rotate_duration = rotates ? rotateTime / static_cast<float>(rotates) : 0.0f;
    return s;
}

} // namespace Solvane
