// ScriptedInput.h: fingers played from a script: down, move and up at given frames, fed into the
// touch package exactly as the window feeds it, so tests and headless runs drive the same code
// as a player.
//
//   ScriptedInput s;
//   s.Drag(0, ScriptPoint::World({1.5f, -3}), ScriptPoint::World({-2, 3}), 10, 30);  // frames 10..40
//   s.Orbit(0, {-2, 3}, 2.5f, 0, -45, 50, 30);     // a finger circling a point (aim by dial)
//   each frame: s.Tick(); engine.Step();
//
// Frames count the script's own ticks: the first Tick is frame 1, and it pushes the steps of
// frame 1. World points go through the touch package's screen view at the moment they are
// pushed, so a script follows the view it plays in.
//
// Text form (JSON, read through the outside-JSON entry), a list of steps under "steps":
//   {"frame": 10, "down": 0, "world": [1.5, -3]}           also "move", "up"; or "screen": [x, y]
//   {"frame": 10, "drag": 0, "from": P, "to": P, "frames": 30}
//   {"frame": 50, "orbit": 0, "center": [x, y], "radius": r, "from_deg": a, "to_deg": b, "frames": n}
//   {"frame": 90, "wheel": 1, "world": [x, y]}             notches; > 0 away from the user
// where P is {"world": [x, y]} or {"screen": [x, y]}. "world" is a point of the level plane;
// "screen" is window pixels from the top-left corner, as the platform reports them (y down).
// Angles are degrees counter-clockwise from straight up. Main thread.
#pragma once

#include "engine/core/Result.h"
#include "engine/input/Touch.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::input {

// A place in a script: a point of the level plane, a pixel of the package (y up), or a pixel as
// the platform counts them (y down, flipped when it is pushed).
struct ScriptPoint {
    enum class Space { World, Pixel, Screen };
    Space space = Space::World;  // what `value` is
    Vec2 value;                  // the point

    static ScriptPoint World(Vec2 p) { return {Space::World, p}; }
    static ScriptPoint Pixel(Vec2 p) { return {Space::Pixel, p}; }
    static ScriptPoint Screen(Vec2 p) { return {Space::Screen, p}; }
};

// One scripted change.
struct ScriptStep {
    enum class Kind { Down, Move, Up, Wheel };
    int frame = 1;          // the tick that pushes it
    Kind kind = Kind::Move; // what happens
    int pointerId = 0;      // the finger
    ScriptPoint at;         // where
    float notches = 0;      // Wheel
};

class ScriptedInput {
public:
    // ---- Building ----
    void Add(ScriptStep step);
    void Down(int frame, int pointerId, ScriptPoint at) { Add({frame, ScriptStep::Kind::Down, pointerId, at}); }
    void Move(int frame, int pointerId, ScriptPoint at) { Add({frame, ScriptStep::Kind::Move, pointerId, at}); }
    void Up(int frame, int pointerId, ScriptPoint at) { Add({frame, ScriptStep::Kind::Up, pointerId, at}); }
    void Wheel(int frame, ScriptPoint at, float notches) { Add({frame, ScriptStep::Kind::Wheel, 0, at, notches}); }
    // Down at `from` at `frame`, one move per frame along the straight line, arriving at `to` at
    // frame + frames, up there one frame later (`from` and `to` in the same space).
    void Drag(int pointerId, ScriptPoint from, ScriptPoint to, int frame, int frames);
    // Down at `center` + radius in the direction `fromDeg`, one move per frame round the circle
    // to `toDeg` at frame + frames, up one frame later (level-plane points).
    void Orbit(int pointerId, Vec2 center, float radius, float fromDeg, float toDeg, int frame, int frames);

    // Reads the text form; the error names the step and what is wrong.
    static Result<ScriptedInput, std::string> Parse(std::string_view text);

    // ---- Playing ----
    // Advances one frame and pushes that frame's steps into the touch package.
    void Tick();
    // Ticks so far.
    int Frame() const { return frame_; }
    // The last frame with a step.
    int LastFrame() const;
    // Every step has been pushed.
    bool Done() const { return frame_ >= LastFrame(); }
    const std::vector<ScriptStep>& Steps() const { return steps_; }

    // Where a script point shows on the screen now (y up), or none when the view cannot show it.
    static std::optional<Vec2> ToPixel(const ScriptPoint& at);

private:
    std::vector<ScriptStep> steps_;  // sorted by frame, insertion order kept within a frame
    int frame_ = 0;                  // ticks so far
};

} // namespace engine::input
