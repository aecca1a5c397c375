// Recorder.h: how the player moves and turns the pieces of a board, kept as a list of
// RecordItems, and such a list replayed with simulated fingers.
//
// Recording: one selection of a piece gives at most one "move" and one "rotate" item, which grow
// while the piece stays selected (pauses count into their duration); selecting again, even the
// same piece, starts new items. A piece is named by its uid in the level serializer's maps; a
// piece that has none yet (placed after the recording started) gets the maps rebuilt from the
// board, so it is recorded under its own name. A recording never grows past what a level file
// may hold (kMaxRecordItems items, kMaxRawSamples samples per item): beyond that, new items are
// dropped and an item's samples stop, its end pose and duration still follow the piece.
//
// Playback: every recorded piece first returns to the pose it had before its first recorded
// change; then each item plays as its own tween sequence, offset by its start: the simulated
// finger goes down, the piece follows the samples (or one eased tween when the item has none),
// the finger lifts. Speed divides every time. A sequence whose piece is gone does nothing.
//
// Times are the engine's unscaled seconds. Main thread.
#pragma once

#include "game/level/LevelRecords.h"

#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <optional>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Solvane {

class LevelSerializer;

class Recorder {
public:
    // The board's pieces, asked for when the uid maps must be rebuilt.
    using PiecesQuery = std::function<std::vector<engine::SceneObject*>()>;

    // ---- Recording ----
    // Starts a new, empty recording in `recording` and names every piece of `pieces`.
    void Start(bool recordRawData, std::optional<Recording>& recording, LevelSerializer& serializer,
               const std::vector<engine::SceneObject*>& pieces, double now);
    // Ends recording; the recording stays.
    void Stop();
    bool IsRecording() const { return recording_; }
    // The per-frame step: follows the selected piece and extends its items. `now` in unscaled seconds.
    void Track(double now, std::optional<Recording>& recording, LevelSerializer& serializer, const PiecesQuery& pieces);

    // ---- Playback ----
    // Puts the recorded pieces back at their first poses and, unless `firstFrameOnly`, starts one
    // sequence per item. Throws std::out_of_range for a uid the serializer does not know (the
    // items set up before it keep playing).
    void Play(const Recording& recording, const LevelSerializer& serializer, bool firstFrameOnly, float speed);
    // Kills the playback's sequences.
    void StopPlayback();
    // Whether sequences were started and every one has ended.
    bool PlaybackFinished() const;

    // A pose list: three values in order, or the last three of a raw sample of four. Throws
    // std::invalid_argument "invalid rec item" for any other length.
    static engine::Vec3 GetVector3(const std::vector<float>& list);

private:
    void Forget();
    // The item held in `slot` extended by the pose `now` of the piece.
    void Extend(std::optional<size_t>& slot, const char* type, const std::array<float, 3>& start,
                engine::Vec3& last, engine::Vec3 now, float t, Recording& recording, const std::string& uid);

    bool recording_ = false;                    // a recording is being made
    bool recordRawData_ = false;                // per-frame samples are kept
    double recordStartTime_ = 0;                // unscaled time the recording started
    float prevFrame_ = 0;                       // recording time of the previous tracked frame
    std::optional<size_t> moveRecord_;          // index of the "move" item being extended
    std::optional<size_t> rotateRecord_;        // index of the "rotate" item being extended
    std::optional<engine::Vec3> startPos_;      // the piece's position when taken in hand
    std::optional<engine::Vec3> startRotation_; // its Euler angles then
    engine::Vec3 lastPos_{}, lastRotation_{};   // the last pose seen
    engine::Ref<engine::SceneObject> activeGO_; // the piece being tracked
    int lastSelectionsCount_ = -1;              // selection count when tracking began
    bool full_ = false;                         // the item limit was reached (logged once)
    std::vector<engine::Sequence> sequences_;   // the playback's sequences
};

} // namespace Solvane
