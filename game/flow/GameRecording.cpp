// GameRecording.cpp: the controller's side of the recorder: recording the board's piece moves,
// replaying them, and reporting a level with its recording.
#include "game/flow/Game.h"

#include "game/board/LightSource.h"
#include "game/flow/FlyTarget.h"
#include "game/level/LevelSerializer.h"

#include "framework/analytics/ZanticAnalytics.h"

#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"

namespace Solvane {

using Zantic::Zanlib::ZanticAnalytics;

// Playback has to end first: while playbackMode_ is set, TrackActiveItem returns before it reaches
// the recorder's tracking.
void Game::StartRecording(bool recordRawData) {
    playbackMode_ = false;
    playbackEndsItself_ = false;
    recorder_.StopPlayback();
    recorder_.Start(recordRawData, currRecording, Serializer(), GetAllGameElements(true), engine::Time::UnscaledTime());
}

void Game::StopRecording() { recorder_.Stop(); }

// Does one step of either replaying or recording, not both.
void Game::TrackActiveItem() {
    if (playbackMode_) {
        // The beams follow the replayed pieces.
        LightSource::SetDirty();
        if (playbackEndsItself_ && recorder_.PlaybackFinished()) {
            playbackMode_ = false;
            playbackEndsItself_ = false;
            recorder_.StopPlayback();
        }
        return;
    }
    if (isPreloadedLevel) return;
    // Tracking uses the same unscaled clock as Start, so a changed time scale does not distort the
    // recorded times. The pieces are passed as a callable, which leaves it to the recorder when to
    // gather them.
    recorder_.Track(engine::Time::UnscaledTime(), currRecording, Serializer(),
                    [this] { return GetAllGameElements(true); });
}

// Only a full replay of a non-empty recording ends by itself in TrackActiveItem. A first-frame
// view or an empty recording keeps playback mode on until StopPlayback or StartRecording clears
// it.
void Game::StartPlayback(bool firstFrameOnly, float speed) {
    if (!currRecording) return;
    playbackMode_ = true;
    playbackEndsItself_ = !firstFrameOnly && !currRecording->empty();
    recorder_.Play(*currRecording, Serializer(), firstFrameOnly, speed);
    LightSource::SetDirty();
}

void Game::StopPlayback(bool killAllTweens) {
    playbackMode_ = false;
    playbackEndsItself_ = false;
    recorder_.StopPlayback();
    if (killAllTweens) (void)engine::TweenManager::Instance().KillAll();
}

// Serializing the level may throw; the error goes to analytics and does not reach the caller.
void Game::ReportCurrRecording(const std::string& source) {
    try {
        ZanticAnalytics::Level_Recording(SerializeCurrentLevel(), source);
    } catch (const std::exception& e) {
        ZanticAnalytics::Exception("report_curr_recording", e);
    }
}

// A direction hook, when set, takes the place of the random draw.
engine::Vec3 Game::GetFlyTarget() const {
    const engine::Vec2 d = flyDirectionDraw ? flyDirectionDraw() : RandomInsideUnitCircle();
    return FlyTargetFrom(TouchPlaneBounds(), d, LTA_radiusMult);
}

} // namespace Solvane
