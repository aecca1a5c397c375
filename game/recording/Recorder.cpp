/*
 * Turns the per-frame poses of the selected piece into a list of timed moves and turns, and plays
 * such a list back as tween sequences. Start comes first: it resets the tracking state and fills
 * the uid maps in which Track looks pieces up. Track compares the pose with the last one seen and
 * hands a change to Extend, which opens an item or lengthens the open one. Play shares no state
 * with the recording side and keeps its sequences for StopPlayback to kill.
 */
#include "game/recording/Recorder.h"

#include "game/board/DragableWithRuler.h"
#include "game/input/TouchFingers.h"
#include "game/level/LevelSerializer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Quat.h"
#include "engine/tween/Tweens.h"

#include <map>
#include <memory>
#include <set>
#include <algorithm>
#include <stdexcept>

namespace Solvane {

namespace {

// Squared distance below which two poses count as the same.
constexpr float kSamePose = 1e-10f;

std::array<float, 3> ToArray(engine::Vec3 v) { return {v.x, v.y, v.z}; }
engine::Vec3 FromArray(const std::array<float, 3>& a) { return {a[0], a[1], a[2]}; }

// Works on the squared distance, so a limit of 1e-10 means poses about 0.00001 apart.
bool Differs(engine::Vec3 a, engine::Vec3 b) {
    const engine::Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z >= kSamePose;
}

// The pose of a piece by kind; nothing when the piece is gone.
void SetPose(const engine::Ref<engine::SceneObject>& go, bool move, engine::Vec3 pose) {
    engine::SceneObject* o = go.Get();
    if (!o) return;
    if (move) o->GetTransform().SetPosition(pose);
    else o->GetTransform().SetEulerAngles(pose);
}

// A tween of the piece to `pose` over `seconds`: position in a straight line, rotation the short
// way round (from wherever the piece stands when the tween begins).
engine::Tween PoseTween(const engine::Ref<engine::SceneObject>& go, bool move, engine::Vec3 pose, float seconds,
                        engine::Ease ease) {
    // The start pose is read on the first update, not at creation, because earlier items may move
    // the piece before this tween begins. Copies of the callback share the stored start through
    // the pointers.
    auto from = std::make_shared<std::optional<engine::Quat>>();
    auto fromPos = std::make_shared<std::optional<engine::Vec3>>();
    const engine::Quat to = engine::Quat::Euler(pose);
    engine::Tween t = engine::Tweens::Float(0, 1, seconds, [go, move, pose, to, from, fromPos](float k) {
        engine::SceneObject* o = go.Get();
        if (!o) return;
        engine::Transform& tr = o->GetTransform();
        if (move) {
            if (!*fromPos) *fromPos = tr.Position();
            tr.SetPosition(**fromPos + (pose - **fromPos) * k);
        } else {
            if (!*from) *from = tr.Rotation();
            tr.SetRotation(engine::Slerp(**from, to, k));
        }
    });
    t.SetEase(ease).SetUpdate(true);
    return t;
}

// The recording's curve of an item: its named one, else a sine ease-out.
engine::Ease ItemEase(const RecordItem& item) {
    if (item.ease)
        if (std::optional<engine::Ease> e = engine::ParseEase(*item.ease)) return *e;
    return engine::Ease::OutSine;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Recording
// ---------------------------------------------------------------------------------------------

void Recorder::Forget() {
    // Dropping the indices closes the open items, which stay in the recording; dropping the start
    // poses makes Track take new ones.
    moveRecord_.reset();
    rotateRecord_.reset();
    startPos_.reset();
    startRotation_.reset();
}

void Recorder::Start(bool recordRawData, std::optional<Recording>& recording, LevelSerializer& serializer,
                     const std::vector<engine::SceneObject*>& pieces, double now) {
    Forget();
    recordRawData_ = recordRawData;
    recording_ = true;
    recordStartTime_ = now;
    prevFrame_ = 0;
    full_ = false;
    activeGO_ = nullptr;
    lastSelectionsCount_ = -1;
    recording = Recording{};
    serializer.PrepareUIDs(pieces);
}

void Recorder::Stop() {
    recording_ = false;
    Forget();
}

// Opens an item on the first change after a selection, then moves its end on later changes. The
// slot holds an index because push_back may relocate the vector's elements.
void Recorder::Extend(std::optional<size_t>& slot, const char* type, const std::array<float, 3>& start,
                      engine::Vec3& last, engine::Vec3 now, float t, Recording& recording, const std::string& uid) {
    if (!slot) {
        if (recording.size() >= kMaxRecordItems) {
            if (!full_) engine::Log::Warning("recording: " + std::to_string(kMaxRecordItems) + " moves kept, later ones dropped");
            full_ = true;
            // The pose counts as seen even when dropped, so a piece at rest does not come back
            // here each frame.
            last = now;
            return;
        }
        RecordItem item;
        item.uid = uid;
        item.start = t;
        item.from = start;
        item.type = type;
        // The first sample is the start pose at the previous frame's time: a change seen at 2.02
        // after a frame at 2.00 gives samples at 2.00 and 2.02.
        if (recordRawData_) item.raw.push_back({prevFrame_, start[0], start[1], start[2]});
        recording.push_back(std::move(item));
        slot = recording.size() - 1;
    }
    RecordItem& item = recording[*slot];
    last = now;
    if (recordRawData_ && item.raw.size() < kMaxRawSamples) item.raw.push_back({t, now.x, now.y, now.z});
    // Measured to the latest change, not to the deselection: an item opened at 2.0 and last
    // changed at 3.5 lasts 1.5.
    item.duration = t - item.start;
    item.to = ToArray(now);
}

void Recorder::Track(double now, std::optional<Recording>& recording, LevelSerializer& serializer,
                     const PiecesQuery& pieces) {
    if (!recording_) return;
    if (!recording) recording = Recording{};
    const float t = static_cast<float>(now - recordStartTime_);
    DragableWithRuler* selected = DragableWithRuler::lastSelected.Get();
    if (!selected) return;
    engine::SceneObject* go = &selected->Owner();
    // The selection count catches the same piece being picked again, which comparing objects alone
    // would miss.
    if (activeGO_.Get() != go || DragableWithRuler::SelectionsCount != lastSelectionsCount_) {
        Forget();
        activeGO_ = engine::Ref<engine::SceneObject>(go);
        lastSelectionsCount_ = DragableWithRuler::SelectionsCount;
    }
    const engine::Transform& tr = go->GetTransform();
    // On a selection's first frame start and last are both the current pose, so nothing is
    // recorded until a later frame differs.
    if (!startPos_) startPos_ = lastPos_ = tr.Position();
    if (!startRotation_) startRotation_ = lastRotation_ = tr.EulerAngles();
    const engine::Vec3 pos = tr.Position(), rot = tr.EulerAngles();
    const bool moved = Differs(pos, lastPos_), turned = Differs(rot, lastRotation_);
    if (moved || turned) {
        // A piece placed after the recording started has no uid yet: the maps are rebuilt from
        // the board, which names it after its object as every other piece.
        if (!serializer.GoToUid().count(go) && pieces) serializer.PrepareUIDs(pieces());
        auto it = serializer.GoToUid().find(go);
        if (it == serializer.GoToUid().end()) {
            engine::Log::Warning("recording: piece '" + go->Name() + "' is not on the board; its move is not recorded");
        } else {
            const std::string uid = it->second;
            if (moved) Extend(moveRecord_, "move", ToArray(*startPos_), lastPos_, pos, t, *recording, uid);
            if (turned) Extend(rotateRecord_, "rotate", ToArray(*startRotation_), lastRotation_, rot, t, *recording, uid);
        }
    }
    // Set after the Extend calls, which need the earlier frame's time.
    prevFrame_ = t;
}

// ---------------------------------------------------------------------------------------------
// Playback
// ---------------------------------------------------------------------------------------------

engine::Vec3 Recorder::GetVector3(const std::vector<float>& list) {
    if (list.size() == 3) return {list[0], list[1], list[2]};
    if (list.size() == 4) return {list[1], list[2], list[3]};
    throw std::invalid_argument("invalid rec item");
}

void Recorder::Play(const Recording& recording, const LevelSerializer& serializer, bool firstFrameOnly, float speed) {
    StopPlayback();
    // Written as a negation so that NaN, like zero and negative speeds, becomes 1 before the
    // divisions.
    if (!(speed > 0)) speed = 1;
    TouchFingers* fingers = TouchFingers::instance.Get();
    const float padding = fingers ? fingers->SimPaddingDuration : 0.3f;
    std::set<std::pair<std::string, bool>> reset;  // (uid, move) whose first pose was applied
    for (const RecordItem& item : recording) {
        engine::SceneObject* piece = serializer.GetByUID(item.uid);  // throws for an unknown uid
        const engine::Ref<engine::SceneObject> go(piece);
        const bool move = item.type == "move";
        if (!move && item.type != "rotate") continue;
        // Extend appends in time order, so the first item per uid and kind holds the earliest
        // pose. It is applied at once, before the sequences run.
        if (reset.insert({item.uid, move}).second) SetPose(go, move, FromArray(item.from));
        if (firstFrameOnly) continue;

        // At speed 2 an item with start 2 and duration 1 runs from 1.0 to 1.5; with a padding of
        // 0.3 the finger goes down at 0.7 and lifts at 1.8.
        const float start = item.start / speed, end = start + item.duration / speed;
        engine::Sequence seq = engine::Tweens::NewSequence();
        seq.SetUpdate(true);
        seq.AppendInterval(start);
        // The clamp covers items that start sooner than the padding, whose press would otherwise
        // fall at a negative time.
        seq.InsertCallback(std::max(0.0f, start - padding), [go, move, end] {
            TouchFingers* f = TouchFingers::instance.Get();
            if (f && go.Get()) f->SimStartAction(*go.Get(), move, end);
        });
        if (item.hasRaw) {
            // Samples: one straight step per recorded frame (the first lies at or before the
            // start); an empty list moves nothing, only the finger shows.
            float prev = start;
            for (const auto& s : item.raw) {
                const float at = s[0] / speed;
                const engine::Vec3 pose{s[1], s[2], s[3]};
                if (at - prev <= 0) seq.AppendCallback([go, move, pose] { SetPose(go, move, pose); });
                else seq.Append(PoseTween(go, move, pose, at - prev, engine::Ease::Linear));
                // The maximum keeps time from running back: with prev at 1.0 a sample at 0.9 is
                // applied directly and prev stays, so the next at 1.2 gets a step of 0.2, not 0.3.
                prev = std::max(prev, at);
            }
        } else {
            seq.Insert(start, PoseTween(go, move, FromArray(item.to), item.duration / speed, ItemEase(item)));
        }
        seq.AppendInterval(padding);
        seq.AppendCallback([go, move, end] {
            TouchFingers* f = TouchFingers::instance.Get();
            if (f && go.Get()) f->SimEndAction(*go.Get(), move, end);
        });
        sequences_.push_back(seq);
    }
}

// Play calls this first, so an old run's sequences do not compete with the new ones for the same
// pieces.
void Recorder::StopPlayback() {
    for (engine::Sequence& s : sequences_) s.Kill();
    sequences_.clear();
}

bool Recorder::PlaybackFinished() const {
    // An empty list is not a finished run: after StopPlayback or a first-frame-only Play the
    // answer is false.
    if (sequences_.empty()) return false;
    for (const engine::Sequence& s : sequences_)
        if (s.IsActive()) return false;
    return true;
}

} // namespace Solvane
