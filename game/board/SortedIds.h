// SortedIds.h: a sorted list of ids kept as a small set (the objects a beam lit).
//
// Membership and insertion by a binary search whose steps depend only on the list's length:
// each step picks its half with a conditional move, so no branch waits on a comparison whose
// outcome a predictor cannot know. The list stays sorted and free of repeats, as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Solvane {

// Index of the first id not below `id` (the size when there is none): std::lower_bound's answer.
inline size_t LowerBoundOf(const std::vector<uint64_t>& ids, uint64_t id) {
    size_t n = ids.size();
    if (n == 0) return 0;
    const uint64_t* base = ids.data();
    while (n > 1) {
        const size_t half = n / 2;
        base = base[half] < id ? base + half : base;
        n -= half;
    }
    return size_t(base - ids.data()) + (*base < id ? 1 : 0);
}

// Puts id at index `at` of the list, moving the rest up (out of line: most look-ups find the id).
void InsertIdAt(std::vector<uint64_t>& ids, size_t at, uint64_t id);

// Adds id to the sorted list; false when it was there already. The search is inline.
inline bool InsertSorted(std::vector<uint64_t>& ids, uint64_t id) {
    const size_t at = LowerBoundOf(ids, id);
    if (at < ids.size() && ids[at] == id) return false;
    InsertIdAt(ids, at, id);
    return true;
}

} // namespace Solvane
