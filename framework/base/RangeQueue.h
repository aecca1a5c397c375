// RangeQueue.h: a first-in, first-out list handed out and removed in runs from the front.
// A sender peeks a batch, sends it, then removes what it sent; items queued meanwhile stay behind.
// Main thread only.
#pragma once

#include "framework/base/ContractMarkers.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

template <typename T> class RangeQueue {
public:
    // Appends `item` at the back.
    void Enqueue(T item) {
        ZAN_MAIN_THREAD_ONLY;
        list_.push_back(std::move(item));
    }
    // Number of items.
    int32_t Count() const { return static_cast<int32_t>(list_.size()); }
    // A copy of the first min(count, Count) items, which stay queued; a negative count throws.
    std::vector<T> PeekRange(int32_t count) const {
        ZAN_MAIN_THREAD_ONLY;
        auto n = Clip(count);
        return std::vector<T>(list_.begin(), list_.begin() + n);
    }
    // Removes the first min(count, Count) items; a negative count throws.
    void RemoveRange(int32_t count) {
        ZAN_MAIN_THREAD_ONLY;
        auto n = Clip(count);
        list_.erase(list_.begin(), list_.begin() + n);
    }

private:
    std::ptrdiff_t Clip(int32_t count) const {
        if (count < 0) throw std::out_of_range("count must not be negative: " + std::to_string(count));
        return static_cast<std::ptrdiff_t>(std::min<size_t>(static_cast<size_t>(count), list_.size()));
    }
    std::vector<T> list_; // front first
};

} // namespace Zantic::Zanlib
