// The global allocation functions of the board's test program, counting while asked to; in a
// file of their own so no call site inlines them.
#include "tests/game/board/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local int gCounting = 0;
thread_local size_t gAllocations = 0;
} // namespace

void* operator new(std::size_t size) {
    if (gCounting > 0) ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace Solvane::test {

AllocationCounter::AllocationCounter() {
    ++gCounting;
    gAllocations = 0;
}
AllocationCounter::~AllocationCounter() { --gCounting; }
size_t AllocationCounter::Count() const { return gAllocations; }

} // namespace Solvane::test
