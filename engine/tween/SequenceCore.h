// SequenceCore.h: the core of a sequence (internal to engine/tween).
//
// A sequence is a timeline of items, each at a start time: nested tweens (which it moves, so
// their own delay, loops and callbacks play inside it) and callbacks (run when the sequence's time
// crosses their time, in either direction). Items are kept sorted by start time, equal times in
// the order they were added; going forwards they are visited in that order, backwards in reverse.
#pragma once

#include "engine/tween/TweenCore.h"

#include <memory>
#include <vector>

namespace engine::detail {

class SequenceCore final : public TweenCore {
public:
    // One entry of the timeline: a nested tween or a callback.
    struct Item {
        float start = 0;                     // seconds from the start of a pass
        std::shared_ptr<TweenCore> tween;    // the nested tween, or null for a callback
        TweenCallback callback;              // run at `start` when there is no tween
    };

    float LoopDuration() const override { return duration_; }

    // Places `tween` at `at` seconds (false when it is dead, nested, this sequence or one of its
    // parents); an endless nested tween is limited to one pass.
    [[nodiscard]] bool AddTween(float at, const std::shared_ptr<TweenCore>& tween);
    // Places a callback at `at` seconds.
    void AddCallback(float at, TweenCallback fn);
    // Lengthens the sequence to at least `seconds` (intervals).
    void ExtendTo(float seconds) { duration_ = std::max(duration_, seconds); }
    // Where Join places its item: the start of the last item added, or of the last interval.
    float lastStart = 0;
    // Items, for inspection.
    const std::vector<Item>& Items() const { return items_; }

protected:
    void ApplyRange(float from, float to, bool passStart, bool fire) override;
    void RewindChildren() override;
    void KillChildren() override;
    float MapTime(float t) const override;

private:
    // Inserts keeping the order by start time (stable for equal times).
    void Insert(Item item);
    // Whether `tween` is this sequence or contains it.
    bool Contains(const TweenCore* tween) const;

    std::vector<Item> items_; // sorted by start
    float duration_ = 0;      // seconds of one pass
};

} // namespace engine::detail
