// AllocationCounter.h: counts the heap allocations of a stretch of code on the calling thread.
// The board's test program replaces the global operator new (AllocationCounter.cpp) to count.
#pragma once

#include <cstddef>

namespace Solvane::test {

// Counts the allocations of the current thread from construction to Count().
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    // Allocations so far.
    size_t Count() const;
};

} // namespace Solvane::test
