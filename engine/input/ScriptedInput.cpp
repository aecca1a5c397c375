/*
 * Builds a list of touch steps sorted by frame, in code or from JSON text, and plays it into
 * Touch. Parse checks each JSON step and passes it to Add, Drag, Orbit or Wheel; a drag or orbit
 * unfolds into a down, one move per frame and an up. Points keep the space they were given in
 * until Tick turns them into pixels through the view installed at that moment. Step frames count
 * calls of Tick, so it belongs once in every frame.
 */
#include "engine/input/ScriptedInput.h"

#include "engine/core/JsonInput.h"

#include <algorithm>
#include <cmath>

namespace engine::input {

namespace {

constexpr float kRadPerDeg = 3.14159265358979f / 180.0f;
// Longest script accepted, in frames (a bit over a day at 60 frames per second).
constexpr int kMaxFrame = 6'000'000;

// The direction `deg` counter-clockwise from straight up.
Vec2 Direction(float deg) { return {-std::sin(deg * kRadPerDeg), std::cos(deg * kRadPerDeg)}; }

using Json = nlohmann::json;

// Counts from 1 in messages, so list index 0 is reported as "step 1".
std::string StepName(size_t i) { return "step " + std::to_string(i + 1); }

// [x, y] as a vector of finite numbers.
bool ReadVec2(const Json& j, Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    const double x = j[0].get<double>(), y = j[1].get<double>();
    // Checked as doubles, before the narrowing to float; exactly 1e6 in either direction is still
    // accepted.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6) return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

// {"world": [x, y]} or {"screen": [x, y]}, from an object that holds one of them.
bool ReadPoint(const Json& j, ScriptPoint& out) {
    Vec2 v;
    // "world" wins when both keys are valid; a malformed "world" falls through to "screen". On
    // failure out keeps its value.
    if (j.contains("world") && ReadVec2(j["world"], v)) {
        out = ScriptPoint::World(v);
        return true;
    }
    if (j.contains("screen") && ReadVec2(j["screen"], v)) {
        out = ScriptPoint::Screen(v);
        return true;
    }
    return false;
}

bool ReadInt(const Json& j, const char* key, int lo, int hi, int& out) {
    // The contains test has to come first: operator[] on a const json object needs the key to
    // exist. A number written as 3.0 is not an integer here and is refused.
    if (!j.contains(key) || !j[key].is_number_integer()) return false;
    // Read as 64 bits so that the range is tested before the value is narrowed to int.
    const int64_t v = j[key].get<int64_t>();
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// Like ReadInt, writes out only on success, but takes whole and fractional numbers alike, up to
// 1e6 in magnitude.
bool ReadFloat(const Json& j, const char* key, float& out) {
    if (!j.contains(key) || !j[key].is_number()) return false;
    const double v = j[key].get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 1e6) return false;
    out = static_cast<float>(v);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------------------------

void ScriptedInput::Add(ScriptStep step) {
    // upper_bound finds the place behind the steps of the same frame, so steps sharing a frame
    // play in the order they were added, and the list stays sorted as LastFrame needs.
    auto at = std::upper_bound(steps_.begin(), steps_.end(), step.frame,
                               [](int frame, const ScriptStep& s) { return frame < s.frame; });
    steps_.insert(at, step);
}

// Takes frames + 2 frames in all: with frame 10 and frames 4 the finger goes down at 10, moves at
// 11 to 14 by quarters of the way, and lifts at 15. A length below 1 counts as 1.
void ScriptedInput::Drag(int pointerId, ScriptPoint from, ScriptPoint to, int frame, int frames) {
    frames = std::max(1, frames);
    Down(frame, pointerId, from);
    for (int i = 1; i <= frames; ++i) {
        const float t = float(i) / float(frames);
        // The blended values are labelled with from's space, so both ends must be in the same
        // space for the path to make sense; Parse refuses a mixed pair before calling this.
        Move(frame + i, pointerId, ScriptPoint{from.space, Lerp(from.value, to.value, t)});
    }
    Up(frame + frames + 1, pointerId, to);
}

// Has the same timing as Drag, but steps the angle evenly so that the finger follows the circle
// instead of its chord. Growing degrees run counter-clockwise and are not wrapped: 0 to 720 makes
// two full turns.
void ScriptedInput::Orbit(int pointerId, Vec2 center, float radius, float fromDeg, float toDeg, int frame, int frames) {
    frames = std::max(1, frames);
    // Angle 0 lies straight above the centre and 90 to its left: around (0, 0) with radius 2 these
    // are (0, 2) and (-2, 0), in world units.
    auto at = [&](float deg) { return ScriptPoint::World(center + Direction(deg) * radius); };
    Down(frame, pointerId, at(fromDeg));
    for (int i = 1; i <= frames; ++i) Move(frame + i, pointerId, at(fromDeg + (toDeg - fromDeg) * float(i) / float(frames)));
    Up(frame + frames + 1, pointerId, at(toDeg));
}

// Returns the whole script or the first error found, never a partial script. An empty "steps" list
// is valid and gives a script without steps.
Result<ScriptedInput, std::string> ScriptedInput::Parse(std::string_view text) {
    auto doc = JsonInput::Parse(text, JsonKind::LevelFile);
    if (!doc) return Refuse(std::string("touch script: " + doc.Error().message));
    const Json& root = doc.Value();
    if (!root.is_object() || !root.contains("steps") || !root["steps"].is_array())
        return Refuse(std::string(std::string("touch script: expects an object with a list \"steps\"")));
    ScriptedInput script;
    const Json& steps = root["steps"];
    for (size_t i = 0; i < steps.size(); ++i) {
        const Json& s = steps[i];
        const std::string where = "touch script: " + StepName(i);
        if (!s.is_object()) return Refuse(std::string(where + " is not an object"));
        int frame = 0;
        // The limit covers the starting frame; "frames" is limited separately, so a drag or orbit
        // can end as late as frame 12,000,001, which still fits a 32-bit int.
        if (!ReadInt(s, "frame", 1, kMaxFrame, frame)) return Refuse(std::string(where + " needs a \"frame\" from 1 to " + std::to_string(kMaxFrame)));
        ScriptPoint p;
        int id = 0;
        auto point = [](const Json& j, ScriptPoint& out) { return ReadPoint(j, out); };
        const char* kinds[] = {"down", "move", "up"};
        bool done = false;
        // The first action key found decides the step, in the order down, move, up, drag, orbit,
        // wheel; further action keys in the same object are not read.
        for (int k = 0; k < 3 && !done; ++k) {
            if (!s.contains(kinds[k])) continue;
            if (!ReadInt(s, kinds[k], 0, 1'000'000, id)) return Refuse(std::string(where + ": \"" + kinds[k] + "\" needs a finger id"));
            if (!point(s, p)) return Refuse(std::string(where + " needs \"world\" or \"screen\" as [x, y]"));
            // The cast turns the index in kinds into the step's kind, so the order of that array
            // must match the enum's first three values.
            script.Add({frame, static_cast<ScriptStep::Kind>(k), id, p});
            done = true;
        }
        if (done) continue;
        if (s.contains("drag")) {
            ScriptPoint from, to;
            int frames = 0;
            if (!ReadInt(s, "drag", 0, 1'000'000, id)) return Refuse(std::string(where + ": \"drag\" needs a finger id"));
            if (!s.contains("from") || !point(s["from"], from) || !s.contains("to") || !point(s["to"], to))
                return Refuse(std::string(where + " needs \"from\" and \"to\", each {\"world\" or \"screen\": [x, y]}"));
            if (from.space != to.space) return Refuse(std::string(where + ": \"from\" and \"to\" must both be \"world\" or both \"screen\""));
            if (!ReadInt(s, "frames", 1, kMaxFrame, frames)) return Refuse(std::string(where + " needs \"frames\" of at least 1"));
            script.Drag(id, from, to, frame, frames);
            continue;
        }
        if (s.contains("orbit")) {
            Vec2 center;
            float radius = 0, a = 0, b = 0;
            int frames = 0;
            if (!ReadInt(s, "orbit", 0, 1'000'000, id)) return Refuse(std::string(where + ": \"orbit\" needs a finger id"));
            if (!s.contains("center") || !ReadVec2(s["center"], center) || !ReadFloat(s, "radius", radius) ||
                !ReadFloat(s, "from_deg", a) || !ReadFloat(s, "to_deg", b))
                return Refuse(std::string(where + " needs \"center\", \"radius\", \"from_deg\" and \"to_deg\""));
            if (!ReadInt(s, "frames", 1, kMaxFrame, frames)) return Refuse(std::string(where + " needs \"frames\" of at least 1"));
            script.Orbit(id, center, radius, a, b, frame, frames);
            continue;
        }
        // Notches may be negative or fractional, and no finger id is read, since a wheel step acts
        // at a point.
        if (s.contains("wheel")) {
            float notches = 0;
            if (!ReadFloat(s, "wheel", notches)) return Refuse(std::string(where + ": \"wheel\" needs a number of notches"));
            if (!point(s, p)) return Refuse(std::string(where + " needs \"world\" or \"screen\" as [x, y]"));
            script.Wheel(frame, p, notches);
            continue;
        }
        return Refuse(std::string(where + " names no action (down, move, up, drag, orbit, wheel)"));
    }
    return script;
}

// ---------------------------------------------------------------------------------------------
// Playing
// ---------------------------------------------------------------------------------------------

std::optional<Vec2> ScriptedInput::ToPixel(const ScriptPoint& at) {
    // A Pixel value passes through as it is, while Screen is flipped against the current height:
    // with a screen 960 high, y = 100 becomes 860.
    switch (at.space) {
    case ScriptPoint::Space::Pixel: return at.value;
    // The platform's pixels count down from the top; the package's count up from the bottom.
    case ScriptPoint::Space::Screen: return Vec2{at.value.x, Touch::View().ScreenSize().y - at.value.y};
    case ScriptPoint::Space::World: break;
    }
    // World points lie on the plane z = 0. The result is none when the view cannot show the point,
    // and Tick then passes over that step.
    return Touch::View().PixelOf(Vec3{at.value, 0});
}

// The last step has the highest frame because Add keeps the list sorted; a script without steps
// gives 0.
int ScriptedInput::LastFrame() const { return steps_.empty() ? 0 : steps_.back().frame; }

void ScriptedInput::Tick() {
    // Counts up before comparing, so the call that brings the counter to n plays the steps of
    // frame n.
    ++frame_;
    for (const ScriptStep& s : steps_) {
        if (s.frame != frame_) continue;
        // Converted when played and not when built, so a world point lands where the camera shows
        // it in this frame, even if the view has moved since the script was made.
        std::optional<Vec2> pixel = ToPixel(s.at);
        if (!pixel) continue;  // a point the view cannot show is not touched
        switch (s.kind) {
        case ScriptStep::Kind::Down: Touch::Down(s.pointerId, *pixel); break;
        case ScriptStep::Kind::Move: Touch::Move(s.pointerId, *pixel); break;
        case ScriptStep::Kind::Up: Touch::Up(s.pointerId, *pixel); break;
        case ScriptStep::Kind::Wheel: Touch::Wheel(*pixel, s.notches); break;
        }
    }
}

} // namespace engine::input
