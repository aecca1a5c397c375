// GameProgram.h: one run of the game: the engine, the first scene (start-up through the
// bootstrap Z, then the game's objects), the prefs kept on disk, and the orderly quit.
//
//   GameProgram run({.autoplay = true});
//   while (!run.HasQuit()) run.Step();     // or Step() with keys pressed before it
//   run.Quit();
//
// The data folder, the prefs store and an opening link are the caller's (the command line
// sets them up before the run). The first Step runs the scene's start steps, which start the
// game (the screen manager's start). Frames: the engine's frame loop, then the prefs saver,
// then this frame's keys are forgotten. Main thread; one run per process.
#pragma once

#include "engine/core/Engine.h"

#include <functional>
#include <memory>
#include <string>

namespace Zantic::Zanlib {
class AudioSystem;
class PrefsSaver;
}

namespace Solvane {

class StandInScreens;

struct GameProgramOptions {
    double fixedDelta = 0;      // > 0: every frame lasts this long (headless); 0: measured
    bool autoplay = false;      // the stand-in player solves each level and presses on
    bool openAudioDevice = false;  // play sounds (the window); headless runs stay silent
    std::function<void()> windowUI;  // builds the window's UI layer (privacy notice, alerts, popups); none headless
};

class GameProgram {
public:
    explicit GameProgram(GameProgramOptions options = {});
    ~GameProgram();
    GameProgram(const GameProgram&) = delete;
    GameProgram& operator=(const GameProgram&) = delete;

    // One frame.
    void Step();
    // The engine has ended the run.
    bool HasQuit() const;
    // The orderly quit: "app.close", one bounded flush, then the engine ends the run; frames keep
    // running meanwhile, `pace` (optional) after each one; the prefs are saved.
    void Quit(const std::string& source, const std::function<void()>& pace = {});

    engine::Engine& GetEngine() { return *engine_; }
    // The stand-in screens (null when another screen manager replaced them).
    StandInScreens* Screens() const;

private:
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<Zantic::Zanlib::PrefsSaver> saver_;
    bool quitDone_ = false;
};

} // namespace Solvane
