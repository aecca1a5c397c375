// SequenceCore.cpp: moving nested tweens and crossing callbacks.
#include "engine/tween/SequenceCore.h"

#include <algorithm>

namespace engine::detail {

// ---------------------------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------------------------

bool SequenceCore::Contains(const TweenCore* tween) const {
    // Searches depth first through nested sequences. AddTween asks it in both directions: whether
    // the newcomer holds this sequence, and whether this sequence already holds the newcomer.
    if (tween == this) return true;
    for (const auto& it : items_) {
        if (!it.tween) continue;
        if (it.tween.get() == tween) return true;
        if (auto* seq = dynamic_cast<const SequenceCore*>(it.tween.get()); seq && seq->Contains(tween))
            return true;
    }
    return false;
}

bool SequenceCore::AddTween(float at, const std::shared_ptr<TweenCore>& tween) {
    // All the refusals come before the first change, so a refused tween keeps its loops and its
    // nested flag.
    if (!tween || killed || tween->killed || tween->nested) return false;
    // A sequence placed inside itself (directly or through a child) would loop for ever.
    if (auto* seq = dynamic_cast<SequenceCore*>(tween.get()); seq && seq->Contains(this)) return false;
    if (Contains(tween.get())) return false;
    // Written as a negation so that NaN becomes 0 along with negative times; a NaN start would
    // break the sorted order.
    if (!(at >= 0)) at = 0;
    tween->nested = true;
    // Must come before FullDuration is read below, so that the length covers the single pass.
    if (tween->loops < 0) tween->loops = 1;
    Insert(Item{at, tween, {}});
    lastStart = at;
    // The furthest end counts, not the sum: in a 3 s sequence, a 1 s tween at 1 leaves 3, and one
    // at 2.5 makes it 3.5.
    duration_ = std::max(duration_, at + tween->FullDuration());
    return true;
}

void SequenceCore::AddCallback(float at, TweenCallback fn) {
    if (killed) return;
    if (!(at >= 0)) at = 0;
    Insert(Item{at, nullptr, std::move(fn)});
    lastStart = at;
    duration_ = std::max(duration_, at);
}

void SequenceCore::Insert(Item item) {
    // Finds the first item that starts later. With starts 0, 1, 1, 2, a new item at 1 goes in just
    // before the 2.
    auto where = std::upper_bound(items_.begin(), items_.end(), item.start,
                                  [](float t, const Item& i) { return t < i.start; });
    items_.insert(where, std::move(item));
}

// ---------------------------------------------------------------------------------------------
// Moving
// ---------------------------------------------------------------------------------------------

float SequenceCore::MapTime(float t) const {
    // Unset leaves a sequence's time linear, whereas EvaluateEase would apply the default curve.
    // The duration test also prevents a division by zero.
    if (ease == Ease::Unset || ease == Ease::Linear || !(duration_ > 0)) return t;
    // A 4 s sequence with OutQuad at 1 s: progress 0.25 eases to 0.4375, so the items see 1.75 s.
    return EvaluateEase(ease, t / duration_) * duration_;
}

void SequenceCore::ApplyRange(float from, float to, bool passStart, bool fire) {
    from = std::clamp(from, 0.0f, duration_);
    to = std::clamp(to, 0.0f, duration_);
    const bool forward = to >= from;
    // Compared after every item: if a callback or nested move changes the generation or kills the
    // sequence, the rest of this step is dropped.
    const unsigned gen = generation;
    // A copy: a callback may add items or kill the sequence.
    const auto items = items_;
    const auto n = static_cast<long>(items.size());
    for (long j = 0; j < n; ++j) {
        const Item& it = items[static_cast<size_t>(forward ? j : n - 1 - j)];
        const float s = it.start;
        if (!it.tween) {
            // The start of the range is left out and its end included, so steps 0 to 1 and 1 to 2
            // run a callback at 1 once. passStart lets in one that sits exactly on `from`, such as
            // at 0.
            const bool crossed = forward ? ((from < s && s <= to) || (passStart && s == from))
                                         : (to <= s && s < from);
            if (crossed && fire && it.callback) Fire({it.callback});
        } else {
            TweenCore& c = *it.tween;
            if (c.killed) continue;
            const float full = c.FullDuration();
            const float target = std::clamp(to - s, 0.0f, full);
            if (forward) {
                if (to < s) continue; // not reached yet
                // A move is also needed with an unchanged position when the tween has not started,
                // or has its end reached but is not yet complete, as with a zero-length tween.
                if (target != c.pos || !c.started || (!c.complete && to - s >= full))
                    c.Move(target, fire, target >= c.pos);
            } else {
                // Tweens that start after `to` are not skipped here: their target clamps to 0,
                // which takes them back to their beginning.
                if (target != c.pos || (c.complete && to - s < full)) c.Move(target, fire, target > c.pos);
            }
        }
        if (generation != gen || killed) return;
    }
}

void SequenceCore::RewindChildren() {
    const auto items = items_;
    // Latest first, so where two tweens drive the same value the earlier one is rewound last.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->tween && it->tween->started) it->tween->RewindNow();
}

void SequenceCore::KillChildren() {
    // The list is emptied before any child is killed, so a nested call back into this sequence
    // finds no children to kill again.
    const auto items = std::move(items_);
    items_.clear();
    for (const auto& it : items)
        if (it.tween) it.tween->KillNow(false);
}

} // namespace engine::detail
