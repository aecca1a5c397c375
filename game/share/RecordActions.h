// RecordActions.h: the record panel's four operations on the game controller, shared by the
// panel's buttons in the window and the headless run's scripted steps.
//
//   Record  starts a recording with per-frame samples; while recording it stops instead
//   Stop    ends playback (every tween killed) and recording
//   Play    replays the recording at normal speed
//   Share   pieces back at their first poses, then the board shared with its recording
//
// Each returns whether the game is recording afterwards (Record) or does nothing without a
// game controller. A playback that cannot be set up (a move of a piece the board lacks) is
// logged and leaves what was set up playing. Main thread.
#pragma once

#include "engine/core/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Solvane {

struct RecordActions {
    enum class Action { Record, Stop, Play, Share, ShareBoard };

    // Record: true when a recording started, false when it stopped one.
    static bool Record();
    static void Stop();
    static void Play();
    static void Share();
    // The HUD's share button: the board without touching the recorder.
    static void ShareBoard();
    // Runs one action.
    static void Run(Action action);
    // The action of a name ("record", "stop", "play", "share", "share-board"), or none.
    static std::optional<Action> Parse(std::string_view name);

    // One scripted step: an action at a frame.
    struct Step {
        int frame = 0;
        Action action = Action::Record;
    };
    // Most steps a script may hold.
    static constexpr size_t kMaxSteps = 1000;
    // "FRAME:ACTION,FRAME:ACTION,..." (frames 0 or more, in any order), or the reason it is refused.
    static engine::Result<std::vector<Step>, std::string> ParseSteps(std::string_view text);
};

} // namespace Solvane
