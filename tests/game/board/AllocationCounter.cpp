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
// The standard library's temporary buffers (stable sorts) take the nothrow form and give it back
// through the plain delete below, so both must come from the same heap as the form above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (gCounting > 0) ++gAllocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace Solvane::test {

AllocationCounter::AllocationCounter() {
    ++gCounting;
    gAllocations = 0;
}
AllocationCounter::~AllocationCounter() { --gCounting; }
size_t AllocationCounter::Count() const { return gAllocations; }

} // namespace Solvane::test
