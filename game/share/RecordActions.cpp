/*
 * Maps the recording panel's actions onto the game controller and onto board sharing. Record, Stop
 * and Play look the controller up on each call, so no pointer is kept between calls. Text comes in
 * through ParseSteps, which splits a script and uses Parse for the action names; the caller then
 * passes an action to Run, which picks the method.
 */
#include "game/share/RecordActions.h"

#include "game/flow/Game.h"
#include "game/share/BoardSharing.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace Solvane {

bool RecordActions::Record() {
    Game* game = Game::instance.Get();
    if (!game) return false;
    if (game->RecordingMode()) {
        Stop();
        return false;
    }
    game->StartRecording(true);
    return true;
}

void RecordActions::Stop() {
    Game* game = Game::instance.Get();
    if (!game) return;
    game->StopPlayback(true);
    game->StopRecording();
}

void RecordActions::Play() {
    Game* game = Game::instance.Get();
    if (!game) return;
    try {
        game->StartPlayback(false, 1);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("recording not fully replayed: ") + e.what());
    }
}

void RecordActions::Share() {
    // Nothing waits for the sharing: the task handle is dropped on return, so the caller learns
    // nothing of the outcome.
    engine::Task<void> sharing = BoardSharing::ShareRecording();
    (void)sharing;
}

void RecordActions::ShareBoard() {
    engine::Task<void> sharing = BoardSharing::ShareCurrentLevelFullExperience();
    (void)sharing;
}

void RecordActions::Run(Action action) {
    switch (action) {
        case Action::Record: (void)Record(); break;
        case Action::Stop: Stop(); break;
        case Action::Play: Play(); break;
        case Action::Share: Share(); break;
        case Action::ShareBoard: ShareBoard(); break;
    }
}

std::optional<RecordActions::Action> RecordActions::Parse(std::string_view name) {
    if (name == "record") return Action::Record;
    if (name == "stop") return Action::Stop;
    if (name == "play") return Action::Play;
    if (name == "share") return Action::Share;
    if (name == "share-board") return Action::ShareBoard;
    return std::nullopt;
}

engine::Result<std::vector<RecordActions::Step>, std::string> RecordActions::ParseSteps(std::string_view text) {
    std::vector<Step> steps;
    size_t at = 0;
    // With <= an empty text or a trailing comma still yields one empty item, refused for its
    // missing colon. In "1:play," the comma is at 6, so at becomes 7, equal to the size, and the
    // loop runs again; "1:play" ends with at 7 over a size of 6.
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string_view item = text.substr(at, comma - at);
        const size_t colon = item.find(':');
        if (colon == std::string_view::npos)
            return engine::Refuse("step '" + std::string(item) + "' is not FRAME:ACTION");
        Step step;
        const std::string_view frame = item.substr(0, colon);
        const auto [end, ec] = std::from_chars(frame.data(), frame.data() + frame.size(), step.frame);
        // The end check refuses "3x", where from_chars stops early without an error; ec catches
        // text that is no number and numbers too large for int.
        if (ec != std::errc() || end != frame.data() + frame.size() || frame.empty() || step.frame < 0)
            return engine::Refuse("step '" + std::string(item) + "' has no frame number of 0 or more");
        const std::optional<Action> action = Parse(item.substr(colon + 1));
        if (!action)
            return engine::Refuse("step '" + std::string(item) + "': the action is one of record, stop, play, share, share-board");
        step.action = *action;
        if (steps.size() >= kMaxSteps) return engine::Refuse("more than " + std::to_string(kMaxSteps) + " steps");
        steps.push_back(step);
        at = comma + 1;
    }
    return steps;
}

} // namespace Solvane
